// Long random sequences of the force editor's commands on "Border Crossing" (deletes, counts
// that remove slots and units, assignments, pasted equipment, names, values, support scopes,
// the formation sort, force switches and steps): after every step the world invariants hold,
// every unit is where a model of the same steps puts it, and each formation member, parent
// and event still names the same unit.
#include <map>
#include <random>
#include <vector>

#include "editor/force_commands.h"
#include "force_editor_fixture.h"
#include "world/equipment.h"
#include "world/events.h"
#include "world/oob.h"

namespace {

// Each unit and formation carries a tag the commands never write: a unit's entry turn, a
// formation's activation turn.
int unit_tag(const World& w, int u) { return w.units[u].entry_turn; }
int formation_tag(const World& w, int force, int n) { return w.formations[force][n].activation_turn; }

struct Model {
    std::vector<int> order[FORCE_COUNT];         // the tags of the records in use, in index order
    std::map<int, std::vector<int>> members;     // formation tag -> member tags in slot order
    std::map<int, int> parent;                   // unit tag -> its parent's tag
    std::map<int, int> named_by_event;           // event -> unit tag (0: none)
};

Model read_model(const World& w)
{
    Model m;
    for (int force = 0; force < FORCE_COUNT; ++force) {
        for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
            if (is_unit_defined(w, u)) {
                m.order[force].push_back(unit_tag(w, u));
                m.parent[unit_tag(w, u)] = unit_tag(w, w.units[u].parent);
            }
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
            std::vector<int>& tags = m.members[formation_tag(w, force, n)];
            for (int s = 0; s < get_formation_size(w, force, n, 0); ++s)
                tags.push_back(unit_tag(w, w.formations[force][n].units[s]));
        }
    }
    for (int e = 0; e < EVENT_COUNT; ++e)
        if (event_effect_names_unit(w.events[e].effect))
            m.named_by_event[e] = is_unit_defined(w, w.events[e].value) ? unit_tag(w, w.events[e].value) : 0;
    return m;
}

// What a deleted unit's tag leaves behind in the model.
void model_delete(Model& m, int force, int tag)
{
    auto& order = m.order[force];
    order.erase(std::find(order.begin(), order.end(), tag));
    for (auto& [formation, tags] : m.members)
        if (const auto at = std::find(tags.begin(), tags.end(), tag); at != tags.end())
            tags.erase(at);
    m.parent.erase(tag);
    for (auto& [unit, parent] : m.parent)
        if (parent == tag)
            parent = unit;
    for (auto& [event, unit] : m.named_by_event)
        if (unit == tag)
            unit = 0;
}

class ForceCommandSequences : public ForceEditorTest {
protected:
    void tag_everything()
    {
        // More units: copies of the sample's, some of them sub-units of others, a few in new
        // formations, and events naming several.
        for (int force = 0; force < FORCE_COUNT; ++force) {
            const int lo = first_unit_of_force(force);
            for (int i = 15; i < 45; ++i) {
                w().units[lo + i] = w().units[lo + i % 15];
                w().units[lo + i].parent = i % 7 == 0 ? lo + i - 3 : lo + i;
                w().units[lo + i].x = w().units[lo + i].y = NO_LOCATION;
                w().units[lo + i].next_in_hex = NO_UNIT;
            }
            for (int k = 0; k < 3; ++k)
                for (int s = 0; s < 8; ++s)
                    w().formations[force][4 + k].units[s] = lo + 15 + 8 * k + s;
        }
        int tag = 1;
        for (int u = 0; u < MAX_UNITS; ++u)
            w().units[u].entry_turn = tag++;
        for (auto& force : w().formations)
            for (formation_record& f : force)
                f.activation_turn = tag++;
        for (int e = 0; e < 8; ++e) {
            event_record& ev = w().events[100 + e];
            ev.effect = e % 2 ? EVENT_EFFECT_WITHDRAW_ARMY : EVENT_EFFECT_WITHDRAW_UNIT;
            ev.trigger = EVENT_TRIGGER_TURN;
            ev.turn = 5;
            ev.value = (e % 2) * 2000 + 3 + 5 * e;
        }
    }

    // A unit of the force in use; 4000 when none is left.
    int pick_unit(std::mt19937& rng, int force)
    {
        std::vector<int> in_use;
        for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
            if (is_unit_defined(w(), u))
                in_use.push_back(u);
        if (in_use.empty())
            return NO_UNIT;
        return in_use[std::uniform_int_distribution<size_t>(0, in_use.size() - 1)(rng)];
    }

    int pick_system(std::mt19937& rng)
    {
        for (;;) {
            const int t = std::uniform_int_distribution<int>(1, EQUIPMENT_TYPE_COUNT - 1)(rng);
            if (is_equipment_type_valid(t) && get_equipment_class(t) < 7)
                return t;
        }
    }

    void expect_model(const Model& want, int step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        const Model got = read_model(w());
        for (int force = 0; force < FORCE_COUNT; ++force)
            ASSERT_EQ(got.order[force], want.order[force]) << "force " << force;
        ASSERT_EQ(got.members, want.members);
        ASSERT_EQ(got.parent, want.parent);
        ASSERT_EQ(got.named_by_event, want.named_by_event);
        const auto findings = check_world_invariants(w());
        ASSERT_TRUE(findings.empty()) << describe_findings(findings);
    }
};

TEST_F(ForceCommandSequences, NoUnitIsLostAndEveryReferenceFollowsItsUnit)
{
    tag_everything();
    const auto start = make_world();
    *start = w();
    for (const uint32_t seed : {1u, 2u, 3u}) {
        w() = *start;
        std::mt19937 rng(seed);
        Model model = read_model(w());
        for (int step = 0; step < 300; ++step) {
            const int force = w().current_force;
            const int unit = pick_unit(rng, force);
            if (unit == NO_UNIT) {
                switch_editor_force(s);
                continue;
            }
            const int tag = unit_tag(w(), unit);
            switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0:
                if (delete_unit(w(), unit))
                    model_delete(model, force, tag);
                break;
            case 1: {
                // The weapon list: a count of 0 on the unit's only system deletes it.
                const unit_record& u = w().units[unit];
                const bool single = count_unit_equipment_slots(w(), unit) == 1;
                const int type = single && rng() % 2 ? int(u.equipment[0].type) : pick_system(rng);
                const bool deletes = single && u.equipment[0].type == uint32_t(type);
                const int count = deletes || rng() % 3 == 0 ? 0 : int(rng() % 40);
                if (assign_equipment_to_unit(w(), unit, type, count) && deletes && count == 0)
                    model_delete(model, force, tag);
                break;
            }
            case 2:
                set_equipment_count(w(), unit, int(rng() % 3), int(rng() % 40));
                break;
            case 3: {
                const int from = pick_unit(rng, force);
                equipment_slot slots[EQUIPMENT_SLOTS];  // from a unit in use: never empty
                std::copy(std::begin(w().units[from].equipment), std::end(w().units[from].equipment), slots);
                paste_unit_equipment(w(), unit, slots);
                break;
            }
            case 4: rename_unit(w(), unit, "U" + std::to_string(rng() % 1000)); break;
            case 5: set_unit_value(w(), unit, 1 + int(rng() % 3), int(rng() % 200) - 20); break;
            case 6: {
                const int n = int(rng() % 8);
                set_formation_value(w(), force, n, 2 + int(rng() % 2), int(rng() % 200));
                cycle_support_scope(w(), force, n);
                break;
            }
            case 7: sort_formations(w()); break;
            case 8: switch_editor_force(s); break;
            default: step_current_unit(s, rng() % 2 ? 1 : -1); break;
            }
            expect_model(model, step);
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
