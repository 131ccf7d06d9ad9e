/*
 * Renders a world as plain text by appending to one caller-supplied string, then saves that text
 * to a file picked in a dialog. write_scenario_dump lays out the general sections and hands each
 * force to write_force_block, which goes down through formation_section to unit_section. Those
 * steps share one DumpIndex, so formation membership is collected once per dump and full names are
 * built on first use. Short texts from records pass through shown and code lookups through
 * name_in, which keep unreadable data out of the lines. The menu command reaches all this through
 * dump_scenario_command, and the complete text exists in memory before the file is written.
 */
#include "editor/scenario_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "editor/event_fields.h"
#include "editor/hex_operations.h"
#include "rules/command.h"
#include "rules/transport.h"
#include "rules/weather.h"
#include "shell/commands.h"
#include "world/calendar.h"
#include "world/completeness.h"
#include "world/equipment.h"
#include "world/events.h"
#include "world/file_io.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// The attribute lets the compiler check the arguments from the third on against the format string
// in the second, so a mismatch such as %d with a long long can be reported at build time.
void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* fmt, ...)
{
    // The first attempt formats into the stack buffer; only a longer line is formatted a second
    // time, straight into the string.
    char small[256];
    va_list a;
    va_start(a, fmt);
    va_list b;
    // The first vsnprintf uses up its argument list, so the copy for a possible second pass has to
    // be taken before it. Each path out of the function must end the copy.
    va_copy(b, a);
    const int n = std::vsnprintf(small, sizeof small, fmt, a);
    va_end(a);
    // A negative result is a formatting error; nothing is appended then.
    if (n < 0) {
        va_end(b);
        return;
    }
    // The returned length leaves out the terminator, so 255 characters still fit in the 256 bytes
    // while 256 would have been cut off.
    if (size_t(n) < sizeof small) {
        out.append(small, size_t(n));
    } else {
        const size_t at = out.size();
        // vsnprintf also writes a terminator, which needs one extra byte for the moment. A
        // 300-character line grows the string by 301 and is then trimmed back to 300.
        out.resize(at + size_t(n) + 1);
        std::vsnprintf(out.data() + at, size_t(n) + 1, fmt, b);
        out.resize(at + size_t(n));
    }
    va_end(b);
}

// A free text as the dump prints it: "?" when it holds a control character.
std::string shown(std::string_view t)
{
    // The cast matters where char is signed: a code page letter above 127 would be negative there,
    // pass the "below 32" test and turn the whole text into "?".
    for (const char c : t)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return "?";
    // Bytes above 127 are returned unchanged, so the result stays in the encoding of the record.
    return std::string(t);
}

// A record's text field: "?" when it has no terminator or holds a control character.
template <size_t N>
std::string shown(const char (&field)[N])
{
    // strnlen gives N when no terminator lies inside the field. This must be tested before the
    // string_view is built, since that scans for the terminator and would run past the array.
    if (strnlen(field, N) == N)
        return "?";
    return shown(std::string_view(field));
}

// N is deduced from the table, so the bound follows when entries are added. The 64-bit parameter
// takes signed and unsigned 32-bit codes without wrapping: -1 stays negative and gives "?".
template <size_t N, size_t M>
const char* name_in(const char (&table)[N][M], int64_t code)
{
    return code >= 0 && code < int64_t(N) ? table[code] : "?";
}

// map_max_x and map_max_y are themselves valid coordinates, hence <=. in_arrays tests the fixed
// extent of the tables instead, where MAP_SIZE is already outside.
bool on_map(const World& w, int x, int y) { return x >= 0 && y >= 0 && x <= w.map_max_x && y <= w.map_max_y; }
bool in_arrays(int x, int y) { return x >= 0 && y >= 0 && x < MAP_SIZE && y < MAP_SIZE; }

// The place label at a hex, or empty.
std::string place_at(const World& w, int x, int y)
{
    // A result of PLACE_NAME_COUNT or more is taken as "no label", so it must not be used as an
    // index.
    const int p = find_place_name_at(w, x, y);
    return p < PLACE_NAME_COUNT ? shown(w.place_names[p].name) : std::string();
}

// Indexes without a bound check. Callers holding a result of trigger_force or effect_force must
// rule out -1 first.
std::string force_name(const World& w, int force) { return shown(w.forces[force].name); }

// Each unit's formation, found in one pass, and its full name, built once.
struct DumpIndex {
    // names starts as MAX_UNITS empty strings that full_name fills on demand, while formations is
    // filled here. The index is a snapshot: it goes stale if units change formation or name while
    // it is in use.
    explicit DumpIndex(const World& w) : names(MAX_UNITS) { collect_unit_formations(w, formations); }
    int formation(int unit) const { return formations[unit]; }
    // An empty entry means "not built yet". The returned reference stays valid as long as the
    // index lives, because names is never resized after construction.
    const std::string& full_name(const World& w, int unit)
    {
        static const std::string none = "?";
        if (unit < 0 || unit >= MAX_UNITS)
            return none;
        std::string& n = names[size_t(unit)];
        if (n.empty())
            n = shown(get_unit_full_name_in(w, unit, formations[unit]));
        return n;
    }
    unit_formations formations;
    std::vector<std::string> names;
};

// Declared ahead because write_force_block calls both, while their definitions come in the
// reopened unnamed namespace further down.
void unit_section(World& w, int unit, DumpIndex& ix, std::string& out);
void formation_section(World& w, int force, int formation, DumpIndex& ix, std::string& out);
std::string date(const World& w, int turn) { return shown(get_turn_date_text(w, turn, 1)); }
std::string location(const World& w, int x, int y) { return shown(get_location_text(w, x, y)); }

// Force 1 (0), force 2 (1) or neither (-1) named after a trigger or an effect.
int trigger_force(int trigger)
{
    switch (trigger) {
    case 1:
    case 4:
    case 8:
    case 10: return 0;
    case 2:
    case 5:
    case 9:
    case 11: return 1;
    default: return -1;
    }
}

// The listed codes come in neighbouring pairs, force 1 first: 13 gives 0 and 14 gives 1. With -1
// the caller prints no force name.
int effect_force(int effect)
{
    switch (effect) {
    case 1:
    case 3:
    case 8:
    case 13:
    case 15:
    case 17:
    case 19:
    case 21: return 0;
    case 2:
    case 4:
    case 9:
    case 14:
    case 16:
    case 18:
    case 20:
    case 22: return 1;
    default: return -1;
    }
}

// index counts from 0 and is printed from 1, so 4 appears as 5. The range is tested before the
// conversion to int and the table access; an index that is out of range or names an undefined
// event still prints its number, without the news text.
void write_event_reference(const World& w, const char* what, int64_t index, std::string& out)
{
    if (index >= 0 && index < EVENT_COUNT && is_event_defined(w, int(index)))
        appendf(out, "  %s %lld (%s).\n", what, static_cast<long long>(index + 1), shown(w.events[index].news).c_str());
    else
        appendf(out, "  %s %lld.\n", what, static_cast<long long>(index) + 1);
}

// front_offset is a running total owned by the caller, so events have to be written in index order
// for the temperature lines to add up.
void write_event_dump(const World& w, int n, int& front_offset, DumpIndex& ix, std::string& out)
{
    const event_record& e = w.events[n];
    if (!is_event_consistent(w, n))
        out += "WARNING: The following event is not valid!";
    const std::string news = shown(e.news);
    appendf(out, "  Event: %d, %s\n", n + 1, news.empty() ? "[no news]" : news.c_str());
    // Turns count from 0 in the record and from 1 in the text. Widening before the addition keeps
    // the largest int from overflowing.
    if (e.trigger == EVENT_TRIGGER_TURN) {
        appendf(out, "  Trigger turn: %lld (%s).\n", static_cast<long long>(e.turn) + 1, date(w, e.turn).c_str());
    } else {
        appendf(out, "  Trigger: %s", name_in(event_trigger_names, e.trigger));
        if (const int f = trigger_force(e.trigger); f >= 0)
            appendf(out, " (%s)", force_name(w, f).c_str());
        out += ".\n";
    }
    appendf(out, "  Effect: %s", name_in(event_effect_names, e.effect));
    if (e.effect == EVENT_EFFECT_WITHDRAW_UNIT) {
        // full_name bounds the index itself, so an index outside the unit table prints as "(?)".
        const int unit = get_event_unit(w, n);
        appendf(out, " (%s)", ix.full_name(w, unit).c_str());
    } else if (const int f = effect_force(e.effect); f >= 0) {
        appendf(out, " (%s)", force_name(w, f).c_str());
    }
    out += ".\n";
    if (e.effect == EVENT_EFFECT_COOL_FRONT || e.effect == EVENT_EFFECT_WARM_FRONT) {
        // Each cool front lowers the total by one and each warm front raises it by one, before the
        // line is formatted. Two cool fronts followed by a warm one therefore show offsets -1, -2
        // and -1.
        front_offset += e.effect == EVENT_EFFECT_COOL_FRONT ? -1 : 1;
        out += format_front_temperatures_line(w, front_offset);
        out += "\n";
    }
    // The delay gets its own line only when it is fixed; an event with variability is left to the
    // range lines at the end.
    const int delay = get_event_delay(w, n, 0);
    if (delay != 0 && e.variability == 0)
        appendf(out, "  Delay: %d.\n", delay);
    if (is_event_located(w, n)) {
        const std::string place = place_at(w, e.x, e.y);
        if (!place.empty())
            appendf(out, "    location x,y: %d,%d (%s)", e.x, e.y, place.c_str());
        else
            appendf(out, "    location x,y: %d,%d", e.x, e.y);
        if (const int r = get_event_radius(w, n, 1))
            appendf(out, " Radius: %d", r);
        out += ".\n";
    }
    if (const int v = get_event_amount(w, n, 1))
        appendf(out, "  Value: %d.\n", v);
    if (e.trigger == EVENT_TRIGGER_EVENT_ACTIVATED || e.trigger == EVENT_TRIGGER_EVENT_CANCELLED)
        write_event_reference(w, "Trigger Event", e.trigger_event, out);
    if (e.effect == EVENT_EFFECT_ACTIVATE_EVENT || e.effect == EVENT_EFFECT_CANCEL_EVENT ||
        e.effect == EVENT_EFFECT_ENABLE_EVENT)
        write_event_reference(w, "Affected Event", e.value, out);
    if (e.probability < 100)
        appendf(out, "  Probability %d%%\n", e.probability);
    if (e.variability != 0) {
        // Both ends are inclusive. Stored turn 4 with variability 3 prints 5...8, while a delay of
        // 2 with variability 3 prints 2...5, because a delay is a duration and is not shifted by
        // one.
        if (e.trigger == EVENT_TRIGGER_TURN || delay == 0)
            appendf(out, "  Turn range = %lld...%lld.\n", static_cast<long long>(e.turn) + 1,
                    static_cast<long long>(e.turn) + e.variability + 1);
        else
            appendf(out, "  Delay range = %d...%lld.\n", delay, static_cast<long long>(delay) + e.variability);
    }
    out += "\n";
}

void write_force_block(World& w, int f, DumpIndex& ix, std::string& out)
{
    appendf(out, "Force:%s.\n", force_name(w, f).c_str());
    appendf(out, "(%s) [needed only for german localized scenarios].\n", shown(format_forces_name(w, f)).c_str());
    appendf(out, "Proficiency:%d%%\n", w.forces[f].proficiency);
    appendf(out, "Supply Level:%d%%\n", w.forces[f].supply);
    out += "\n";
    // A force's units form one contiguous index range that ends where the next force's begins. For
    // the last force this asks for the first unit of force FORCE_COUNT, which must yield the end
    // of the table.
    const int first = first_unit_of_force(f), last = first_unit_of_force(f + 1);
    // any holds a heading back until the first entry under it turns up, so an empty list prints no
    // heading. It is reset for the second list.
    bool any = false;
    for (int u = first; u < last; ++u) {
        // Units that belong to a formation are skipped here, since formation_section prints them
        // below their formation.
        if (!is_unit_alive(w, u, 0) || ix.formation(u) != NO_FORMATION)
            continue;
        if (!any)
            out += "  Unassigned units:\n\n";
        any = true;
        unit_section(w, u, ix, out);
    }
    any = false;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
        if (!is_formation_alive(w, f, n, 0))
            continue;
        if (!any)
            out += "  Assigned units:\n\n";
        any = true;
        formation_section(w, f, n, ix, out);
        out += "\n";
    }
    write_replacements_dump(w, f, out);
    out += "\n";
    appendf(out, "Deployment:%s.\n", force_name(w, f).c_str());
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            // The top unit must be known to be alive before its side is asked for, and its side
            // decides for the whole stack which force's list it appears in.
            int u = w.hex_stack_top[hex_index(x, y)];
            if (!is_unit_alive(w, u, 0) || get_unit_side(u) != f)
                continue;
            appendf(out, "units at x=%d,y=%d:\n", x, y);
            // Walks the stack from the top through next_in_hex. The limit of ten also ends the
            // walk if the links ever form a loop. i doubles as indentation: "%*s" pads an empty
            // string to i spaces, so the third unit starts two columns further right than the
            // first.
            for (int i = 0; i < 10 && is_unit_alive(w, u, 0); ++i) {
                appendf(out, "%*s %s\n", i, "", ix.full_name(w, u).c_str());
                u = w.units[u].next_in_hex;
            }
        }
    // entry_turn holds a turn or an event index depending on the status. Both count from 0 and are
    // printed from 1.
    for (int u = first; u < last; ++u) {
        const unit_record& r = w.units[u];
        if (!is_unit_alive(w, u, 0) || (r.status != UNIT_STATUS_ENTRY_TURN && r.status != UNIT_STATUS_ENTRY_EVENT))
            continue;
        appendf(out, "%s enters at %s %s %lld.\n", ix.full_name(w, u).c_str(),
                location(w, r.target_x, r.target_y).c_str(),
                r.status == UNIT_STATUS_ENTRY_TURN ? "on turn" : "on event", static_cast<long long>(r.entry_turn) + 1);
    }
    for (int u = first; u < last; ++u)
        if (is_unit_alive(w, u, 0) && w.units[u].status == UNIT_STATUS_NOT_DEPLOYED)
            appendf(out, "WARNING undeployed:%s\n", ix.full_name(w, u).c_str());
    out += "\n";
}

}  // namespace

std::string format_front_temperatures_line(const World& w, int offset)
{
    return "  " + shown(format_zone_temperatures(w, offset));
}

// Builds an index for this one call, which means a pass over the formations for a single unit.
// Code that writes many units should share an index and call unit_section, as the full dump does;
// the same goes for write_formation_dump and formation_section.
void write_unit_dump(World& w, int unit, std::string& out)
{
    DumpIndex ix(w);
    unit_section(w, unit, ix, out);
}

void write_formation_dump(World& w, int force, int formation, std::string& out)
{
    DumpIndex ix(w);
    formation_section(w, force, formation, ix, out);
}

namespace {

// Appends nothing for an index outside the unit table, but does not test whether the unit is
// alive; the loops in this file do that before calling.
void unit_section(World& w, int unit, DumpIndex& ix, std::string& out)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return;
    const unit_record& u = w.units[unit];
    const int force = get_unit_side(unit);
    const int n = ix.formation(unit);
    // n may index the formation table only after NO_FORMATION is ruled out.
    if (n != NO_FORMATION)
        appendf(out, "      Unit:%s,%s\n", shown(u.name).c_str(), shown(w.formations[force][n].name).c_str());
    else
        appendf(out, "      Unit:%s\n", shown(u.name).c_str());
    // A position inside the arrays takes precedence over the status. Only a unit outside them is
    // described by its entry hex, or as not deployed when its status is neither of the two entry
    // kinds.
    if (in_arrays(u.x, u.y)) {
        const std::string place = place_at(w, u.x, u.y);
        if (!place.empty())
            appendf(out, "      Location:%d,%d (%s).\n", u.x, u.y, place.c_str());
        else
            appendf(out, "      Location:%d,%d.\n", u.x, u.y);
    } else if (u.status == UNIT_STATUS_ENTRY_TURN || u.status == UNIT_STATUS_ENTRY_EVENT) {
        const std::string place = place_at(w, u.target_x, u.target_y);
        // The ending is built separately because the lines with and without a place name share it.
        std::string tail;
        const long long number = static_cast<long long>(u.entry_turn) + 1;
        if (u.status == UNIT_STATUS_ENTRY_TURN) {
            appendf(tail, " turn:%lld.", number);
        } else {
            // For an event entry this field indexes the event table, so it is bounded before the
            // news is read; outside the table the number is still printed, followed by "?".
            const bool event = u.entry_turn >= 0 && u.entry_turn < EVENT_COUNT;
            appendf(tail, " event:%lld. %s", number, event ? shown(w.events[u.entry_turn].news).c_str() : "?");
        }
        if (!place.empty())
            appendf(out, "      Enters:%d,%d (%s)%s\n", u.target_x, u.target_y, place.c_str(), tail.c_str());
        else
            appendf(out, "      Enters:%d,%d%s\n", u.target_x, u.target_y, tail.c_str());
    } else {
        out += "      The unit is not currently deployed.\n";
    }
    appendf(out, "      General unit type (from 2d icon symbol):%s\n", shown(get_unit_type_name_of(w, unit)).c_str());
    appendf(out, "      Size Equivalent:%s, transport weight:%d.\n", name_in(unit_size_names, u.size),
            get_unit_item_count(w, unit));
    appendf(out, "      Proficiency:%d%%, %s\n", u.proficiency, (u.flags & UNIT_FLAG_VETERAN) ? "veteran" : "untried");
    appendf(out, "      Readiness:%d%%\n", u.readiness);
    appendf(out, "      Supply Level:%d%%\n", u.supply);
    // k selects both the label and the rating, so strength_names and get_unit_rating have to keep
    // the same order.
    for (int k = 0; k < 5; ++k)
        appendf(out, "      %s:%d\n", strength_names[k], get_unit_rating(w, unit, k));
    appendf(out, "      Movement:%d.\n", get_unit_movement_allowance(w, unit, 0));
    out += "      Equipment:\n";
    // The slot's unsigned type is compared with the table size before it is converted to int and
    // used as an index. A slot that fails either test prints no line.
    for (const equipment_slot& s : u.equipment)
        if (s.type < uint32_t(EQUIPMENT_TYPE_COUNT) && is_equipment_type_valid(int(s.type)))
            appendf(out, "        %s:%u/%u.\n", shown(equipment_types[s.type].name).c_str(), s.count, s.authorized);
    out += "\n";
}

// Lists the formation's own values, its objectives and then its living units in the order of
// f.units. Indexes outside the tables append nothing.
void formation_section(World& w, int force, int formation, DumpIndex& ix, std::string& out)
{
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return;
    const formation_record& f = w.formations[force][formation];
    appendf(out, "    Formation:%s\n", shown(f.name).c_str());
    appendf(out, "    Proficiency:%d%%\n", f.proficiency);
    appendf(out, "    Supply Level:%d%%\n", f.supply);
    appendf(out, "    Support Scope:%s.\n", name_in(support_scope_names, f.support_scope));
    appendf(out, "    General Orders:%s,%s.\n", name_in(formation_orders_names, f.orders),
            name_in(loss_emphasis_names, f.emphasis));
    // The warning looks at the first objective alone. Later ones on the map are still listed under
    // their slot number, so with only the second set the text shows the warning and then
    // "Objective-2".
    if (!on_map(w, f.objectives[0].x, f.objectives[0].y))
        out += "    WARNING:This formation has no valid objectives.\n";
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k) {
        const formation_objective& o = f.objectives[k];
        if (on_map(w, o.x, o.y))
            appendf(out, "    Objective-%d:%s.\n", k + 1, location(w, o.x, o.y).c_str());
    }
    out += "\n";
    for (const int32_t u : f.units)
        if (is_unit_alive(w, u, 0))
            unit_section(w, u, ix, out);
    out += "\n";
}

}  // namespace

// An equipment type gets a line only if it has an assigned number or a rate. The begin and end
// turns appear only with a non-zero rate, shifted to count from 1.
void write_replacements_dump(const World& w, int force, std::string& out)
{
    if (force < 0 || force >= FORCE_COUNT)
        return;
    appendf(out, "Inventory and Replacements:%s.\n", force_name(w, force).c_str());
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
        const replacement_entry& r = w.replacements[force][t];
        if (r.assigned == 0 && r.rate == 0)
            continue;
        const std::string name = shown(equipment_types[t].name);
        if (r.rate != 0)
            appendf(out, "  %s - Assigned:%d, On Hand:%d, Rate:%d, Begin:%lld, End:%lld.\n", name.c_str(), r.assigned,
                    r.on_hand, r.rate, static_cast<long long>(r.begin_turn) + 1,
                    static_cast<long long>(r.end_turn) + 1);
        else
            appendf(out, "  %s - Assigned:%d, On Hand:%d.\n", name.c_str(), r.assigned, r.on_hand);
    }
}

void write_string_dump(const World& w, std::string& out)
{
    const scenario_header& h = w.header;
    out += "\n\n\n********* BEGIN STRING DUMP *************\n\n\n";
    out += "$$$ SCENARIO TITLE\n";
    out += shown(h.title) + "\n";
    out += "$$$ SCENARIO BRIEFING\n";
    // The briefing is copied directly and not through shown, which would take its line breaks for
    // control characters and replace the whole text with "?". An empty one gets no end marker.
    if (const std::string_view b = field_text(h.briefing); !b.empty()) {
        out += b;
        out += "$$$ END SCENARIO BRIEFING\n";
    }
    for (int k = 0; k < 3; ++k) {
        appendf(out, "$$$ SCENARIO OUTCOME TEXT %d\n", k);
        if (const std::string_view t = field_text(h.outcome_text[k]); !t.empty()) {
            out += t;
            out += "$$$ END SCENARIO OUTCOME TEXT\n";
        }
    }
    out += "\n$$$ EVENTS NEWS STRINGS:\n";
    // The number is the same n + 1 that the events section prints, so a text here can be matched
    // with its event there.
    for (int n = 0; n < EVENT_COUNT; ++n)
        if (is_event_defined(w, n))
            appendf(out, "Event: %d, %s\n", n + 1, shown(w.events[n].news).c_str());
    out += "$$$ END EVENTS NEWS STRINGS:\n";
    out += "\n$$$ PLACE NAMES\n";
    for (int p = 0; p < PLACE_NAME_COUNT; ++p)
        if (is_place_name_used(w, p))
            out += shown(w.place_names[p].name) + "\n";
    out += "$$$ END PLACE NAMES\n";
    out += "\n$$$ FORMATIONS AND UNITS\n";
    for (int f = 0; f < FORCE_COUNT; ++f) {
        out += "$$$ FORCE NAME\n";
        out += force_name(w, f) + "\n";
        out += "$$$ UNITS\n";
        // Living units are listed in index order, whether or not they belong to a formation or are
        // deployed.
        for (int u = first_unit_of_force(f); u < first_unit_of_force(f + 1); ++u)
            if (is_unit_alive(w, u, 0))
                out += shown(w.units[u].name) + "\n";
        out += "$$$ FORMATIONS\n";
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            if (is_formation_alive(w, f, n, 0))
                out += shown(w.formations[f][n].name) + "\n";
    }
    out += "$$$ END FORMATIONS AND UNITS\n";
    out += "\n\n\n********* END STRING DUMP *************\n\n\n";
}

void write_scenario_dump(World& w, bool with_string_dump, std::string& out)
{
    const scenario_header& h = w.header;
    appendf(out, "Scenario Information:%s\n\n", shown(std::string_view(scenario_file_name())).c_str());
    // The check runs once; its result supplies both the verdict and the list of messages, so the
    // two cannot disagree.
    const uint32_t findings = check_scenario_completeness(w);
    out += get_completeness_verdict(findings);
    out += "\n";
    for (const std::string& m : list_completeness_findings(findings))
        out += m + "\n";

    out += "\nScenario Header:\n";
    appendf(out, "  Scenario Title: %s\n", shown(h.title).c_str());
    appendf(out, "  Scenario Version Level: %d\n", h.version);
    out += "  Scenario Briefing:\n\n";
    if (const std::string_view b = field_text(h.briefing); !b.empty()) {
        out += b;
        out += "\n\n";
    }
    for (int k = 0; k < 3; ++k) {
        appendf(out, "  Scenario Outcome Text: %d\n", k);
        // Texts 0 and 1 go with a victory of the force of the same index. Text 2 is the draw and
        // must not reach force_name, which would index with it.
        if (k < 2)
            appendf(out, "Victory briefing: %s\n\n", force_name(w, k).c_str());
        else
            out += "Draw (no victory) briefing\n\n";
        if (const std::string_view t = field_text(h.outcome_text[k]); !t.empty()) {
            out += t;
            out += "\n\n";
        }
    }

    const calendar_block& c = w.calendar;
    out += "\nCalendar Information:\n";
    appendf(out, "  %s\n", name_in(turn_length_names, c.turn_length));
    appendf(out, "  First turn:  (%s)\n", date(w, 0).c_str());
    appendf(out, "  Last turn: %lld (%s)\n", static_cast<long long>(c.last_turn) + 1, date(w, c.last_turn).c_str());
    out += "\n";

    out += "Environment Information:\n";
    appendf(out, "  %s\n", shown(format_environment_summary(w, 0, 0)).c_str());
    out += "\n";

    out += "Events:\n";
    // This one index serves the events and both later force blocks; the names built for withdrawn
    // units are reused there.
    DumpIndex ix(w);
    int front_offset = 0;
    bool any = false;
    for (int n = 0; n < EVENT_COUNT; ++n)
        if (is_event_defined(w, n)) {
            write_event_dump(w, n, front_offset, ix, out);
            any = true;
        }
    if (!any)
        out += "  No events are defined.\n";

    out += "\nValued Objectives\n";
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            const int v = get_hex_objective_value(w, x, y);
            if (v == 0)
                continue;
            const std::string place = place_at(w, x, y);
            if (!place.empty())
                appendf(out, "  %d,%d (%s), Value:%d.\n", x, y, place.c_str(), v);
            else
                appendf(out, "  %d,%d, Value:%d.\n", x, y, v);
        }

    out += "\nSupply Points:\n";
    any = false;
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (const supply_point& p : w.supply_points[f]) {
            // An entry off the map is no supply point. Since any is set only past this test and
            // spans the forces, the caution appears when no force has a point on the map.
            if (!on_map(w, p.x, p.y))
                continue;
            any = true;
            const std::string place = place_at(w, p.x, p.y);
            if (!place.empty())
                appendf(out, "  %s: %d,%d (%s).\n", force_name(w, f).c_str(), p.x, p.y, place.c_str());
            else
                appendf(out, "  %s: %d,%d.\n", force_name(w, f).c_str(), p.x, p.y);
        }
    if (!any)
        out += "  Caution: No supply points.\n";

    out += "\n";
    for (int f = 0; f < FORCE_COUNT; ++f)
        write_force_block(w, f, ix, out);
    if (with_string_dump)
        write_string_dump(w, out);
}

std::string format_scenario_dump(World& w, bool with_string_dump)
{
    std::string out;
    write_scenario_dump(w, with_string_dump, out);
    return out;
}

int write_scenario_dump_file(World& w, bool with_string_dump, const std::string& path)
{
    // The text is complete before the save begins. The callback reports success only when fwrite
    // took every byte, so a short write counts as a failure.
    const std::string text = format_scenario_dump(w, with_string_dump);
    return write_file_atomically(
        path, [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size() ? 1 : 0; });
}

void dump_scenario_command(Shell& s)
{
    if (!s.world)
        return;
    World& w = *s.world;
    const FileDialogRequest r = scenarios_folder_request(
        "Scenario Dumps", "*.TXT", "Dump Scenario", make_safe_file_name(field_text(w.header.title), ".TXT").c_str());
    const std::string path = decisions().choose_save_file(r);
    if (path.empty()) {
        notify(ShowMessageLine{"Failed to get save file name.", 0});
        return;
    }
    if (write_scenario_dump_file(w, s.switches.stringdump_switch != 0, path) != 1)
        notify(ShowMessageLine{"Failed to write the scenario dump.", 0});
}

void install_scenario_dump()
{
    register_command(40028, 40028, [](Shell& s, uint32_t) {
        // The mode is read when the command runs, not when it is registered; in any other mode the
        // handler does nothing.
        const int mode = game_settings().program_mode;
        if (mode == PROGRAM_MODE_MAP_EDITOR || mode == PROGRAM_MODE_DEPLOYMENT)
            dump_scenario_command(s);
    });
}
