/*
 * Turns each map notification into calls on the map view, the microview and the view centring. The
 * one entry point tests the variant's alternatives in turn, and the branch that matches does the
 * work and reports whether the notification is finished. Several branches depend on the view
 * settings: the 3d view modes need wider redraws than the flat ones, and some notifications draw
 * nothing outside them.
 */
#include "shell/map_view_notifications.h"

#include "shell/hex_drawing.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/present.h"
#include "shell/terrain_tiles.h"
#include "shell/view_centring.h"
#include "world/oob.h"

namespace {

bool in_3d_view() { return is_3d_view(view_settings().map_view_mode); }

}  // namespace

bool serve_map_notification(Display& d, World& w, const Notification& note)
{
    // Each test declares its own n, which hides the null one of the tests before it. An
    // alternative without a branch falls through to the last else and is left to the caller.
    if (const auto* n = std::get_if<RedrawHex>(&note))
        redraw_hex(d, w, n->x, n->y, n->defer, n->units_3d);
    else if (const auto* n = std::get_if<RedrawHexAndNeighbours>(&note))
        redraw_hex_and_neighbours(d, w, n->x, n->y, n->defer);
    else if (const auto* n = std::get_if<RedrawMicroviewHex>(&note))
        redraw_microview_hex(d, w, n->x, n->y, n->defer);
    else if (const auto* n = std::get_if<DrawMapHexes>(&note))
        draw_map_hexes(d, w, n->filter);
    else if (const auto* n = std::get_if<RefreshMapView>(&note))
        refresh_map_view(d, w, n->filter);
    else if (const auto* n = std::get_if<CentreViewOnHex>(&note))
        centre_view_on_hex(d, w, n->x, n->y);
    else if (const auto* n = std::get_if<SetViewCentre>(&note))
        set_view_centre(w, n->x, n->y);
    else if (const auto* n = std::get_if<SetMicroviewCentre>(&note))
        set_microview_centre(w, n->x, n->y);
    else if (std::holds_alternative<RefreshMicroview>(note))
        refresh_microview(d, w);
    else if (const auto* n = std::get_if<AnimateExplosion>(&note))
        animate_explosion_at_hex(d, w, n->x, n->y, n->sound);
    else if (const auto* n = std::get_if<BringHexOnScreen>(&note)) {
        // The last argument asks for the whole hex, so a hex cut off by the map's edge is centred
        // too, while one in full view leaves the view where it is.
        if (!is_hex_on_screen(d, n->x, n->y, 1))
            centre_view_on_hex(d, w, n->x, n->y);
    } else if (std::holds_alternative<SelectedHexMoved>(note)) {
        // The hexes have been redrawn; 3d figures reach into their neighbours.
        if (in_3d_view())
            refresh_map_view(d, w, MAP_FILTER_ALL);
    } else if (std::holds_alternative<StackOrderChanged>(note)) {
        // In a flat view nothing is drawn, yet the notification still counts as served.
        if (in_3d_view())
            refresh_map_view(d, w, MAP_FILTER_UNIT_LAYER);
    } else if (const auto* n = std::get_if<UnitPlaced>(&note)) {
        // The microview is updated for every placed unit, the main map only while it shows
        // possession.
        redraw_microview_hex(d, w, n->x, n->y, 0);
        if (view_settings().possession_view)
            redraw_hex_and_neighbours(d, w, n->x, n->y, 0);
    } else if (const auto* n = std::get_if<AnimateUnitMove>(&note)) {
        // The animation needs the hex (x1, y1) wholly on screen. Otherwise the view just jumps
        // there and the step is not animated.
        if (!is_hex_on_screen(d, n->x1, n->y1, 1))
            centre_view_on_hex(d, w, n->x1, n->y1);
        else
            animate_unit_move_on_screen(d, w, *n);
    } else if (const auto* n = std::get_if<RouteHexMarked>(&note)) {
        // The mark is set only around this one redraw, so later redraws of other hexes do not pick
        // it up. Clearing it does not erase what was just drawn.
        route_mark() = {n->x, n->y, n->number};
        redraw_hex(d, w, n->x, n->y, 1, 0);
        route_mark() = {};
    } else if (std::holds_alternative<RouteMarksDone>(note)) {
        // draw_map_hexes only fills the back buffer, so the unit layer must be drawn before the
        // map area is presented below.
        if (in_3d_view())
            draw_map_hexes(d, w, MAP_FILTER_UNIT_LAYER);
        // The four values are left, top, width and height, in the order present_rect takes them.
        const int* a = view_settings().map_area_rect;
        present_rect(d, a[0], a[1], a[2], a[3]);
    } else if (const auto* n = std::get_if<FormationChanged>(&note)) {
        redraw_formation_change(w, n->old_force, n->new_force, n->old_formation, n->new_formation);
    } else if (std::holds_alternative<StackShown>(note)) {
        // The unit panel is the sink's part.
        if (in_3d_view())
            refresh_map_view(d, w, MAP_FILTER_UNIT_LAYER);
        return false;
    } else {
        return false;
    }
    return true;
}
