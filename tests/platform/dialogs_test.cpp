/*
 * Runs the file, text and help dialogs and the message box against a scripted window and checks
 * what they return and what they leave on the screen. A dialog call does not come back until the
 * dialog ends, so a test first queues its keys, clicks and timed pictures, then makes the call,
 * then looks at the result. The script sets its times with at() on the clock and after() from the
 * previous step, and the order of the steps is the order in which the dialog meets them. Click
 * points are worked out from the dialog's own layout or template, so they follow the font of the
 * bench.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/codepage.h"
#include "platform/file_dialog.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "platform/text_dialog.h"
#include "test_tools.h"
#include "widget_test_tools.h"

namespace plat {
namespace {

using testing::TempDir;
using testing::WidgetBench;
using testing::write_text;

// Gives an empty string when getcwd fails, as it does when the path and its terminator need more
// than 4096 bytes.
std::string cwd()
{
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// A game folder: SAVES with two saved games of either letter case, a note and a subfolder.
struct GameFolder {
    GameFolder()
    {
        // Creating Old also creates Game and SAVES above it, which the files below are written
        // into.
        std::filesystem::create_directories(dir / "Game/SAVES/Old");
        std::filesystem::create_directories(dir / "Game/Scenarios");
        write_text(dir / "Game/SAVES/a.SAL", "a");
        write_text(dir / "Game/SAVES/b.sal", "b");
        write_text(dir / "Game/SAVES/notes.txt", "n");
        write_text(dir / "Game/SAVES/Old/c.SAL", "c");
    }
    std::string game() const { return dir / "Game"; }
    std::string saves() const { return dir / "Game/SAVES"; }
    TempDir dir;
};

// The start folder is named "saves" while the disk has SAVES, so the dialogs must find it under
// the game folder whatever its case. The pattern "*.SAL" supplies the extension that a saved name
// gets when it has none.
FileDialogSpec saved_games(const GameFolder& g)
{
    return {"Resume Saved Game", {{"Saved Games", "*.SAL"}, {"All Files", "*.*"}}, "saves", g.game(), "*.SAL", ""};
}

// Presses and releases each key in turn with no characters between them, so this suits keys such
// as Enter and the arrows. Text for an edit field goes in through Script::text instead.
void keys(Script& s, std::initializer_list<uint16_t> vks)
{
    for (uint16_t k : vks)
        s.key_down(k).key_up(k);
}

TEST(FileDialog, DefaultExtensionIsThePartAfterTheWildcardAndFiltersIgnoreCase)
{
    EXPECT_EQ(default_extension_of("*.SAL"), "SAL");
    EXPECT_EQ(default_extension_of("*.EMF"), "EMF");
    EXPECT_EQ(default_extension_of("SCE"), "SCE");
    // A wildcard in the extension's place gives no extension, so nothing would be added to a name
    // under "*.*".
    EXPECT_EQ(default_extension_of("*.*"), "");
    EXPECT_TRUE(matches_filter("b.sal", "*.SAL"));
    // A semicolon separates alternatives, and one match is enough: x.MAL fails "*.SCE" but passes
    // "*.MAL".
    EXPECT_TRUE(matches_filter("x.MAL", "*.SCE;*.MAL"));
    // The pattern has to cover the whole name; ".SAL" in the middle does not count.
    EXPECT_FALSE(matches_filter("a.SAL.bak", "*.SAL"));
    EXPECT_TRUE(matches_filter("notes.txt", "*.*"));
}

// One run goes through a refusal, a change of folder and a choice from the list. The name typed
// first does not exist, so Enter must bring up a box and leave the dialog open for the rest of the
// script.
TEST(FileDialog, OpenRefusesAMissingFileChangesFolderAndPicksByKeys)
{
    GameFolder g;
    WidgetBench w;
    // Kept to show at the end that walking into SAVES/Old inside the dialog leaves the working
    // directory of the process alone.
    const std::string before = cwd();
    Script& s = w.script().at(10);
    s.text("missing.SAL");
    keys(s, {key::enter});
    s.after(100);
    keys(s, {key::enter});  // acknowledges "File not found"
    s.after(100);
    keys(s, {key::home});
    // The refused name is still in the field: "missing.SAL" has 7 + 4 = 11 characters, so Home and
    // eleven deletes empty it before the list is used.
    for (int i = 0; i < 11; ++i)
        keys(s, {key::del});
    keys(s, {key::down, key::down, key::enter});  // "..", "Old": into Old
    keys(s, {key::down, key::down, key::enter});  // "..", "c.SAL"
    bool refused_shown = false;
    // Time 60 falls in the pause after the first Enter, before the second one answers the box.
    w.at(60, [&](const Surface& f) {
        w.shot("open_dialog_missing", f);
        refused_shown = true;
    });
    const auto got = open_file_dialog(w.h, saved_games(g));
    ASSERT_TRUE(got);
    EXPECT_TRUE(refused_shown);
    EXPECT_EQ(got->name, "c.SAL");
    // Compared as paths, element by element, so a doubled separator in either string makes no
    // difference.
    EXPECT_EQ(std::filesystem::path(got->folder), std::filesystem::path(g.saves()) / "Old");
    EXPECT_EQ(cwd(), before);
}

TEST(FileDialog, TheSecondFilterShowsEveryFileAndTheMousePicks)
{
    GameFolder g;
    const struct {
        bool switch_filter;
        const char* want;
    } cases[] = {{false, "b.sal"}, {true, "notes.txt"}};
    for (const auto& c : cases) {
        WidgetBench w;
        // The clicks are placed by the same layout function, for a client area of 632 by 434, so
        // they stay on their controls when the font or the row height changes.
        const FileDialogLayout l = file_dialog_layout(w.h, {632, 434});
        Script& s = w.script().at(10);
        // One click on the filter is enough to go from "Saved Games" to "All Files"; it must come
        // before the click in the list, because it adds the row that is picked.
        if (c.switch_filter)
            s.move(l.filter.left + 10, l.filter.top + 5).click(MouseButton::left);
        // Row 4 is the fifth entry: "..", "Old", "a.SAL", "b.sal", then "notes.txt" when shown.
        const int last_row = c.switch_filter ? 4 : 3;
        // Two pixels skip the list's edge and four more reach into the row, so row 3 is hit at top
        // + 2 + 3 * row_height + 4. This single click only selects; the click on OK ends the
        // dialog.
        s.after(50).move(l.list.left + 40, l.list.top + 2 + last_row * l.row_height + 4).click(MouseButton::left);
        s.after(50).move(l.ok.left + 10, l.ok.top + 10).click(MouseButton::left);
        const auto got = open_file_dialog(w.h, saved_games(g));
        ASSERT_TRUE(got) << c.want;
        EXPECT_EQ(got->name, c.want);
    }
}

// The first block opens a folder and then a file by double clicks alone; the second leaves an open
// dialog with the mouse and a save dialog with Esc.
TEST(FileDialog, DoubleClickOpensAFolderAndCancelOrEscGivesNothing)
{
    GameFolder g;
    {
        WidgetBench w;
        const FileDialogLayout l = file_dialog_layout(w.h, {632, 434});
        const int row1 = l.list.top + 2 + l.row_height + 4;
        // Two clicks 100 ms apart make a double click. The pointer stays where it is for all four
        // clicks: the second row is Old at first and c.SAL once the folder has changed.
        w.script().at(10).move(l.list.left + 40, row1).click(MouseButton::left).after(100).click(MouseButton::left);
        // Old holds "..", "c.SAL": a double click on the second row picks c.SAL.
        w.script().after(100).click(MouseButton::left).after(100).click(MouseButton::left);
        const auto got = open_file_dialog(w.h, saved_games(g));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->path(), (std::filesystem::path(g.saves()) / "Old" / "c.SAL").string());
    }
    {
        WidgetBench w;
        const FileDialogLayout l = file_dialog_layout(w.h, {632, 434});
        w.script().at(10).move(l.cancel.left + 5, l.cancel.top + 5).click(MouseButton::left);
        EXPECT_FALSE(open_file_dialog(w.h, saved_games(g)));
        // Taken after the first dialog has closed, so the comparison below covers what the save
        // dialog leaves behind, even with a name typed into it.
        const Surface before = w.b.front();
        w.script().after(10).text("a.SAL").key_down(key::escape);
        EXPECT_FALSE(save_file_dialog(w.h, saved_games(g)));
        EXPECT_EQ(w.b.front().px, before.px);
    }
}

TEST(FileDialog, SaveAddsTheDefaultExtensionAndConfirmsBeforeReplacing)
{
    GameFolder g;
    WidgetBench w;
    Script& s = w.script().at(10);
    // The name becomes a.SAL before it is looked up, and the folder already has that file, so
    // Enter leads to the question instead of ending the dialog.
    s.text("a");
    keys(s, {key::enter});
    s.after(100);
    // Letters count from A as 0, so 13 is N here and 24 is Y below.
    keys(s, {key::letter_a + 13});  // "a.SAL already exists": No, the dialog stays
    s.after(100);
    keys(s, {key::enter});
    s.after(100);
    bool asked = false;
    w.at(60, [&](const Surface& f) {
        w.shot("save_dialog_replace", f);
        asked = true;
    });
    keys(s, {key::letter_a + 24});  // Yes
    const auto got = save_file_dialog(w.h, saved_games(g));
    ASSERT_TRUE(got);
    EXPECT_TRUE(asked);
    EXPECT_EQ(got->name, "a.SAL");
    // The size is still that of the one byte "a" the fixture wrote.
    EXPECT_EQ(testing::read_bytes(g.saves() + "/a.SAL").size(), 1u);  // the dialog writes nothing

    WidgetBench w2;
    Script& s2 = w2.script().at(10);
    // No file has this name with the extension added, so no question comes and a single Enter is
    // enough.
    s2.text("Campaign 1");
    keys(s2, {key::enter});
    const auto fresh = save_file_dialog(w2.h, saved_games(g));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name, "Campaign 1.SAL");
    EXPECT_EQ(std::filesystem::path(fresh->folder), std::filesystem::path(g.saves()));
}

// The proposed name, edited: Ctrl+A selects it for what comes next; a click ends the selection and
// puts the caret where it falls.
TEST(FileDialog, CtrlASelectsTheNameAndAClickPutsTheCaretWhereItFalls)
{
    GameFolder g;
    const std::string proposed = "Border Crossing 3.SAL";
    // The pauses keep Control down for 40 ms around the press of A instead of letting it go at the
    // same moment.
    const auto ctrl_a = [](Script& s) {
        s.key_down(key::control).after(20).key_down(key::letter_a).after(20).key_up(key::letter_a).key_up(key::control);
    };
    struct Case {
        const char* name;
        // The last argument is the x just past the proposed name as drawn, for clicks beyond its
        // end.
        std::function<void(Script&, const FileDialogLayout&, int end)> edit;
        std::string want;
    };
    const Case cases[] = {
        {"Ctrl+A, typing",
         [&](Script& s, const FileDialogLayout&, int) {
             // The typed text replaces the whole name with its extension, so "Mine" gets .SAL
             // added again.
             ctrl_a(s);
             s.text("Mine");
         },
         "Mine.SAL"},
        {"Ctrl+A, Back, typing",
         [&](Script& s, const FileDialogLayout&, int) {
             ctrl_a(s);
             keys(s, {key::back});
             s.text("x");
         },
         "x.SAL"},
        {"Ctrl+A, End, typing",
         [&](Script& s, const FileDialogLayout&, int) {
             // End drops the selection without deleting anything, so z goes on the end. "Border
             // Crossing 3.SALz" already has an extension and gets no other.
             ctrl_a(s);
             keys(s, {key::end});
             s.text("z");
         },
         proposed + "z"},
        {"a click past the end",
         [&](Script& s, const FileDialogLayout& l, int end) {
             s.move(end + 20, l.name.top + 5).click(MouseButton::left);
             s.text("z");
         },
         proposed + "z"},
        {"a click after the B",
         [&](Script& s, const FileDialogLayout& l, int) {
             // One pixel into the first letter is nearer to its left edge, so the caret lands
             // before the B and z comes first.
             s.move(l.name.left + 3 + 1, l.name.top + 5).click(MouseButton::left);
             s.text("z");
         },
         "z" + proposed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetBench w;
        FileDialogSpec spec = saved_games(g);
        spec.initial_name = proposed;
        const FileDialogLayout l = file_dialog_layout(w.h, {632, 434});
        Script& s = w.script().at(10);
        // The text starts 3 pixels inside the field, so its end is left + 3 + the width of the
        // name in the dialog's font.
        c.edit(s, l, l.name.left + 3 + w.h.font().width(proposed));
        keys(s, {key::enter});
        const auto got = save_file_dialog(w.h, spec);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->name, c.want);
    }
}

// A name longer than a file name may be is refused with a box, by Enter as by Save, and the
// dialog stays for a shorter one.
TEST(FileDialog, ANameTooLongIsRefusedByEnterAndBySave)
{
    GameFolder g;
    for (const bool by_button : {false, true}) {
        SCOPED_TRACE(by_button ? "Save" : "Enter");
        WidgetBench w;
        const FileDialogLayout l = file_dialog_layout(w.h, {632, 434});
        Script& s = w.script().at(10);
        // File systems on Linux commonly allow 255 bytes in a name, so 300 are too many even
        // before the extension is added.
        s.text(std::string(300, 'q'));
        if (by_button)
            s.move(l.ok.left + 10, l.ok.top + 10).click(MouseButton::left);
        else
            keys(s, {key::enter});
        // Typing the name takes a while of the virtual clock; the box is answered well after.
        std::vector<uint32_t> dialog_only, with_box;
        // Pictures at 2000 and 3000 lie on either side of the Enter at 2500 that answers the box.
        // The name in the field is the same in both, so the difference between them is the box.
        w.at(2000, [&](const Surface& f) { with_box = f.px; });
        s.at(2500);
        keys(s, {key::enter});  // the box's OK
        w.at(3000, [&](const Surface& f) { dialog_only = f.px; });
        // Selecting everything lets "Short" replace the 300 characters; typed without it, the name
        // would only grow longer.
        s.at(3500).key_down(key::control).after(20).key_down(key::letter_a).after(20).key_up(key::letter_a);
        s.key_up(key::control).text("Short");
        keys(s, {key::enter});
        const auto got = save_file_dialog(w.h, saved_games(g));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->name, "Short.SAL");
        EXPECT_NE(with_box, dialog_only) << "no box";
    }
}

// Blanks after a semicolon are dropped along with empty patterns, so "*.SAL; *.PBL" is shown as
// "*.SAL;*.PBL".
TEST(FileDialog, AFilterShowsItsPatternsWithoutEmptyOnes)
{
    EXPECT_EQ(shown_patterns("*.SAL;"), "*.SAL");
    EXPECT_EQ(shown_patterns("*.SAL; *.PBL"), "*.SAL;*.PBL");
    EXPECT_EQ(shown_patterns(""), "");
}

// The key that ends a dialog is its own: no character of it is left for the next box.
TEST(Dialogs, TheKeyThatEndsADialogLeavesNoCharacterBehind)
{
    GameFolder g;
    TempDir dir;
    write_text(dir / "Harnox.hlp", "# Orders\nMove.\n");
    const struct {
        const char* name;
        uint16_t key;
        std::function<void(WidgetHost&)> run;
    } cases[] = {
        {"file dialog, Enter", key::enter,
         [&](WidgetHost& h) {
             const auto got = open_file_dialog(h, saved_games(g));
             ASSERT_TRUE(got);
             EXPECT_EQ(got->name, "a.SAL");
         }},
        {"file dialog, Esc", key::escape, [&](WidgetHost& h) { EXPECT_FALSE(open_file_dialog(h, saved_games(g))); }},
        {"message box, Enter", key::enter,
         [](WidgetHost& h) { EXPECT_EQ(message_box(h, "Note", "Done.", BoxButtons::ok), box_result::ok); }},
        {"message box, Esc", key::escape,
         [](WidgetHost& h) { EXPECT_EQ(message_box(h, "Note", "Go on?", BoxButtons::ok_cancel), box_result::cancel); }},
        {"help viewer, Esc", key::escape, [&](WidgetHost& h) { EXPECT_TRUE(show_help(h, dir / "Harnox.hlp")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetBench w;
        Script& s = w.script().at(10);
        // Enter in the file dialog needs a name to accept; the other cases end on the key alone.
        if (c.key == key::enter && std::string(c.name).starts_with("file"))
            s.text("a.SAL");
        // Only the press is scripted, with no text for it, so a character message found after the
        // dialog would have been made from this key.
        s.key_down(c.key);
        c.run(w.h);
        EXPECT_TRUE(w.posted(msg::character).empty());
    }
}

TEST(TextDialog, TemplatesAndTheirGeometry)
{
    const struct {
        const char* name;
        const char* caption;
    } cases[] = {{"IDD_TEXTEDIT", "Scenario Description"},
                 {"IDD_TEXTEDIT1", "Player 1 Victory"},
                 {"IDD_TEXTEDIT2", "Player 2 Victory"},
                 {"IDD_TEXTEDIT3", "No Victory"}};
    for (const auto& c : cases) {
        const auto t = text_dialog_template(c.name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->caption, c.caption);
        // These rectangles are in dialog units, the same for the four templates; ok_point turns
        // them into pixels.
        EXPECT_EQ(t->dialog, Rect::xywh(50, 50, 186, 95));
        EXPECT_EQ(t->edit, Rect::xywh(7, 7, 172, 60));
        EXPECT_EQ(t->ok, Rect::xywh(35, 74, 50, 14));
        EXPECT_EQ(t->cancel, Rect::xywh(101, 74, 50, 14));
    }
    // An unknown name or language gives no template; there is no fallback to a similar one or to
    // English.
    EXPECT_FALSE(text_dialog_template("IDD_TEXTEDIT4"));
    const auto german = text_dialog_template("IDD_TEXTEDIT3", language_german);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->caption, "Gleichstand");
    EXPECT_EQ(german->cancel_text, "ABBRECHEN");
    // The German template changes the words and keeps the geometry.
    EXPECT_EQ(german->edit, Rect::xywh(7, 7, 172, 60));
    EXPECT_EQ(text_dialog_template("IDD_TEXTEDIT", language_english)->cancel_text, "CANCEL");
    EXPECT_FALSE(text_dialog_template("IDD_TEXTEDIT", 1036));
    WidgetBench w;
    std::string text = "x";
    // A missing template is told apart from the user's choices: -1 here, 1 for OK and 2 for
    // Cancel.
    EXPECT_EQ(text_edit_dialog(w.h, "IDD_OTHER", text), -1);
}

// OK by click at button 1's place, from the template in pixels.
Point ok_point(const WidgetHost& h)
{
    // The button's rectangle is relative to the inside of the dialog, so the 4 pixel frame and the
    // caption, the bold font's height plus 6, are added to the dialog's corner. The last 10 and 8
    // move the point from the button's corner to its inside.
    const Rect c = dialog_units_to_pixels(Rect::xywh(50, 50, 186, 95));
    const Rect ok = dialog_units_to_pixels(Rect::xywh(35, 74, 50, 14));
    return {c.left + 4 + ok.left + 10, c.top + h.bold().height() + 6 + 4 + ok.top + 8};
}

TEST(TextDialog, OkKeepsAtMost8190CharactersAndEnterIsANewLine)
{
    WidgetBench w;
    std::string text(8180, 'q');
    Script& s = w.script().at(10);
    // The caret has to reach the end of the 8180 characters before typing, or the new text would
    // land among the q's. Extra Downs on the last line do no harm, and End then goes to the end of
    // that line.
    keys(s, {key::page_down, key::page_down});
    for (int i = 0; i < 400; ++i)  // past the last wrapped line
        keys(s, {key::down});
    keys(s, {key::end});
    s.text("abc");
    keys(s, {key::enter});
    s.text("defghijk");
    const Point ok = ok_point(w.h);
    s.after(10).move(ok.x, ok.y).click(MouseButton::left);
    EXPECT_EQ(text_edit_dialog(w.h, "IDD_TEXTEDIT", text), 1);
    // Must stop the test on failure, because substr throws when the text is shorter than its
    // start.
    ASSERT_EQ(text.size(), 8190u);
    EXPECT_EQ(text.substr(8180), "abc\r\ndefgh");
}

TEST(TextDialog, CancelAndEscKeepTheTextAndCharactersOutsideTheCodePageBeep)
{
    // Zero stands for a click on Cancel; both ways must return 2 and leave the caller's string as
    // it was, though "new" was typed.
    for (uint16_t how : {key::escape, uint16_t(0)}) {
        WidgetBench w;
        std::string text = "Old";
        Script& s = w.script().at(10);
        s.text("new");
        if (how) {
            s.key_down(how);
        } else {
            const Rect c = dialog_units_to_pixels(Rect::xywh(50, 50, 186, 95));
            const Rect cancel = dialog_units_to_pixels(Rect::xywh(101, 74, 50, 14));
            s.move(c.left + 4 + cancel.left + 10, c.top + w.h.bold().height() + 10 + cancel.top + 8)
                .click(MouseButton::left);
        }
        EXPECT_EQ(text_edit_dialog(w.h, "IDD_TEXTEDIT2", text), 2);
        EXPECT_EQ(text, "Old");
    }
    WidgetBench w;
    std::string text;
    w.script().at(10).text("Caf\xC3\xA9 \xE2\x82\xAC 5");  // e acute is in the code page, the euro sign is not
    const Point ok = ok_point(w.h);
    w.at(30, [&](const Surface& f) { w.shot("text_dialog", f); });
    w.script().after(50).move(ok.x, ok.y).click(MouseButton::left);
    EXPECT_EQ(text_edit_dialog(w.h, "IDD_TEXTEDIT", text), 1);
    // The e acute is stored as the single byte 0x82. The euro sign is left out and the spaces on
    // either side of it stay, so two spaces remain, and the one refused character gives one beep.
    EXPECT_EQ(text, "Caf\x82  5");
    EXPECT_EQ(w.b.beeps(), 1);
}

TEST(HelpViewer, TopicsFromHeadingsAndAMissingFileIsReported)
{
    // Text before the first heading goes into a topic titled "Introduction". A carriage return at
    // a line's end and the blank lines that close a topic are removed, so each of the two headed
    // topics keeps one line.
    const auto topics = parse_help("About this help\n\n# Moving units\nSelect a unit.\r\n\n# Combat\nAttack.\n\n");
    ASSERT_EQ(topics.size(), 3u);
    EXPECT_EQ(topics[0].title, "Introduction");
    EXPECT_EQ(topics[1].title, "Moving units");
    EXPECT_EQ(topics[1].lines, (std::vector<std::string>{"Select a unit."}));
    EXPECT_EQ(topics[2].lines, (std::vector<std::string>{"Attack."}));
    EXPECT_TRUE(parse_help("").empty());

    TempDir dir;
    WidgetBench w;
    // The missing file is reported in a box, which needs this Enter to close; the reason also
    // comes back through the last argument.
    w.script().at(10).key_down(key::enter);
    std::string why;
    EXPECT_FALSE(show_help(w.h, dir / "Harnox.hlp", &why));
    EXPECT_FALSE(why.empty());
}

TEST(HelpViewer, OpensAtTheTopicsListAndClosesWithEsc)
{
    TempDir dir;
    write_text(dir / "Harnox.hlp", "# Getting started\nChoose a scenario on the start screen.\n# Orders\n"
                                   "Right-click a hex next to the current unit to attack it.\n");
    WidgetBench w;
    const Surface before = w.b.front();
    w.script().at(10).key_down(key::down);
    w.at(40, [&](const Surface& f) { w.shot("help_viewer", f); });
    w.script().at(60).key_down(key::escape);
    // The file was written as Harnox.hlp, so the viewer has to find it whatever the case of the
    // name.
    EXPECT_TRUE(show_help(w.h, dir / "HARNOX.HLP"));
    EXPECT_EQ(w.b.front().px, before.px);
}

}  // namespace
}  // namespace plat
