// Long random sequences of the force editor's unit, membership, clipboard, picker and bulk
// commands on "Harrow Gap", both forces, with force switches between them: after every step
// the world invariants hold, each force's records in use are packed, each unit is in at most
// one formation and the member lists are packed, every unit is in the world or in a clipboard
// (only the copies are new, only the deletes remove one), and every event names the unit it
// named before, or nothing while that unit waits in a clipboard or after it was deleted.
#include <map>
#include <random>
#include <set>
#include <vector>

#include "editor/force_commands.h"
#include "editor/force_modify.h"
#include "editor/unit_commands.h"
#include "force_editor_fixture.h"
#include "world/events.h"
#include "world/oob.h"

namespace {

// A tag each unit carries that no command writes: its entry turn.
int tag_of(const World& w, int u) { return w.units[u].entry_turn; }

// A seeded random run of editor commands is checked against a small bookkeeping model. Units are
// followed by a tag in their entry turn, because commands move records and an index soon means
// another unit. The model holds the set of tags that must exist and the tag each event names; only
// copies add to the set and only deletes take from it. After each step new copies get their own
// tags first, and then expect_accounted() compares world, clipboards and events with the model.
class ForceClipboardSequences : public ForceEditorTest {
protected:
    ForceEditorState& st() { return force_editor_state(); }

    void SetUp() override
    {
        ForceEditorTest::SetUp();
        ASSERT_EQ(load_scenario_path(w(), data_dir() + "/Scenarios/Harrow Gap.SCE", 0), 1);
        w().current_force = 0;
        w().current_unit = 0;
        w().current_formation = 0;
        // Unused records are tagged too. Tags start at 1, which leaves 0 free to mean "no unit" in
        // the event map.
        for (int u = 0; u < MAX_UNITS; ++u)
            w().units[u].entry_turn = next_tag++;
        // Events naming units of both forces.
        std::mt19937 rng(99);
        // Even events name units of force 0 and odd ones units of force 1. The effect changes
        // every two events, so both forces get both effects: events 300 and 301 withdraw a unit,
        // 302 and 303 an army.
        for (int e = 0; e < 40; ++e) {
            const int force = e % 2;
            const int u = first_unit_of_force(force) + int(rng() % 200);
            ASSERT_TRUE(is_unit_defined(w(), u));
            event_record& ev = w().events[300 + e];
            ev.effect = e % 4 < 2 ? EVENT_EFFECT_WITHDRAW_UNIT : EVENT_EFFECT_WITHDRAW_ARMY;
            ev.trigger = EVENT_TRIGGER_TURN;
            ev.turn = 5;
            ev.value = u;
            // The tag is stored, not the index, so the event can still be checked after the unit
            // has moved to another record.
            named[300 + e] = tag_of(w(), u);
        }
        for (int u = 0; u < MAX_UNITS; ++u)
            if (is_unit_defined(w(), u))
                expected.insert(tag_of(w(), u));
    }

    int pick_unit(std::mt19937& rng, int force)
    {
        const int lo = first_unit_of_force(force);
        // Records in use are packed from the start of the force, so any offset below the count is
        // a defined unit. The minimum of 1 avoids a remainder by zero; for an empty force the
        // result is then an undefined record.
        const int n = std::max(1, count_defined_units(w(), force));
        return lo + int(rng() % uint32_t(n));
    }
    int pick_formation(std::mt19937& rng) { return int(rng() % 60); }

    std::set<int> clipboard_tags()
    {
        // A cut unit is in no world record, so its tag is looked for here. The formation clipboard
        // counts only while it names a formation, and then only its first
        // formation_clipboard_count entries.
        std::set<int> tags;
        if (st().unit_paste_pending)
            tags.insert(st().unit_clipboard.entry_turn);
        if (st().formation_clipboard != NO_FORMATION)
            for (int j = 0; j < st().formation_clipboard_count; ++j)
                tags.insert(st().formation_clipboard_units[j].entry_turn);
        return tags;
    }

    // Copies carry their original's tag: the later record of each pair gets a new one.
    int retag_copies()
    {
        std::set<int> seen;
        int fresh = 0;
        for (int u = 0; u < MAX_UNITS; ++u) {
            if (!is_unit_defined(w(), u))
                continue;
            // The insert fails when a lower record already has the tag. If records 12 and 40 both
            // carry tag 13, record 12 keeps it and 40 gets the next free one, so copies must sit
            // behind their originals for events to match.
            if (!seen.insert(tag_of(w(), u)).second) {
                w().units[u].entry_turn = next_tag;
                expected.insert(next_tag++);
                ++fresh;
            }
        }
        return fresh;
    }

    void expect_accounted(int step, int want_fresh, int fresh)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(fresh, want_fresh);
        const auto findings = check_world_invariants(w());
        ASSERT_TRUE(findings.empty()) << describe_findings(findings);
        std::map<int, int> where;  // tag -> record
        for (int force = 0; force < FORCE_COUNT; ++force) {
            const int lo = first_unit_of_force(force);
            // Set at the first unused record; a defined unit found after it means the force has a
            // hole.
            bool gap = false;
            for (int u = lo; u < lo + UNITS_PER_FORCE; ++u) {
                if (!is_unit_defined(w(), u)) {
                    gap = true;
                    continue;
                }
                ASSERT_FALSE(gap) << "force " << force << " not packed at " << u;
                where[tag_of(w(), u)] = u;
            }
            // Holds the formation of each unit, indexed by its offset within the force, so a
            // second formation claiming the same unit is caught at once.
            std::vector<int> formation_of(UNITS_PER_FORCE, NO_FORMATION);
            for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
                const int32_t* slots = w().formations[force][n].units;
                const int size = get_formation_size(w(), force, n, 0);
                for (int s = 0; s < FORMATION_UNIT_SLOTS; ++s) {
                    if (s >= size) {
                        ASSERT_FALSE(is_unit_defined(w(), slots[s])) << "formation " << n << " not packed";
                        continue;
                    }
                    // This comes before the lookup below because a unit of the other force would
                    // give an offset outside the vector.
                    ASSERT_EQ(get_unit_side(slots[s]), force);
                    int& f = formation_of[size_t(slots[s] - lo)];
                    ASSERT_EQ(f, NO_FORMATION) << "unit " << slots[s] << " in two formations";
                    f = n;
                }
            }
        }
        std::set<int> present;
        for (const auto& [tag, u] : where)
            present.insert(tag);
        const std::set<int> held = clipboard_tags();
        std::set<int> all = present;
        all.insert(held.begin(), held.end());
        // Equality works both ways: a missing tag is a lost unit, an extra one is a unit that
        // should have been deleted or never made.
        ASSERT_EQ(all, expected);
        // A deleted unit's entry holds 0, which no record carries, so its event must name nothing
        // for good. A cut unit keeps its tag here, so after the paste its event must name it again
        // at its new index.
        for (auto& [e, tag] : named) {
            const int v = w().events[e].value;
            if (present.count(tag))
                ASSERT_EQ(v, where[tag]) << "event " << e;
            else
                ASSERT_EQ(v, NO_UNIT) << "event " << e;
        }
    }

    int next_tag = 1;
    std::set<int> expected;
    std::map<int, int> named;  // event -> the tag of the unit it names
};

TEST_F(ForceClipboardSequences, NoUnitFormationOrEventIsLost)
{
    // These counts guard against a run that passes because the clipboard commands kept refusing;
    // the end of the test wants more than ten of each.
    int applied[4] = {};  // unit pastes, formation copies, pastes in the force and into the other
    // Both generators get fixed seeds, so a failing step number can be reached again by running
    // the test once more.
    std::mt19937 rng(2024);
    seed_runtime_random(5);
    for (int step = 0; step < 3000; ++step) {
        World& v = w();
        const int force = v.current_force;
        const int unit = pick_unit(rng, force);
        const int formation = pick_formation(rng);
        // The bulk commands below receive a scope but no unit or formation, so the current
        // selection is set to the random picks on every step.
        v.current_formation = formation;
        v.current_unit = unit;
        int want_fresh = 0;
        const int op = int(rng() % 16);
        switch (op) {
        case 0:
            if (duplicate_unit(v, unit))
                want_fresh = 1;
            break;
        case 1: {
            // Read before the delete, because packing the records can put another unit at this
            // index afterwards.
            const int tag = tag_of(v, unit);
            if (is_unit_defined(v, unit) && delete_unit(v, unit)) {
                expected.erase(tag);
                for (auto& [e, t] : named)
                    if (t == tag)
                        t = 0;
            }
            break;
        }
        case 2:
        case 3:
            // Cut and paste share one case: whatever is pending is pasted before anything else is
            // cut, so a second cut never replaces a unit still waiting.
            if (st().unit_paste_pending)
                applied[0] += paste_unit(v, st(), unit) ? 1 : 0;
            else
                cut_unit(v, st(), unit);
            break;
        case 4: {
            // Counted before the copy, which must add exactly one new unit for each member.
            const int n = int(formation_members(v, force, formation).size());
            if (copy_formation(v, st(), formation)) {
                want_fresh = n;
                ++applied[1];
            }
            break;
        }
        case 5:
        case 6:
            if (st().formation_clipboard != NO_FORMATION) {
                // The source force is noted before pasting, since the paste may empty the
                // clipboard. A force switch between cut and paste is what makes this a paste into
                // the other force.
                const int from = st().formation_clipboard_force;
                if (paste_formation(v, st(), rng() % 2 ? formation : NO_FORMATION, unit))
                    ++applied[from == force ? 2 : 3];
            } else
                cut_formation(v, st(), formation);
            break;
        case 7:
            if (get_unit_formation(v, unit) == NO_FORMATION)
                assign_unit_to_formation(v, unit, rng() % 2 ? formation : first_free_formation(v, force));
            else
                unassign_unit_and_followers(v, unit);
            break;
        case 8:
            adjust_unit_values(v, BulkScope(rng() % 3), BulkValue(rng() % 3), BulkOperation(rng() % 4),
                               1 + int(rng() % 100));
            break;
        case 9:
            adjust_formation_values(v, BulkScope(rng() % 2), rng() % 2 ? BulkValue::supply : BulkValue::proficiency,
                                    BulkOperation(rng() % 4), 1 + int(rng() % 100));
            break;
        case 10:
            if (rng() % 2)
                adjust_unit_equipment(v, BulkScope(rng() % 3), BulkOperation(rng() % 3), 1 + int(rng() % 100));
            else
                randomize_unit_equipment(v, BulkScope(rng() % 3), 1 + int(rng() % 100));
            break;
        case 11:
            switch (rng() % 4) {
            case 0: set_unit_size(v, unit, int(rng() % UNIT_SIZE_COUNT)); break;
            case 1: set_unit_type(v, unit, int(rng() % UNIT_TYPE_COUNT)); break;
            case 2: set_unit_colour_set(v, unit, int(rng() % COLOUR_SET_COUNT)); break;
            default: recolor_unit_icons(v, BulkScope(rng() % 2), int(rng() % 5), int(rng() % 5)); break;
            }
            break;
        case 12: sort_formations(v); break;
        case 13: rename_units_of_scope(v, BulkScope(rng() % 2), "a", "ab"); break;
        // Values 14 and 15 both end here, so about one step in eight changes force.
        default: switch_editor_force(s); break;
        }
        // The argument is evaluated before the call, so copies already have their own tags when
        // the tag map is built.
        expect_accounted(step, want_fresh, retag_copies());
        // A failed ASSERT leaves only the helper it is in, so the loop has to stop itself;
        // otherwise one fault would be reported again at every later step.
        if (HasFatalFailure())
            return;
    }
    for (const int n : applied)
        EXPECT_GT(n, 10);
}

}  // namespace
