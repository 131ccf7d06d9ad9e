// Long random sequences of the map editor's commands, undo among them: after every step the
// world invariants hold, no unit, formation objective, supply point, place name or event is
// lost, and each located record sits where a model of the same steps puts it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/hex_operations.h"
#include "editor/map_boundaries.h"
#include "editor/tile_painting.h"
#include "editor_fixture.h"
#include "world/oob.h"
#include "world/undo.h"

namespace {

using editor_test::add_foot_unit;

// Where the records are, as the model follows them: units, place names, objectives, supply
// points (999 = none), the map size, and the events' places (never removed).
struct Places {
    // Highest valid coordinates, not counts: a map of 60 by 50 hexes has 59 and 49 here.
    int max_x = 0, max_y = 0;
    // Each list keeps one entry per record in slot order, with absent records left in place, so
    // two snapshots compare entry by entry.
    std::vector<hex_pos> units, names, objectives, supply, events;
    bool operator==(const Places&) const = default;
};

// A record without a location gets NO_LOCATION for y too; otherwise a leftover y would make two
// absent records compare as different.
Places read_places(const World& w)
{
    Places p;
    p.max_x = w.map_max_x;
    p.max_y = w.map_max_y;
    // The 0 also admits living units that are off the map, so a unit cut away by a resize keeps
    // its entry. Entries count living units and are not unit numbers.
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 0))
            p.units.push_back({w.units[u].x, w.units[u].x == NO_LOCATION ? NO_LOCATION : w.units[u].y});
    // A slot with an empty text counts as absent even if its x is still set.
    for (const place_name& n : w.place_names)
        p.names.push_back(n.x == NO_LOCATION || n.name[0] == 0 ? hex_pos{NO_LOCATION, NO_LOCATION} : hex_pos{n.x, n.y});
    for (const auto& force : w.formations)
        for (const formation_record& f : force)
            for (const formation_objective& o : f.objectives)
                p.objectives.push_back({o.x, o.x == NO_LOCATION ? NO_LOCATION : o.y});
    for (const auto& force : w.supply_points)
        for (const supply_point& s : force)
            p.supply.push_back({s.x, s.x == NO_LOCATION ? NO_LOCATION : s.y});
    for (const event_record& e : w.events)
        p.events.push_back({e.x, e.x == NO_LOCATION ? NO_LOCATION : e.y});
    return p;
}

// The model of a resize: everything moves by (dx, dy); what then lies outside is gone.
void model_resize(Places& p, int dx, int dy, int max_x, int max_y)
{
    p.max_x = max_x;
    p.max_y = max_y;
    const auto move = [&](std::vector<hex_pos>& v, bool drop) {
        for (hex_pos& h : v) {
            // Absent records are skipped, or the shift would turn NO_LOCATION into an ordinary
            // coordinate.
            if (h.x == NO_LOCATION)
                continue;
            h.x += dx;
            h.y += dy;
            // Tested after the move and against the new inclusive limits: with dx = -4, a record
            // at x = 3 lands on -1 and is dropped, one at x = 4 lands on 0 and stays.
            if (drop && (h.x < 0 || h.y < 0 || h.x > max_x || h.y > max_y))
                h = {NO_LOCATION, NO_LOCATION};
        }
    };
    move(p.units, true);
    move(p.names, true);
    move(p.objectives, true);
    move(p.supply, true);
    // Events keep their shifted coordinates even when these lie outside the map.
    move(p.events, false);
}

int count_units_on_map(const World& w)
{
    int n = 0;
    for (int u = 0; u < MAX_UNITS; ++u)
        n += is_unit_alive(w, u, 1);
    return n;
}

class CommandSequencesTest : public EditorWorldTest {
protected:
    void SetUp() override
    {
        EditorWorldTest::SetUp();
        set_map_size(w, 59, 49);
        for (place_name& p : w.place_names)
            p.x = NO_LOCATION;
        std::mt19937 rng(7);
        for (int i = 0; i < 60; ++i) {
            // Even i gives units 0, 2 to 58 of the first force, odd i gives offsets 1, 3 to 59 in
            // the second; the placing step of the test relies on this numbering.
            const int unit = (i % 2) * UNITS_PER_FORCE + i;
            int x = 0, y = 0;
            // Draws again until the hex is empty, so every unit starts alone in its hex.
            do {
                x = int(rng() % 60);
                y = int(rng() % 50);
            } while (w.hex_stack_top[hex_index(x, y)] != NO_UNIT);
            add_foot_unit(w, unit, x, y);
            w.units[unit].status = UNIT_STATUS_DEFENDING;
            w.formations[i % 2][i / 2].units[0] = unit;
        }
        for (int i = 0; i < 20; ++i) {
            w.formations[i % 2][i].objectives[0] = {int(rng() % 60), int(rng() % 50), 5};
            w.supply_points[i % 2][i / 2] = {int(rng() % 60), int(rng() % 50), 0};
            w.events[i].x = int(rng() % 60);
            w.events[i].y = int(rng() % 50);
            w.place_names[i] = {int(rng() % 60), int(rng() % 50), "Place"};
            // Overwrites the terminator after the five letters of "Place", giving PlaceA to
            // PlaceT; the initialisation above has zeroed the rest of the field, which ends the
            // text.
            w.place_names[i].name[5] = char('A' + i);
        }
        for (int i = 20; i < EVENT_COUNT; ++i)
            w.events[i].x = NO_LOCATION;
        svc.recording = false;
    }
};

TEST_F(CommandSequencesTest, NothingIsLostAndEveryPlaceFollowsTheMap)
{
    // The fixed seed repeats the same sequence on every run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(41);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // before_last holds the places as they were before the latest applied command, which is what
    // an undo must bring back.
    Places model = read_places(w), before_last = model;
    const int units = int(model.units.size());
    bool undo_ready = false;
    int on_map_steps = 0;
    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Runs from -2 to one past the last column or row, so commands are also given hexes off
        // the map.
        const int x = pick(w.map_max_x + 4) - 2, y = pick(w.map_max_y + 4) - 2;
        const Places previous = read_places(w);
        bool applied = false;
        MapCheckReport report;
        const int kind = pick(14);
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            const int mode = DRAW_POINT + pick(7), tile = pick(48), side = 1 << pick(6);
            const int from_x = pick(w.map_max_x + 1), from_y = pick(w.map_max_y + 1);
            applied = draw_on_map(w, {mode, tile, x, y, side, from_x, from_y}).edit.applied;
            break;
        }
        case 3: {
            const std::string name = pick(3) ? "Name " + std::to_string(step % 97) : std::string();
            // Looked up before the command, because afterwards the old name may be gone. The old
            // slot is emptied in the model first, since the new name may land in that same slot.
            const int own = find_place_name_at(w, x, y);
            applied = set_place_name(w, x, y, name).applied;
            if (applied && own != NO_PLACE_NAME)
                model.names[size_t(own)] = {NO_LOCATION, NO_LOCATION};
            if (applied && !name.empty())
                model.names[size_t(find_place_name_at(w, x, y))] = {x, y};
            break;
        }
        case 4: applied = set_hex_extra_distance(w, x, y, pick(250)).applied; break;
        case 5: applied = set_hex_entrenchment(w, x, y, pick(120)).applied; break;
        case 6: applied = (pick(2) ? destroy_bridges_command(w, x, y) : repair_bridges_command(w, x, y)).applied; break;
        case 7:
        case 8: {
            const int side = pick(4), clip = pick(2), n = pick(12);
            const int old_x = w.map_max_x, old_y = w.map_max_y;
            applied = change_map_margin(w, side, clip, n, report).applied;
            if (applied) {
                // The model moves the left margin by whole pairs of columns: clipping 7 there
                // gives even = 6 and d = -6, so everything shifts by -6 and a last column of 59
                // becomes 53. Only left and top shift records; the other two sides just move the
                // edge.
                const int even = side == MARGIN_LEFT ? n / 2 * 2 : n, d = clip ? -even : even;
                const int dx = side == MARGIN_LEFT ? d : 0, dy = side == MARGIN_TOP ? d : 0;
                model_resize(model, dx, dy, old_x + (side % 2 ? d : 0), old_y + (side % 2 ? 0 : d));
            }
            break;
        }
        case 9: {
            const int mx = 19 + pick(60), my = 19 + pick(60);
            applied = set_map_boundaries(w, mx, my, report).applied;
            if (applied)
                model_resize(model, 0, 0, mx, my);
            break;
        }
        case 10:
            // Kept rare, about one step in 560, because it takes every unit and name off the map.
            // Objectives, supply points and events keep their places.
            if (pick(40) == 0) {
                applied = clear_map_command(w).applied;
                model.max_x = model.max_y = 299;
                for (hex_pos& u : model.units)
                    u = {NO_LOCATION, NO_LOCATION};
                for (hex_pos& n : model.names)
                    n = {NO_LOCATION, NO_LOCATION};
            }
            break;
        case 11:
        case 12:
            // Units come back onto the map, as deployment would put them (no editor command).
            for (int i = 0, first = pick(60); i < 60; ++i) {
                // Starts at a random unit and wraps at 60; as 60 is even, force and offset still
                // match SetUp: first + i = 61 gives offset 1 in the second force.
                const int unit = ((first + i) % 2) * UNITS_PER_FORCE + (first + i) % 60;
                if (w.units[unit].x == NO_LOCATION && place_unit_in_hex(w, x, y, unit)) {
                    model.units = read_places(w).units;
                    undo_ready = false;  // the deployment step took no snapshot
                    break;
                }
            }
            break;
        default:
            // Undo is tried one level deep, and only while before_last still matches the world's
            // snapshot.
            if (undo_ready) {
                undo_last_action(w, 0);
                model = before_last;
                undo_ready = false;
            }
            break;
        }
        // A refused command leaves before_last alone, so the next undo is expected to revert the
        // last command that did apply.
        if (applied) {
            before_last = previous;
            undo_ready = true;
        }
        const auto findings = check_world_invariants(w);
        ASSERT_TRUE(findings.empty()) << describe_findings(findings);
        const Places now = read_places(w);
        // Checked before the contents, since a lost unit would shift all later entries of the
        // list.
        ASSERT_EQ(int(now.units.size()), units);
        ASSERT_EQ(now.max_x * 1000 + now.max_y, model.max_x * 1000 + model.max_y);
        ASSERT_EQ(now.units, model.units);
        ASSERT_EQ(now.names, model.names);
        ASSERT_EQ(now.objectives, model.objectives);
        ASSERT_EQ(now.supply, model.supply);
        ASSERT_EQ(now.events, model.events);
        on_map_steps += count_units_on_map(w);
    }
    // Guards against a run in which resizes and clears leave the map nearly empty and the unit
    // checks prove little; the average must be at least 5 of the 60.
    EXPECT_GE(on_map_steps / 1500, 5) << "the sequence keeps units on the map";
}

}  // namespace
