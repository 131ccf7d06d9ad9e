/*
 * Puts a World back to an empty scenario. reset_scenario calls the reset of each table in turn,
 * its own two for replacements and supply points among them, and writes the remaining fields
 * directly. The rail, shock, supply-radius and cease-fire values come from the functions that also
 * fill in for items an older file lacks, so a new scenario and such a file start alike.
 */
#include "world/reset.h"

#include <array>
#include <cstring>
#include <string_view>

#include "world/calendar.h"
#include "world/events.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/news.h"
#include "world/oob.h"
#include "world/runs.h"
#include "world/scenario_file.h"
#include "world/services.h"

void reset_replacement_table(World& w)
{
    for (auto& force : w.replacements)
        for (replacement_entry& r : force)
            r = {0, 0, 0, 999, 0};
}

void clear_supply_points(World& w)
{
    for (auto& force : w.supply_points)
        for (supply_point& p : force)
            p = {NO_LOCATION, NO_LOCATION, 0};
}

void reset_scenario(World& w)
{
    reset_scenario_extension(w);

    set_default_rail_and_shock(w);
    set_default_supply_radius(w);
    set_default_air_shock(w);
    clear_cease_fire(w);
    w.selected_hex[0] = NO_LOCATION;

    // The arguments are the highest coordinates, not a size: 299 for a side of 300 hexes.
    set_map_size(w, MAP_SIZE - 1, MAP_SIZE - 1);
    std::memset(static_cast<void*>(w.map_hexes), 0, sizeof w.map_hexes);
    // Copied whole: a reset fills 90,000 cells.
    static const auto empty_stacks = [] {
        // Built once, on the first reset; later resets only copy it.
        std::array<int16_t, MAP_CELLS> tops;
        tops.fill(NO_UNIT);
        return tops;
    }();
    // The copy takes its length from the destination, so a shorter source would be read past its
    // end.
    static_assert(sizeof empty_stacks == sizeof w.hex_stack_top);
    std::memcpy(w.hex_stack_top, empty_stacks.data(), sizeof w.hex_stack_top);
    for (place_name& p : w.place_names) {
        // NO_LOCATION in x alone marks the entry as unused; y may keep its old value.
        p.x = NO_LOCATION;
        p.name[0] = 0;
    }

    reset_order_of_battle(w);
    reset_scenario_header(w);
    set_calendar_defaults(w);
    reset_environment(w);
    reset_events(w);
    clear_supply_points(w);
    clear_news(w);
    reset_replacement_table(w);

    std::string_view password = game_settings().default_pbem_password;
    if (password.size() > PBEM_PASSWORD_MAX_LENGTH)
        password = password.substr(0, PBEM_PASSWORD_MAX_LENGTH);
    for (int f = 0; f < FORCE_COUNT; ++f) {
        // Zeroing the whole field first keeps the tail of a longer earlier password from staying
        // behind a shorter one.
        std::memset(w.session.pbem_password[f], 0, sizeof w.session.pbem_password[f]);
        set_field_text(w.session.pbem_password[f], password);
        w.session.password_chosen[f] = 0;
    }

    w.microview_colour[0] = 0;
    w.microview_colour[1] = 4;
    w.game_over = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        w.chemicals_used[f] = 0;
        w.nuclear_used[f] = 0;
        w.chemicals_allowed[f] = 0;
        w.theater_recon[f] = 0;
        w.guerrillas[f] = 0;
        w.victory_points[f] = 0;
        w.nuclear_attacks[f][0] = 0;
        w.nuclear_attacks[f][1] = 0;
    }
    notify(WindowTitle{PRODUCT_TITLE});

    // A new scenario has nothing to save yet.
    w.unsaved_changes = 0;
}
