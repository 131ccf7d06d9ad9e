/*
 * Marks one hex as ruined or contaminated and tells of it. Both functions find the cell, return
 * silently if there is none, change it, journal the hex and then report. The wording depends on
 * whether a named label stands there.
 */
#include "rules/hex_damage.h"

#include <string>

#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_journal.h"
#include "world/map.h"
#include "world/news.h"
#include "world/services.h"

std::string place_name_at(const World& w, int x, int y)
{
    // A label with empty text is passed over, so a later one on the hex can supply the name.
    for (const place_name& p : w.place_names)
        if (p.x == x && p.y == y && !field_text(p.name).empty())
            return std::string(field_text(p.name));
    return {};
}

namespace {

void report_damage(World& w, const std::string& text)
{
    notify(AddCombatMessage{text});
    add_news_line(w, text.c_str());
}

}  // namespace

// Heavy fighting turns the urban terrain of the hex into ruins.
void ruin_urban_hex(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    bool ruined = false;
    for (const auto& [from, to] :
         {std::pair{TERRAIN_DENSE_URBAN, TERRAIN_DENSE_URBAN_RUIN}, std::pair{TERRAIN_URBAN, TERRAIN_URBAN_RUIN}}) {
        if (!c->terrain(from))
            continue;
        // Copied before clearing, or the stored value would be lost.
        c->set_terrain(to, c->terrain(from));
        c->set_terrain(from, 0);
        ruined = true;
    }
    // A second call on a ruined hex ends here, without journal entry or message.
    if (!ruined)
        return;
    journal_hex_change(w, x, y);
    const std::string name = place_name_at(w, x, y);
    if (!name.empty())
        report_damage(w, name + " has been reduced to ruins.");
    else
        report_damage(w, std::string("Location ") + get_location_text(w, x, y).c_str() +
                             ": Urban area has been reduced to ruins.");
}

void contaminate_hex(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    // Repeat calls journal and report again, even with the flag already set.
    c->flags |= HEX_CONTAMINATED;
    journal_hex_change(w, x, y);
    const std::string name = place_name_at(w, x, y);
    report_damage(w, name.empty() ? std::string("Location has been contaminated.") : name + " has been contaminated.");
}
