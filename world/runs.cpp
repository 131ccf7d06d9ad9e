#include "world/runs.h"

#include <cstring>

namespace {

template <class T>
raw_item item(T& field)
{
    return {static_cast<void*>(&field), sizeof field};
}

}  // namespace

raw_items run_a_items(World& w)
{
    return {
        item(w.map_max_x),
        item(w.map_max_y),
        item(w.weather_zones),
        item(w.next_fronts),
        item(w.current_fronts),
        item(w.chemicals_used),
        item(w.nuclear_used),
        item(w.chemicals_allowed),
        item(w.nuclear_attacks),
        item(w.theater_recon),
        item(w.guerrillas),
        item(w.rail_transport),
        item(w.air_transport),
        item(w.sea_transport),
        item(w.game_over),
        item(w.reinforcements_arrived),
        item(w.theater_interdiction),
        item(w.precipitation_forecast),
        item(w.news_count),
    };
}

raw_items run_b_items(World& w, int version)
{
    raw_items items{item(w.microview_colour), item(w.icon_tint)};
    if (version >= 37)
        items.push_back(item(w.victory_points));
    if (version >= 40) {
        items.push_back(item(w.shock));
        items.push_back(item(w.rail_repair));
        items.push_back(item(w.rail_damage));
        items.push_back(item(w.reentry_point));
    }
    if (version >= 42)
        items.push_back(item(w.supply_radius));
    if (version >= 44)
        items.push_back(item(w.air_shock));
    if (version >= 45)
        items.push_back(item(w.cease_fire));
    return items;
}

raw_items run_c_head_items(World& w)
{
    return {item(w.current_unit), item(w.current_formation), item(w.current_force), item(w.first_force_this_turn),
            item(w.panel_unit),   item(w.computer_player),   item(w.aircraft_lost)};
}

raw_items run_c_tail_items(World& w, int version)
{
    std::size_t options = version >= 36 ? sizeof w.game_options : 5 * sizeof(int32_t);
    return {item(w.start_strength),
            item(w.strength_display_scale),
            {w.game_options, options},
            item(w.po_intelligence),
            item(w.po_handicap)};
}

std::size_t raw_items_size(const raw_items& items)
{
    std::size_t n = 0;
    for (const raw_item& i : items)
        n += i.size;
    return n;
}

std::vector<uint8_t> raw_items_bytes(const raw_items& items)
{
    std::vector<uint8_t> out;
    out.reserve(raw_items_size(items));
    for (const raw_item& i : items) {
        const auto* p = static_cast<const uint8_t*>(i.data);
        out.insert(out.end(), p, p + i.size);
    }
    return out;
}

int write_raw_items(std::FILE* file, const raw_items& items)
{
    for (const raw_item& i : items)
        if (std::fwrite(i.data, 1, i.size, file) != i.size)
            return 0;
    return 1;
}

int read_raw_items(std::FILE* file, const raw_items& items)
{
    uint8_t buffer[64];
    for (const raw_item& i : items) {
        if (i.size > sizeof buffer || std::fread(buffer, 1, i.size, file) != i.size)
            return 0;
        std::memcpy(i.data, buffer, i.size);
    }
    return 1;
}

void set_default_rail_and_shock(World& w)
{
    for (int f = 0; f < FORCE_COUNT; ++f) {
        w.rail_damage[f] = 100;
        w.rail_repair[f] = 1;
        w.shock[f] = 100;
        w.reentry_point[f][0] = NO_LOCATION;
        w.reentry_point[f][1] = NO_LOCATION;
    }
}

void set_default_supply_radius(World& w) { w.supply_radius[0] = w.supply_radius[1] = 4; }
void set_default_air_shock(World& w) { w.air_shock[0] = w.air_shock[1] = 100; }
void clear_cease_fire(World& w) { w.cease_fire = 0; }

int read_run_b(std::FILE* file, World& w, int version)
{
    if (!read_raw_items(file, {item(w.microview_colour), item(w.icon_tint)}))
        return 0;
    if (version >= 37) {
        if (!read_raw_items(file, {item(w.victory_points)}))
            return 0;
    } else {
        w.victory_points[0] = w.victory_points[1] = 0;
    }
    if (version >= 40) {
        if (!read_raw_items(file, {item(w.shock), item(w.rail_repair), item(w.rail_damage), item(w.reentry_point)}))
            return 0;
    } else {
        set_default_rail_and_shock(w);
    }
    if (version >= 42) {
        if (!read_raw_items(file, {item(w.supply_radius)}))
            return 0;
    } else {
        set_default_supply_radius(w);
    }
    if (version >= 44) {
        if (!read_raw_items(file, {item(w.air_shock)}))
            return 0;
    } else {
        set_default_air_shock(w);
    }
    if (version >= 45) {
        if (!read_raw_items(file, {item(w.cease_fire)}))
            return 0;
    } else {
        clear_cease_fire(w);
    }
    return 1;
}

int read_run_c_tail(std::FILE* file, World& w, int version)
{
    if (!read_raw_items(file, run_c_tail_items(w, version)))
        return 0;
    if (version < 36)
        w.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 1;
    return 1;
}
