// The program's menu resources. Ids and texts are the commands'; the trees group them the way
// a player looks for them.
#include "platform/menu.h"

namespace plat {
namespace {

// Makes a command that is enabled and unchecked; enable_item and check_item change that on the
// loaded menu. The braces fill the fields of MenuItem by position, so a change to the order of its
// fields must be carried through here and in the two helpers below.
MenuItem item(uint32_t id, const char* text) { return MenuItem{MenuItem::Kind::command, id, text, false, false, {}}; }
// Id 0 marks an item that cannot be addressed; enable_item and check_item never match it.
MenuItem sep() { return MenuItem{MenuItem::Kind::separator, 0, {}, false, false, {}}; }
// Submenus have id 0 as well, so they cannot be greyed or checked by id, only reached through the
// tree. The list is taken by value and moved in, which saves a second copy of nested items.
MenuItem sub(const char* text, std::vector<MenuItem> items)
{
    return MenuItem{MenuItem::Kind::submenu, 0, text, false, false, std::move(items)};
}

// Shared by all seven menus, so a change here shows everywhere. The four background choices run
// from 40087 to 40090 without a gap, which is the form check_radio needs to mark one and clear the
// others; 40091 and 40092 form a pair of the same kind.
MenuItem sound_menu()
{
    return sub("&Sound",
               {sub("Background", {item(40087, "&Music"), item(40088, "&Battle Sounds"),
                                   item(40089, "Music &and Battle Sounds"), item(40090, "&No Background Sound")}),
                sep(), item(40091, "Sound Effects O&n"), item(40092, "Sound Effects O&ff")});
}

// Closes all seven menus, after the sound menu.
MenuItem help_menu() { return sub("&Help", {item(40063, "&Help Topics"), sep(), item(40008, "&About Gravenholt...")}); }

// The ids follow one another from 40064 to 40067, so check_radio over that range with 40066 leaves
// only the large 3d view marked.
MenuItem map_view_group()
{
    return sub("Map View", {item(40064, "2d &Large"), item(40065, "2d &Small"), item(40066, "3d L&arge"),
                            item(40067, "3d S&mall")});
}

// The view options shown in the map modes; the game adds supply, paths and weather.
MenuItem view_menu(bool game)
{
    // Built as a vector rather than one braced list, because the game entries have to go in before
    // the closing group.
    std::vector<MenuItem> v{
        map_view_group(),
        sep(),
        sub("Possession", {item(40035, "&Flags"), item(40036, "&Invisible"), item(40037, "&Borders")}),
        sub("Place Names", {item(40038, "&Invisible"), item(40039, "&Floating"), item(40040, "&Visible")}),
        sub("Unit Icons", {item(40042, "Icons - &Strength"), item(40043, "Icons - &Movement")}),
        sub("Unit Visibility", {item(40196, "&Invisible"), item(40197, "&Visible")}),
        sub("Unit 3d Bases", {item(40198, "3d Figures Bases"), item(40199, "3d Figures No Bases")}),
        sub("Formation Hilight", {item(40045, "&Visible"), item(40046, "&Invisible")}),
        sub("Location Grid", {item(40047, "&Visible"), item(40048, "&Invisible")}),
    };
    // These three entries shift what follows: "Text Contrast" is at index 13 with them and at
    // index 10 without. Code that needs an item should look it up by id, not by position.
    if (game) {
        v.push_back(
            sub("Movement Paths", {item(40059, "&Visible"), item(40060, "&Invisible"), item(40061, "&Floating")}));
        // The order of states differs from group to group: the first id means sources here,
        // visible under "Movement Paths" and invisible under "Place Names". An offset from a
        // group's first id therefore has no common meaning.
        v.push_back(sub("Supply", {item(40072, "&Sources"), item(40073, "&Invisible"), item(40074, "&Visible")}));
        v.push_back(sub("Weather", {item(40075, "&Visible"), item(40076, "&Invisible")}));
    }
    // Pushed in both cases, so the last two groups stay set apart whether or not the game entries
    // are there.
    v.push_back(sep());
    v.push_back(sub("Text Contrast", {item(40207, "&Standard"), item(40208, "&Highlight"), item(40209, "&Maximum")}));
    v.push_back(sub("Intro Cinematic", {item(40211, "&Do Not Play"), item(40212, "&Play At Startup")}));
    return sub("&View", std::move(v));
}

// Used by the scenario menus of the editor and of deployment, so both offer the same four
// briefings under the same ids.
MenuItem briefings_menu()
{
    return sub("B&riefings", {item(40125, "&Scenario Briefing"), item(40126, "Force &1 Victory Briefing"),
                              item(40127, "Force &2 Victory Briefing"), item(40128, "&No Victory (draw) Briefing")});
}

// Only leaving, sound and help are offered. The exit command has id 40004 in every file menu, so
// one handler can serve them all.
Menu entry_menu() { return {"ENTRY_MENU", {sub("&File", {item(40004, "E&xit")}), sound_menu(), help_menu()}}; }

// Several ids here carry another text in other menus: 40010 is "Begin New Game" here but "New
// Scenario..." in the editor, and 40006 is "Go To Editor" here but "Map" in the force editor. The
// text, and what the player expects, depends on the menu loaded and not on the id alone.
Menu game_menu()
{
    return {"GAME_MENU",
            {sub("&File",
                 {item(40010, "&Begin New Game"), item(40011, "&Resume Saved Game"), item(40014, "Save Game &As..."),
                  sep(), item(40006, "Go To &Editor"), sep(), item(40012, "&Close"), item(40004, "E&xit")}),
             sub("&Game",
                 {item(40015, "&Undo"), sep(), item(40200, "End &Turn"), item(40079, "&End Scenario"), sep(),
                  item(40080, "&Computer Player"), item(40202, "&Set Game Options"), item(40201, "Set &3d Icon Tint")}),
             sub("&Reports", {item(40081, "Scenario &Briefing"), item(40068, "&Situation Briefing"),
                              item(40070, "&Weather Briefing"), item(40078, "&Air Briefing"),
                              item(40069, "Recent &News"), sep(), item(40203, "Or&der of Battle"),
                              item(40193, "Air &Units"), item(40041, "&Inventory and Replacements"), sep(),
                              item(40071, "&Expected Reinforcements"), item(40194, "&Recent Reinforcements")}),
             view_menu(true), sound_menu(), help_menu()}};
}

// The margin commands keep one order of sides, top, right, bottom, left, in both halves, so a clip
// id is the matching increase id plus 4: 40104 increases the right margin and 40108 clips it. The
// entries under "Go" leave out the screen the menu belongs to, as they do in the force editor and
// deployment menus.
Menu editor_menu()
{
    return {"EDITOR_MENU",
            {sub("&File", {item(40010, "&New Scenario..."), item(40011, "&Open Scenario..."),
                           item(40014, "Save Scenario &As..."), sep(), item(40122, "O&pen Map"),
                           item(40121, "Sa&ve Map As..."), sep(), item(40028, "Du&mp Scenario As..."),
                           item(40195, "Create Map Metafile"), sep(), item(40012, "&Close"), item(40004, "E&xit")}),
             sub("&Edit", {item(40015, "&Undo"), sep(), item(40026, "C&lear Map"), item(40029, "&Remove all units"),
                           item(40032, "&Automatic Ownership"), sep(), item(40020, "Set &Map Boundaries"),
                           sub("Margins", {item(40103, "Increase &Top Margin"), item(40104, "Increase &Right Margin"),
                                           item(40105, "Increase &Bottom Margin"), item(40106, "Increase &Left Margin"),
                                           sep(), item(40107, "Clip T&op Margin"), item(40108, "Clip R&ight Margin"),
                                           item(40109, "Clip Bottom M&argin"), item(40110, "Clip Left Mar&gin")}),
                           item(40192, "Set Microview Icons")}),
             sub("&Scenario", {item(40034, "&Properties"), item(40021, "&Environment"), item(40030, "&Calendar"),
                               item(40031, "E&vents"), item(40041, "Replacements &Editor"), item(40082, "First F&orce"),
                               sep(), briefings_menu()}),
             sub("&Go", {item(40005, "Go To &Game"), item(40022, "&Forces"), item(40023, "&Deployment")}),
             view_menu(false), sound_menu(), help_menu()}};
}

// The same texts return in each scope with ids of their own, so the id alone tells the scope:
// setting proficiency is 40096 for the force, 40164 for the formation and 40170 for the unit. Ids
// do not always rise with the order shown. Add, subtract and set equipment are 40181, 40182 and
// 40183 for the force, but 40186, 40185 and 40184 for the formation, so an operation must be
// matched by its exact id and not worked out from an offset.
Menu oob_menu()
{
    // Force editor: each scope (force, formation, unit) has its own modify menu.
    return {
        "OOB_MENU",
        {sub("&File", {item(40120, "Open OOB"), item(40119, "Save OOB As..."), sep(), item(40190, "Open Unit"),
                       item(40191, "Save Unit As..."), sep(), item(40012, "&Close"), item(40004, "E&xit")}),
         sub("F&orce",
             {sub("Proficiency", {item(40094, "&Add Proficiency"), item(40095, "&Subtract Proficiency"),
                                  item(40096, "S&et Proficiency"), item(40133, "&Randomize Proficiency")}),
              sub("Readiness", {item(40097, "&Add Readiness"), item(40098, "&Subtract Readiness"),
                                item(40099, "S&et Readiness"), item(40134, "&Randomize Readiness")}),
              sub("Supply", {item(40100, "&Add Supply"), item(40101, "&Subtract Supply"), item(40102, "S&et Supply"),
                             item(40135, "&Randomize Supply")}),
              sub("Equipment", {item(40181, "&Add Equipment"), item(40182, "&Subtract Equipment"),
                                item(40183, "S&et Equipment"), item(40138, "&Randomize Equipment")}),
              sep(),
              sub("Formation Supply", {item(40111, "&Add Supply"), item(40112, "&Subtract Supply"),
                                       item(40113, "S&et Supply"), item(40137, "&Randomize Supply")}),
              sub("Formation Proficiency", {item(40114, "&Add Proficiency"), item(40115, "&Subtract Proficiency"),
                                            item(40116, "S&et Proficiency"), item(40136, "&Randomize Proficiency")}),
              sep(), item(40093, "Unit Re&name"), item(40117, "Format&ion Rename"),
              item(40204, "Unit Recolor 2D Icons")}),
         sub("Fo&rmation",
             {item(40124, "Cu&t Current Formation"), item(40118, "&Copy Current Formation"),
              item(40123, "&Paste Formation"), sep(),
              sub("Proficiency", {item(40162, "&Add Proficiency"), item(40163, "&Subtract Proficiency"),
                                  item(40164, "S&et Proficiency"), item(40165, "&Randomize Proficiency")}),
              sub("Readiness", {item(40158, "&Add Readiness"), item(40159, "&Subtract Readiness"),
                                item(40160, "S&et Readiness"), item(40161, "&Randomize Readiness")}),
              sub("Supply", {item(40154, "&Add Supply"), item(40155, "&Subtract Supply"), item(40156, "S&et Supply"),
                             item(40157, "&Randomize Supply")}),
              sub("Equipment", {item(40186, "&Add Equipment"), item(40185, "&Subtract Equipment"),
                                item(40184, "S&et Equipment"), item(40166, "&Randomize Equipment")}),
              sep(), sub("Formation Supply", {item(40145, "S&et Supply"), item(40144, "&Randomize Supply")}),
              sub("Formation Proficiency", {item(40151, "S&et Proficiency"), item(40152, "&Randomize Proficiency")}),
              sep(), item(40153, "Unit Re&name"), item(40148, "Format&ion Rename"),
              item(40205, "Unit Recolor 2D Icons")}),
         sub("&Unit", {sub("Proficiency", {item(40170, "S&et Proficiency"), item(40171, "&Randomize Proficiency")}),
                       sub("Readiness", {item(40174, "S&et Readiness"), item(40175, "&Randomize Readiness")}),
                       sub("Supply", {item(40178, "S&et Supply"), item(40179, "&Randomize Supply")}),
                       sub("Equipment", {item(40187, "&Add Equipment"), item(40188, "&Subtract Equipment"),
                                         item(40189, "S&et Equipment"), item(40167, "&Randomize Equipment")}),
                       sep(), item(40180, "Unit Re&name")}),
         sub("&Replacements", {item(40041, "Replacements &Editor"), sep(), item(40131, "Default 1% Replacements"),
                               item(40132, "Default 2% Replacements")}),
         sub("&Go", {item(40006, "&Map"), item(40023, "&Deployment"), item(40005, "Go To &Game")}), sound_menu(),
         help_menu()}};
}

// A shorter form of the editor's menu. Apart from "Map" under "Go", each command here also occurs
// there with the same id and text, so a renamed command has to be changed in both tables to stay
// alike.
Menu deployment_menu()
{
    return {"DEPLOYMENT_MENU",
            {sub("&File", {item(40011, "&Open Scenario..."), item(40014, "Save Scenario &As..."), sep(),
                           item(40028, "Du&mp Scenario As..."), sep(), item(40012, "&Close"), item(40004, "E&xit")}),
             sub("&Edit",
                 {item(40015, "&Undo"), sep(), item(40029, "&Remove all units"), item(40032, "&Automatic Ownership")}),
             sub("&Scenario", {item(40021, "&Environment"), item(40030, "&Calendar"), item(40082, "First F&orce"),
                               sep(), briefings_menu()}),
             sub("&Go", {item(40006, "&Map"), item(40022, "&Forces"), item(40005, "Go To &Game")}), view_menu(false),
             sound_menu(), help_menu()}};
}

// The exit here has id 40139, not the 40004 of the file menus, so leaving playback can be handled
// apart from leaving the program's other screens. The ids run downwards in the order shown, from
// 40142 for play.
Menu vcr_menu()
{
    return {"VCR_MENU",
            {sub("&Playback",
                 {item(40142, "&Play"), item(40141, "Sto&p"), item(40140, "&Rewind"), sep(), item(40139, "&Exit")}),
             sound_menu(), help_menu()}};
}

// Has the same items as the entry menu and differs only in its name; a change to one does not
// reach the other.
Menu loadgame_menu() { return {"LOADGAME_MENU", {sub("&File", {item(40004, "E&xit")}), sound_menu(), help_menu()}}; }

}  // namespace

// Names are compared exactly, including case. Each call builds a new tree that belongs to the
// caller, so grey states and check marks set on one copy do not carry over and must be set again
// after loading. A new menu needs both its own function and a comparison here.
std::optional<Menu> load_menu(std::string_view resource)
{
    if (resource == "ENTRY_MENU")
        return entry_menu();
    if (resource == "GAME_MENU")
        return game_menu();
    if (resource == "EDITOR_MENU")
        return editor_menu();
    if (resource == "OOB_MENU")
        return oob_menu();
    if (resource == "DEPLOYMENT_MENU")
        return deployment_menu();
    if (resource == "VCR_MENU")
        return vcr_menu();
    if (resource == "LOADGAME_MENU")
        return loadgame_menu();
    // An unknown name, the empty one included, gives no menu at all, which a caller can tell from
    // a menu without items.
    return std::nullopt;
}

}  // namespace plat
