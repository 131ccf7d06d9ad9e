/*
 * Checks the editor's operations on one hex: finding the hexside under the mouse, naming places,
 * writing the location text, deciding where land units may stand, and running the right-click
 * popup. The tests call the operations straight on the fixture's world `w`. Where an operation
 * asks the user something, the answer is queued in `svc` before the call, and `svc` records what
 * was asked. Each test then reads back the changed record and, where it matters, `undo_available`,
 * since an operation that changes nothing must not take an undo snapshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/hex_operations.h"
#include "editor/tile_painting.h"
#include "editor_fixture.h"
#include "world/undo.h"

namespace {

class HexOperationsTest : public EditorWorldTest {
protected:
    // Looks the name up by hex, so a test need not know the slot. "-" means no record was found
    // for the hex.
    std::string name_at(int x, int y)
    {
        const int i = find_place_name_at(w, x, y);
        return i == NO_PLACE_NAME ? std::string("-") : std::string(field_text(w.place_names[i].name));
    }
    // The result points into the vector passed in. When that vector is a temporary, the pointer
    // may be used only within the same full expression. Null means the popup has no such item,
    // which differs from an item that is present but greyed.
    const PopupMenuItem* item(const std::vector<PopupMenuItem>& items, int id)
    {
        for (const PopupMenuItem& it : items)
            if (it.command == id)
                return &it;
        return nullptr;
    }
};

TEST_F(HexOperationsTest, TheHexsideUnderTheMouseBySubBox)
{
    // The map area starts at (10, 30), not at the corner, so a lookup that forgot this offset
    // would miss the expected sides.
    ViewSettings& v = view_settings();
    v.map_area_rect[0] = 10;
    v.map_area_rect[1] = 30;
    // Tile 51 wide: three boxes of 17; row 44: two boxes of 22.
    for (const int ox : {0, 3})
        for (const int hx : {4, 5}) {
            SCOPED_TRACE(std::to_string(ox) + " " + std::to_string(hx));
            // Origins 0 and 3 with columns 4 and 5 cover every pairing of even and odd.
            v.view_origin[0] = ox;
            v.view_origin[1] = 2;
            int l = 0, t = 0;
            get_hex_screen_position(hx, 6, l, t);
            struct Case {
                int dx, dy, side;
            } cases[] = {
                {8, 10, HEXSIDE_NW},
                {8, 30, HEXSIDE_SW},
                {25, 10, HEXSIDE_N},
                {25, 30, HEXSIDE_S},
                {42, 10, HEXSIDE_NE},
                {42, 30, HEXSIDE_SE},
                // Shared boundaries: the first box in search order wins.
                {17, 10, HEXSIDE_NW},
                {17, 22, HEXSIDE_NW},
                {8, 22, HEXSIDE_NW},
                {34, 30, HEXSIDE_S},
                {34, 22, HEXSIDE_N},
                {51, 44, HEXSIDE_SE},
                // Outside all six.
                {52, 10, HEXSIDE_N},
                {-1, 30, HEXSIDE_N},
                {8, 45, HEXSIDE_N},
            };
            // The boxes include their edges. At (34, 30) the lower middle box (17 to 34) and the
            // lower right box (34 to 51) both match, and S is found before SE. At (34, 22) four
            // boxes meet and N wins. Outside the boxes the answer is also N, so N alone doesn't
            // prove that the mouse is over the hex.
            for (const Case& c : cases)
                EXPECT_EQ(get_hexside_under_mouse(hx, 6, {l + c.dx, t + c.dy}), c.side) << c.dx << "," << c.dy;
        }
}

TEST_F(HexOperationsTest, PlaceNamesTakeTheFirstFreeSlotAndAnEmptyNameFreesIt)
{
    // NO_LOCATION in x marks a slot as free. With all slots cleared and slot 0 filled again, slot
    // 1 is the first free one.
    for (place_name& p : w.place_names)
        p.x = NO_LOCATION;
    w.place_names[0] = {3, 3, "Old"};
    ASSERT_EQ(find_place_name_slot(w, 5, 5), 1);
    EXPECT_TRUE(set_place_name(w, 5, 5, "Varnholm").applied);
    EXPECT_EQ(name_at(5, 5), "Varnholm");
    EXPECT_EQ(find_place_name_at(w, 5, 5), 1);
    EXPECT_EQ(w.undo_available, 1);
    // Renaming edits the same slot; the same name again changes nothing.
    EXPECT_TRUE(set_place_name(w, 5, 5, "Varnholm Bridge").applied);
    EXPECT_EQ(find_place_name_at(w, 5, 5), 1);
    // Reset by hand, so that a snapshot taken by the unchanged rename would show.
    w.undo_available = 0;
    EXPECT_FALSE(set_place_name(w, 5, 5, "Varnholm Bridge").applied);
    EXPECT_EQ(w.undo_available, 0);
    // Empty: the label goes, and the slot is the next one taken.
    EXPECT_TRUE(set_place_name(w, 5, 5, "").applied);
    // Freeing a slot clears both the location and the first character of the name.
    EXPECT_EQ(w.place_names[1].x, NO_LOCATION);
    EXPECT_EQ(w.place_names[1].name[0], 0);
    EXPECT_TRUE(set_place_name(w, 7, 8, "Kell").applied);
    EXPECT_EQ(find_place_name_at(w, 7, 8), 1);
    // A name is bounded to its field: 24 characters, no control characters, terminated.
    EXPECT_TRUE(set_place_name(w, 9, 9, std::string(24, 'x')).applied);
    // Slots 0 and 1 hold "Old" and "Kell", so this name is in slot 2. Its 24 characters fill
    // indices 0 to 23 and the terminator is at 24.
    EXPECT_EQ(name_at(9, 9).size(), 24u);
    EXPECT_EQ(w.place_names[2].name[24], 0);
    // A name that is too long is refused, not cut short, and the old name stays after each of
    // these refusals.
    EXPECT_FALSE(set_place_name(w, 9, 9, std::string(25, 'y')).applied);
    EXPECT_FALSE(set_place_name(w, 9, 9, "tab\there").applied);
    EXPECT_FALSE(set_place_name(w, 30, 9, "Off").applied);
    EXPECT_EQ(name_at(9, 9), std::string(24, 'x'));

    // The prompt: its text, the current name as the start, and the command.
    svc.answer_text("Tarn");
    // The result is 1 when the name changed and 0 when it did not.
    EXPECT_EQ(edit_place_name(w, 7, 8), 1);
    EXPECT_EQ(svc.asked.back(), "prompt_for_text Location Name / Please enter a name for location  7,8.");
    EXPECT_EQ(name_at(7, 8), "Tarn");
    svc.answer_text("Tarn");
    EXPECT_EQ(edit_place_name(w, 7, 8), 0);  // unchanged
}

TEST_F(HexOperationsTest, WithEverySlotInUseTheNameIsRefusedWithANoticeAndNoPrompt)
{
    // Gives each slot its own hex: slot 40 is at (10, 1) and the last, slot 799, at (19, 26). Row
    // 29 therefore has no names yet.
    for (int i = 0; i < PLACE_NAME_COUNT; ++i)
        w.place_names[i] = {i % 30, i / 30, "Town"};
    w.place_names[40].name[0] = 0;  // an empty name is a free slot
    svc.answer_text("Fenmoor");
    EXPECT_EQ(edit_place_name(w, 29, 29), 1);
    EXPECT_EQ(find_place_name_at(w, 29, 29), 40);
    svc.answer_box(1, "Location Name");
    // Slot 40 was the last free one. Only a box answer is queued, and the prompt count stays at 1,
    // so the check for a free slot comes before the prompt.
    EXPECT_EQ(edit_place_name(w, 28, 29), 0);
    EXPECT_EQ(svc.count_asked("prompt_for_text"), 1);
    EXPECT_EQ(svc.boxes.back(), "Location Name / All 800 place|names are|in use.");
    // The hex's own name can still change.
    svc.answer_text("Fenmoor Keep");
    EXPECT_EQ(edit_place_name(w, 29, 29), 1);
}

TEST_F(HexOperationsTest, TheLocationTextNamesOnlyPlayableUrbanHexes)
{
    for (place_name& p : w.place_names)
        p.x = NO_LOCATION;
    set_place_name(w, 4, 4, "Ostry");
    // The name is stored, but the hex is not urban yet, so only the coordinates are shown.
    EXPECT_EQ(std::string(get_location_text(w, 4, 4)), "4,4");
    at(4, 4).set_terrain(TERRAIN_DENSE_URBAN_RUIN, TERRAIN_WHOLE_HEX);
    EXPECT_EQ(std::string(get_location_text(w, 4, 4)), "4,4 (Ostry)");
    at(4, 4).flags = HEX_NON_PLAYABLE;
    EXPECT_EQ(std::string(get_location_text(w, 4, 4)), "4,4");
    EXPECT_EQ(std::string(get_location_text(w, 30, 4)), "");
}

TEST_F(HexOperationsTest, WhereLandUnitsMayStandDecidesTheEntrenchmentItem)
{
    w.game_options[OPTION_ENVIRONMENT] = 1;
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> kinds;
        int frozen;  // the zone's temperature freezes wide water
        // The expected answer, used both for the rule itself and for whether the popup has the
        // entrenchment item.
        int land;
    };
    const uint8_t whole = TERRAIN_WHOLE_HEX;
    const Case cases[] = {
        {"open", {}, 0, 1},
        {"alpine", {{TERRAIN_ALPINE, whole}}, 0, 0},
        {"flooded marsh", {{TERRAIN_FLOODED_MARSH, whole}}, 0, 0},
        {"shallow water", {{TERRAIN_SHALLOW_WATER, HEXSIDE_ALL}}, 0, 0},
        {"frozen shallow water", {{TERRAIN_SHALLOW_WATER, HEXSIDE_ALL}}, 1, 1},
        {"deep water", {{TERRAIN_DEEP_WATER, HEXSIDE_ALL}}, 0, 0},
        {"super river", {{TERRAIN_SUPER_RIVER, whole}}, 0, 0},
        {"super river, road, intact bridge", {{TERRAIN_SUPER_RIVER, whole}, {TERRAIN_ROAD, whole}}, 0, 1},
        {"Suez canal", {{TERRAIN_MAJOR_CANAL, whole}}, 0, 0},
        {"a river", {{TERRAIN_RIVER, whole}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a blank hex, as terrain set by the case before would otherwise remain.
        at(6, 6) = hex_cell{};
        for (auto [k, m] : c.kinds)
            at(6, 6).set_terrain(k, m);
        // All zones get the same temperature, so it doesn't matter which one covers (6, 6).
        for (weather_zone& z : w.weather_zones)
            z.temperature = c.frozen ? TEMPERATURE_FROZEN3 : TEMPERATURE_TEMPERATE;
        EXPECT_EQ(can_land_units_enter_hex(w, 6, 6), c.land);
        EXPECT_EQ(item(build_map_editor_popup(w, 6, 6), POPUP_ENTRENCHMENT) != nullptr, c.land == 1);
    }
    at(6, 6) = hex_cell{};
    at(6, 6).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL);
    // The setter refuses by itself and doesn't rely on the popup having left the item out.
    EXPECT_FALSE(set_hex_entrenchment(w, 6, 6, 30).applied);
    EXPECT_EQ(at(6, 6).entrenchment, 0);
}

TEST_F(HexOperationsTest, ThePopupsBridgeItemsAndPromptsClampToTheirRanges)
{
    // A reference into the world, so the effects of the popup's commands can be read through `h`.
    hex_cell& h = at(8, 8);
    h.set_terrain(TERRAIN_ROAD, TERRAIN_WHOLE_HEX);
    h.set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX);
    std::vector<PopupMenuItem> items = build_map_editor_popup(w, 8, 8);
    EXPECT_FALSE(item(items, POPUP_DESTROY_BRIDGES)->grayed);
    EXPECT_TRUE(item(items, POPUP_REPAIR_BRIDGES)->grayed);
    // Destroy through the popup: the flag, the sound, the hex redrawn, 12 answered.
    svc.answer_popup(POPUP_DESTROY_BRIDGES);
    // POPUP_ABORT is also the answer when the popup has carried out the command itself, so the
    // caller has nothing left to draw.
    EXPECT_EQ(show_map_editor_popup(w, 8, 8, HEXSIDE_N), POPUP_ABORT);
    EXPECT_TRUE(h.flags & HEX_BRIDGE_DESTROYED);
    EXPECT_TRUE(svc.saw(PlaySound{"explosion1", 0}));
    EXPECT_TRUE(svc.saw(RedrawHex{8, 8, 0, 0}));
    items = build_map_editor_popup(w, 8, 8);
    EXPECT_TRUE(item(items, POPUP_DESTROY_BRIDGES)->grayed);
    EXPECT_FALSE(item(items, POPUP_REPAIR_BRIDGES)->grayed);
    // Each kind of water under a road offers the bridge it acts on.
    for (const int k : {TERRAIN_SUPER_RIVER, TERRAIN_CANAL, TERRAIN_MAJOR_CANAL}) {
        at(9, 9) = hex_cell{};
        at(9, 9).set_terrain(TERRAIN_RAIL, TERRAIN_WHOLE_HEX);
        at(9, 9).set_terrain(k, TERRAIN_WHOLE_HEX);
        EXPECT_FALSE(item(build_map_editor_popup(w, 9, 9), POPUP_DESTROY_BRIDGES)->grayed) << k;
        EXPECT_TRUE(destroy_bridges_command(w, 9, 9).applied) << k;
    }
    // A wadi is no river: greyed, and the command does nothing.
    at(9, 9) = hex_cell{};
    at(9, 9).set_terrain(TERRAIN_ROAD, TERRAIN_WHOLE_HEX);
    at(9, 9).set_terrain(TERRAIN_WADI, TERRAIN_WHOLE_HEX);
    EXPECT_TRUE(item(build_map_editor_popup(w, 9, 9), POPUP_DESTROY_BRIDGES)->grayed);
    EXPECT_FALSE(destroy_bridges_command(w, 9, 9).applied);
    svc.answer_popup(POPUP_REPAIR_BRIDGES);
    show_map_editor_popup(w, 8, 8, HEXSIDE_N);
    EXPECT_FALSE(h.flags & HEX_BRIDGE_DESTROYED);

    // 500 in the distance prompt stores 199; 150 in the entrenchment prompt stores 100.
    svc.answer_popup(POPUP_DISTANCE);
    svc.answer_number(500);
    show_map_editor_popup(w, 8, 8, HEXSIDE_N);
    EXPECT_EQ(h.extra_distance, 199);
    EXPECT_EQ(svc.asked.back(),
              "prompt_for_number Distance to Location / Please select a distance (0-199) to location 8,8. 0 0 199");
    svc.answer_popup(POPUP_ENTRENCHMENT);
    svc.answer_number(150);
    show_map_editor_popup(w, 8, 8, HEXSIDE_N);
    EXPECT_EQ(h.entrenchment, 100);
    // A border from the popup; draw modes come back to be applied; no choice is 12.
    svc.answer_popup(POPUP_BORDER);
    // The hexside passed in is the one that gets the border.
    show_map_editor_popup(w, 8, 8, HEXSIDE_SW);
    EXPECT_EQ(h.border_sides, HEXSIDE_SW);
    // Consecutive popup ids map to consecutive draw modes, so the two lists must keep the same
    // order.
    for (int id = POPUP_POINT; id <= POPUP_PLACE_NAME; ++id) {
        svc.answer_popup(id);
        EXPECT_EQ(show_map_editor_popup(w, 8, 8, HEXSIDE_N), DRAW_POINT + id - 1);
    }
    w.undo_available = 0;
    const int unsaved = w.unsaved_changes;
    // Both 0 and POPUP_ABORT count as no choice.
    for (const int none : {0, int(POPUP_ABORT)}) {
        svc.answer_popup(none);
        EXPECT_EQ(show_map_editor_popup(w, 8, 8, HEXSIDE_N), POPUP_ABORT);
    }
    EXPECT_EQ(w.undo_available, 0);  // an aborted right click changes nothing and takes no snapshot
    EXPECT_EQ(w.unsaved_changes, unsaved);
}

}  // namespace
