/*
 * Edits to a single hex in the map editor, from the mouse position down to the stored value. Each
 * command hands run_editor_command a check on a const world and a separate write; the check
 * refuses what is out of range or would change nothing, and the write relies on what the check
 * established. The edit_ functions put a prompt, filled with the current value, in front of a
 * command. Right clicks come in through show_map_editor_popup, which either answers a draw mode
 * for the caller to apply or runs one of these operations itself. Place names live in a fixed
 * table, so naming a hex starts with finding its slot.
 */
#include "editor/hex_operations.h"

#include "editor/tile_painting.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"

int get_hexside_under_mouse(int x, int y, plat::Point mouse)
{
    const ViewSettings& v = view_settings();
    int left = 0, top = 0;
    get_hex_screen_position(x, y, left, top);
    // Integer division can leave a strip at the right and bottom that no box covers: a width of 47
    // gives columns of 15, so a point 46 pixels in matches nothing and gets the fallback.
    const int bw = (v.hex_column_pitch + v.hex_tile_overlap) / 3, bh = v.hex_row_pitch / 2;
    static constexpr int sides[3][2] = {
        {HEXSIDE_NW, HEXSIDE_SW}, {HEXSIDE_N, HEXSIDE_S}, {HEXSIDE_NE, HEXSIDE_SE}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) {
            const int l = left + c * bw, t = top + r * bh;
            // Both ends are inclusive, so neighbouring boxes share an edge and the search order
            // decides: a point exactly at left + bw counts as the west column, not the middle one.
            if (mouse.x >= l && mouse.x <= l + bw && mouse.y >= t && mouse.y <= t + bh)
                return sides[c][r];
        }
    return HEXSIDE_N;
}

// ---------------------------------------------------------------------------
// Place names
// ---------------------------------------------------------------------------
int is_place_name_used(const World& w, int index)
{
    if (index < 0 || index >= PLACE_NAME_COUNT)
        return 0;
    const place_name& p = w.place_names[index];
    // Both parts are needed: a slot with a location but no text, or text but no location, counts
    // as free and may be overwritten.
    return p.x != NO_LOCATION && !field_text(p.name).empty();
}

int find_place_name_at(const World& w, int x, int y)
{
    for (int i = 0; i < PLACE_NAME_COUNT; ++i)
        if (is_place_name_used(w, i) && w.place_names[i].x == x && w.place_names[i].y == y)
            return i;
    return NO_PLACE_NAME;
}

int find_place_name_slot(const World& w, int x, int y)
{
    // The hex's own slot comes first, so renaming never takes up a second slot and still works
    // when the table is full.
    const int own = find_place_name_at(w, x, y);
    if (own != NO_PLACE_NAME)
        return own;
    for (int i = 0; i < PLACE_NAME_COUNT; ++i)
        if (!is_place_name_used(w, i))
            return i;
    return NO_PLACE_NAME;
}

namespace {

const char* const full_table_text = "All 800 place|names are|in use.";

bool has_control_character(const std::string& s)
{
    // Read as unsigned char because plain char may be signed; bytes from 128 up would then be
    // negative and pass for control characters.
    for (unsigned char c : s)
        if (c < 32 || c == 127)
            return true;
    return false;
}

}  // namespace

EditResult set_place_name(World& w, int x, int y, const std::string& name)
{
    // Filled in by the check and read by the write, so the two lambdas must run in that order on
    // the same world.
    int slot = NO_PLACE_NAME;
    return run_editor_command(
        w,
        [&](const World& v) {
            if (!cell_at(v, x, y))
                return edit_refused();
            if (name.size() > size_t(PLACE_NAME_LENGTH) || has_control_character(name))
                return edit_refused("Location Name", "A name has at|most 24 letters.");
            slot = find_place_name_slot(v, x, y);
            if (slot == NO_PLACE_NAME)
                return edit_refused("Location Name", full_table_text);
            // The slot is either the hex's own or a free one, and this tells which. A named hex
            // refuses only its present text, so an empty name passes and removes the label; an
            // unnamed hex refuses the empty name, as there is nothing to remove.
            const bool named = slot == find_place_name_at(v, x, y);
            if (named ? field_text(v.place_names[slot].name) == name : name.empty())
                return edit_refused();
            return edit_allowed();
        },
        [&](World& v) {
            place_name& p = v.place_names[slot];
            // Clears the whole field first, so no tail of a longer old name is left behind a
            // shorter one.
            std::memset(p.name, 0, sizeof p.name);
            if (name.empty()) {
                // Only x marks a slot as unplaced; y keeps its old value and must not be read
                // while x is NO_LOCATION.
                p.x = NO_LOCATION;
                return;
            }
            set_field_text(p.name, name);
            p.x = x;
            p.y = y;
        });
}

int edit_place_name(World& w, int x, int y)
{
    if (!cell_at(w, x, y))
        return 0;
    const int slot = find_place_name_slot(w, x, y);
    if (slot == NO_PLACE_NAME) {
        decisions().show_message_box("Location Name", full_table_text, "Continue", "", "", "");
        return 0;
    }
    // The slot may be a free one that still holds old text, so its name is offered only when it
    // really belongs to this hex.
    const std::string current = slot == find_place_name_at(w, x, y) ? std::string(field_text(w.place_names[slot].name))
                                                                      : std::string();
    const std::string prompt = format_text("%s %d,%d.", "Please enter a name for location ", x, y).c_str();
    const std::string name = decisions().prompt_for_text("Location Name", prompt, current, PLACE_NAME_LENGTH);
    const EditResult r = set_place_name(w, x, y, name);
    show_edit_refusal(r);
    return r.applied ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Hex values and bridges
// ---------------------------------------------------------------------------
namespace {

// Shared by the two setters, which pick the byte through a pointer to member. max must not exceed
// 255, because the accepted value is narrowed to uint8_t; the callers pass 199 and 100.
EditResult set_hex_byte(World& w, int x, int y, int value, int max, uint8_t hex_cell::*field, bool land_only)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            const hex_cell* c = cell_at(v, x, y);
            // The null test stands first, so the land test is only made for a hex that exists, and
            // only when land_only asks for it.
            if (!c || value < 0 || value > max || (land_only && !can_land_units_enter_hex(v, x, y)))
                return edit_refused();
            return c->*field == value ? edit_refused() : edit_allowed();
        },
        [&](World& v) { cell_at(v, x, y)->*field = uint8_t(value); });
}

}  // namespace

EditResult set_hex_extra_distance(World& w, int x, int y, int value)
{
    return set_hex_byte(w, x, y, value, 199, &hex_cell::extra_distance, false);
}

EditResult set_hex_entrenchment(World& w, int x, int y, int value)
{
    return set_hex_byte(w, x, y, value, 100, &hex_cell::entrenchment, true);
}

EditResult destroy_bridges_command(World& w, int x, int y)
{
    // The last argument of has_hex_bridge selects the state looked for: 0 an intact bridge, 1 a
    // destroyed one.
    return run_editor_command(
        w, [&](const World& v) { return has_hex_bridge(v, x, y, 0) ? edit_allowed() : edit_refused(); },
        [&](World& v) { destroy_hex_bridge(v, x, y); });
}

EditResult repair_bridges_command(World& w, int x, int y)
{
    return run_editor_command(
        w, [&](const World& v) { return has_hex_bridge(v, x, y, 1) ? edit_allowed() : edit_refused(); },
        [&](World& v) { repair_hex_bridge(v, x, y, 1); });
}

int edit_hex_distance(World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    // The prompt names the range the value can hold: one byte, 0..199.
    const std::string prompt = format_text("%s%d,%d.", "Please select a distance (0-199) to location ", x, y).c_str();
    const int v = decisions().prompt_for_number("Distance to Location", prompt, c->extra_distance, 0, 199);
    set_hex_extra_distance(w, x, y, v);
    // Read again from the map, so a refused value answers with what the hex still holds.
    return cell_at(w, x, y)->extra_distance;
}

int edit_hex_entrenchment(World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    // set_hex_entrenchment would refuse any value here, so no prompt opens.
    if (!can_land_units_enter_hex(w, x, y))
        return c->entrenchment;
    const std::string prompt =
        format_text("%s%d,%d.", "Please set an entrenchment level (0-100) for location ", x, y).c_str();
    const int v = decisions().prompt_for_number("Location Entrenchment Level", prompt, c->entrenchment, 0, 100);
    set_hex_entrenchment(w, x, y, v);
    return cell_at(w, x, y)->entrenchment;
}

// ---------------------------------------------------------------------------
// The popup
// ---------------------------------------------------------------------------
std::vector<PopupMenuItem> build_map_editor_popup(const World& w, int x, int y)
{
    std::vector<PopupMenuItem> items = {
        {"Draw a &point", POPUP_POINT},   {"Draw a &blob", POPUP_BLOB},         {"Draw a &line", POPUP_LINE},
        {"&Fill to border", POPUP_FILL}, {"&Erase", POPUP_ERASE},              {"Draw place &name", POPUP_PLACE_NAME},
        {"&Set a distance", POPUP_DISTANCE}, {"&Place a border", POPUP_BORDER},
    };
    // The same test as in set_hex_entrenchment, so the item appears only where the command can
    // succeed.
    if (can_land_units_enter_hex(w, x, y))
        items.push_back({"&Set entrenchment", POPUP_ENTRENCHMENT});
    items.push_back({});
    // The third value is true when the hex has no bridge in the state that the command needs.
    items.push_back({"Destroy Bridges", POPUP_DESTROY_BRIDGES, !has_hex_bridge(w, x, y, 0)});
    items.push_back({"Repair Bridges", POPUP_REPAIR_BRIDGES, !has_hex_bridge(w, x, y, 1)});
    items.push_back({});
    items.push_back({"&Abort", POPUP_ABORT});
    return items;
}

int show_map_editor_popup(World& w, int x, int y, int side)
{
    const int choice = decisions().show_popup_menu(build_map_editor_popup(w, x, y));
    // The first six ids and the draw modes run in the same order, so an offset converts them:
    // POPUP_LINE (3) becomes DRAW_POINT + 2. Reordering either enum breaks this.
    if (choice >= POPUP_POINT && choice <= POPUP_PLACE_NAME)
        return DRAW_POINT + choice - POPUP_POINT;
    switch (choice) {
    case POPUP_DISTANCE: edit_hex_distance(w, x, y); break;
    case POPUP_ENTRENCHMENT: edit_hex_entrenchment(w, x, y); break;
    case POPUP_DESTROY_BRIDGES: destroy_bridges_command(w, x, y); break;
    case POPUP_REPAIR_BRIDGES: repair_bridges_command(w, x, y); break;
    case POPUP_BORDER: draw_on_map(w, {.mode = DRAW_BORDER, .x = x, .y = y, .side = side}); break;
    // Abort and any other answer leave here, before the redraw below.
    default: return POPUP_ABORT;
    }
    if (cell_at(w, x, y))
        notify(RedrawHex{x, y, 0, 0});
    return POPUP_ABORT;
}
