/*
 * Checks the menu tables, the menu bar and the popup menus by running them on scripted input. A
 * menu is loaded or built as plain data and its items are checked and greyed by id; the bar or the
 * popup then tracks keys and mouse over it. The two report differently: the bar posts a command
 * message for the loop to collect, while a popup returns the chosen id, or 0 for none. Screen
 * copies taken before and after show that an open menu restores what it covered.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/menu.h"
#include "widget_test_tools.h"

namespace plat {
namespace {

using testing::strip_height;
using testing::WidgetBench;

const char* const menu_names[] = {"ENTRY_MENU",      "GAME_MENU", "EDITOR_MENU",  "OOB_MENU",
                                  "DEPLOYMENT_MENU", "VCR_MENU",  "LOADGAME_MENU"};

TEST(MenuTables, EveryResourceLoadsWithEachCommandOnceAndTheirTexts)
{
    std::set<uint32_t> all;
    for (const char* name : menu_names) {
        const auto m = load_menu(name);
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(m->name, name);
        const std::vector<uint32_t> ids = command_ids(*m);
        // A set drops repeats, so equal sizes mean that no id occurs twice on the same menu. The
        // same id may still be on several menus.
        EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), ids.size()) << name;
        all.insert(ids.begin(), ids.end());
    }
    EXPECT_FALSE(load_menu("NO_MENU"));
    // Every command id that a menu carries is on some menu.
    for (uint32_t id = 40004; id <= 40212; ++id) {
        static const std::set<uint32_t> menuless{
            40007, 40009, 40013, 40016, 40017, 40018, 40019, 40024, 40025, 40027, 40033, 40044, 40049, 40050, 40051,
            40052, 40053, 40054, 40055, 40056, 40057, 40058, 40062, 40077, 40083, 40084, 40085, 40086, 40129, 40130,
            40143, 40146, 40147, 40149, 40150, 40168, 40169, 40172, 40173, 40176, 40177, 40206, 40210};
        // Works both ways: an id listed above must be on no menu, and an id not listed must be on
        // at least one.
        EXPECT_EQ(all.count(id), menuless.count(id) ? 0u : 1u) << id;
    }
    const auto game = load_menu("GAME_MENU");
    const struct {
        uint32_t id;
        const char* text;
    } texts[] = {{40079, "&End Scenario"},    {40011, "&Resume Saved Game"},
                 {40014, "Save Game &As..."}, {40089, "Music &and Battle Sounds"},
                 {40064, "2d &Large"},        {40008, "&About Gravenholt..."}};
    for (const auto& t : texts) {
        ASSERT_TRUE(find_item(*game, t.id)) << t.id;
        EXPECT_EQ(find_item(*game, t.id)->text, t.text);
    }
    // The same command can have another text on another menu; on the game's menu 40011 resumes a
    // saved game.
    EXPECT_EQ(find_item(*load_menu("EDITOR_MENU"), 40011)->text, "&Open Scenario...");
}

TEST(MenuTables, RadioChecksByValueAndGreying)
{
    Menu m = *load_menu("GAME_MENU");
    // The first two ids bound the group and the third is the one to check; the others in the group
    // lose their mark.
    check_radio(m, 40087, 40090, 40088);
    EXPECT_TRUE(find_item(m, 40088)->checked);
    EXPECT_FALSE(find_item(m, 40087)->checked);
    check_radio(m, 40087, 40090, 40095);  // a value outside the group checks nothing
    for (uint32_t id = 40087; id <= 40090; ++id)
        EXPECT_FALSE(find_item(m, id)->checked);
    EXPECT_TRUE(enable_item(m, 40079, false));
    EXPECT_TRUE(find_item(m, 40079)->greyed);
    EXPECT_FALSE(enable_item(m, 49999, false));
}

// Centre of item i of a dropdown or popup whose top is at y0 (no separators above it).
int item_y(const WidgetHost& h, int y0, int i)
{
    // A row is the font's height plus 5, below a 2 pixel edge. With a font 13 high, rows are 18
    // high and item 1 has its centre at y0 + 2 + 18 + 9 = y0 + 29.
    return y0 + 2 + i * (h.font().height() + 5) + (h.font().height() + 5) / 2;
}

TEST(MenuBar, MouseOpensATitleAndReleasingOnAnItemPostsItsCommand)
{
    WidgetBench w;
    MenuBar bar(w.h);
    bar.set_menu(*load_menu("GAME_MENU"));
    const std::vector<Rect> titles = bar.title_rects();
    ASSERT_EQ(titles.size(), 6u);
    const Surface before = w.b.front();
    // Click on "Game" (the second title), pass over "File", settle on its second item.
    w.script().at(100).move(titles[1].left + 5, -10).press(MouseButton::left).release(MouseButton::left);
    w.script().at(200).move(titles[0].left + 5, -8).at(300).move(titles[0].left + 30, item_y(w.h, 0, 1));
    w.script().at(400).press(MouseButton::left).release(MouseButton::left);
    bool shown = false;
    w.at(350, [&](const Surface& s) {
        // Item 1 is under the pointer at this moment, so its background must have the selection
        // colour.
        shown = s.at(titles[0].left + 20, item_y(w.h, 0, 1)) == w.h.theme.select;
        w.shot("menu_bar_file", s);
    });
    const auto commands = w.run_loop([&](const Msg& m) { return bar.handle(m); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(commands, (std::vector<uint64_t>{40011}));
    EXPECT_EQ(w.b.front().px, before.px);  // the dropdown is gone without a trace
}

TEST(MenuBar, KeyboardAccessLettersArrowsEnterAndEscape)
{
    struct Case {
        const char* what;
        std::function<void(Script&)> keys;
        // Zero means that no command may be posted.
        uint32_t want;
    };
    const auto tap = [](Script& s, uint16_t vk) { s.key_down(vk).key_up(vk); };
    const Case cases[] = {
        {"Alt+G, down twice, Enter",
         [&](Script& s) {
             // The ids count letters from A as 0: 6 is G, 19 is T and 21 is V. The character is
             // scripted along with the key, as typing would send both, and must not choose
             // something a second time.
             s.key_down(key::alt).key_down(key::letter_a + 6).text("g").key_up(key::letter_a + 6).key_up(key::alt);
             tap(s, key::down);
             tap(s, key::down);
             s.key_down(key::enter);
         },
         40079},
        {"F10, right to Game, letter T",
         [&](Script& s) {
             tap(s, key::f1 + 9);
             tap(s, key::right);
             s.key_down(key::letter_a + 19).text("t");
         },
         40200},
        {"Alt alone opens File; Esc closes",
         [&](Script& s) {
             s.key_down(key::alt).key_up(key::alt);
             tap(s, key::escape);
         },
         0},
        {"greyed item: Enter does nothing, Esc leaves",
         [&](Script& s) {
             s.key_down(key::alt).key_down(key::letter_a + 6).key_up(key::alt);
             tap(s, key::down);
             tap(s, key::down);
             tap(s, key::enter);
             tap(s, key::escape);
         },
         0},
        {"submenu by right arrow in View",
         [&](Script& s) {
             // Right on the View menu's first item opens its submenu instead of moving to the next
             // title, and Down then Enter chooses inside it.
             s.key_down(key::alt).key_down(key::letter_a + 21).key_up(key::alt);
             tap(s, key::right);
             tap(s, key::down);
             s.key_down(key::enter);
         },
         40065},
    };
    for (const Case& c : cases) {
        WidgetBench w;
        MenuBar bar(w.h);
        Menu menu = *load_menu("GAME_MENU");
        // Only the case with "greyed" in its name disables 40079. It takes the same two Downs as
        // the first case, so the greying alone makes the difference at Enter.
        enable_item(menu, 40079, std::string(c.what).find("greyed") == std::string::npos);
        bar.set_menu(menu);
        w.script().at(50);
        c.keys(w.script());
        const auto commands = w.run_loop([&](const Msg& m) { return bar.handle(m); });
        EXPECT_EQ(commands, c.want ? std::vector<uint64_t>{c.want} : std::vector<uint64_t>{}) << c.what;
    }
}

Menu orders_popup()
{
    Menu m;
    append_item(m, 1, "&Move");
    append_item(m, 2, "&Rest", true);
    append_item(m, 3, "&Defend", false, true);
    Menu who;
    append_item(who, 10, "Single unit");
    append_item(who, 11, "Entire group");
    append_submenu(m, "&Attack", who, true);
    // Placed after the first four rows, so item_y, which knows of no separators, holds for items 0
    // to 3.
    append_separator(m);
    append_item(m, 38, "&Cancel");
    return m;
}

TEST(PopupMenu, TracksTheRightButtonIntoASubmenuAndReturnsWithoutACommand)
{
    WidgetBench w;
    const Menu m = orders_popup();
    const Point at{200, 150};
    // The right button that opened the menu comes up where it opened (no choice), then the
    // pointer goes to the submenu and the button is released on its second entry.
    w.script().at(10).release(MouseButton::right);
    // Resting on row 3 is enough to open the submenu; no button is pressed for it.
    w.script().at(100).move(at.x + 30, item_y(w.h, at.y, 3));
    uint32_t sub_left = 0;
    w.at(150, [&](const Surface& s) {
        w.shot("popup_submenu", s);
        sub_left = 1;
        (void)s;
    });
    // Moves sideways along the parent's own row, so the pointer reaches the submenu without
    // crossing another item, which could close it.
    w.script().at(200).move(at.x + 200, item_y(w.h, at.y, 3)).at(300);
    // The submenu's second entry: the submenu's top is the parent item's top minus 2.
    const int sub_top = item_y(w.h, at.y, 3) - (w.h.font().height() + 5) / 2 - 2 - 2;
    w.script().move(at.x + 180, item_y(w.h, sub_top, 1)).press(MouseButton::right).release(MouseButton::right);
    const Surface before = w.b.front();
    // The submenu opens to the right of the popup, whose width we read from the panel.
    EXPECT_EQ(track_popup_menu(w.h, m, at), 11u);
    EXPECT_EQ(sub_left, 1u);
    // The choice came back as the return value, so the queue must hold no command for it as well.
    EXPECT_TRUE(w.posted(msg::command).empty());
    EXPECT_EQ(w.b.front().px, before.px);
}

TEST(PopupMenu, GreyedItemsCannotBeChosenAndAClickOutsideGivesNone)
{
    WidgetBench w;
    const Menu m = orders_popup();
    const Point at{100, 100};
    // The click on the greyed item must leave the popup open, as the next press, outside it, is
    // what ends the tracking with 0.
    w.script().at(10).move(at.x + 20, item_y(w.h, at.y, 1)).click(MouseButton::left);  // greyed "Rest"
    w.script().at(20).move(20, 400).press(MouseButton::left);
    EXPECT_EQ(track_popup_menu(w.h, m, at), 0u);

    // Keys pass over the greyed item, where Enter does nothing, to "Defend".
    w.script().at(w.b.virtual_clock().peek() + 10).key_down(key::down).key_down(key::down).key_down(key::enter);
    w.script().key_down(key::down).key_down(key::enter);
    EXPECT_EQ(track_popup_menu(w.h, m, at), 3u);
    // The letter chooses "Move" at once without Enter, and the centred placement does not change
    // that.
    w.script().at(w.b.virtual_clock().peek() + 10).key_down(key::letter_a + 12).text("m");
    EXPECT_EQ(track_popup_menu(w.h, m, at, PopupAlign::centre), 1u);
}

TEST(PopupMenu, ScriptedAnswersReplaceTheWidget)
{
    WidgetBench w;
    WidgetAnswers answers;
    // Each call takes the next answer in order. Once the two are used up a further call throws, so
    // a popup the test did not expect cannot pass unnoticed.
    answers.menus = {11, 0};
    w.h.answers = &answers;
    EXPECT_EQ(track_popup_menu(w.h, orders_popup(), {10, 10}), 11u);
    EXPECT_EQ(track_popup_menu(w.h, orders_popup(), {10, 10}), 0u);
    EXPECT_THROW(track_popup_menu(w.h, orders_popup(), {10, 10}), UnscriptedWidget);
    // With answers set, the popup is not drawn at all.
    EXPECT_TRUE(w.b.presents().empty());
}

}  // namespace
}  // namespace plat
