// The four briefing texts through their menu commands and the dialog on the headless
// backend: defaults written into empty texts (kept on Cancel), the 8190-character cap, line
// ends stored as CR LF (laid out as lines of their own by the briefing viewer), and the
// unsaved-changes mark after OK but not after Cancel.
#include "editor/briefing_texts.h"

#include <cstring>

#include "editor_fixture.h"
#include "platform/text_dialog.h"
#include "screens/briefing_pane.h"
#include "world/helpers.h"

namespace {

using plat::key::escape;

class BriefingTextsTest : public EditorShellTest {
protected:
    BriefingTextsTest()
    {
        install_briefing_texts();
        set_field_text(w().forces[0].name, "Riverine League");
        set_field_text(w().forces[1].name, "Northern Pact");
        w().unsaved_changes = 0;
        w().undo_available = 0;
    }
    plat::Script& script() { return backend.script().at(backend.virtual_clock().peek() + 10); }
    // OK by a click on its button.
    void click_ok()
    {
        const plat::Rect ok = plat::text_dialog_layout(*s.host, *plat::text_dialog_template("IDD_TEXTEDIT")).ok;
        backend.script().after(20).move(ok.left + 10, ok.top + 6).click(plat::MouseButton::left);
    }
    void cancel() { backend.script().after(20).key_down(escape).key_up(escape); }
    std::string text(int which) const { return std::string(get_briefing_text(*s.world, which)); }
};

TEST_F(BriefingTextsTest, AnEmptyTextGetsItsDefaultWhichCancelKeepsAndAWrittenTextIsNeverReplaced)
{
    const struct {
        uint32_t command;
        int which;
        const char* shown;
    } cases[] = {
        {40125, BRIEFING_TEXT_SCENARIO, "Enter the scenario description here."},
        {40126, BRIEFING_TEXT_FORCE1_VICTORY, "Riverine League Victory"},
        {40127, BRIEFING_TEXT_FORCE2_VICTORY, "Northern Pact Victory"},
        {40128, BRIEFING_TEXT_NO_VICTORY, "No Victory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_EQ(text(c.which), "");
        w().unsaved_changes = 0;
        script();
        cancel();
        command(c.command);
        EXPECT_EQ(text(c.which), c.shown);  // the default that was written stays
        EXPECT_EQ(w().unsaved_changes, 1);
        // Opened again: the default is the text now; typing in front of it and OK.
        w().unsaved_changes = 0;
        script().text(">");
        click_ok();
        command(c.command);
        EXPECT_EQ(text(c.which), std::string(">") + c.shown);
        EXPECT_EQ(w().unsaved_changes, 1);
    }
    // A text written by the designer opens as it is, and Cancel changes nothing.
    set_briefing_text(w(), BRIEFING_TEXT_FORCE2_VICTORY, "The Pact holds the river.");
    w().unsaved_changes = 0;
    script();
    cancel();
    command(40127);
    EXPECT_EQ(text(BRIEFING_TEXT_FORCE2_VICTORY), "The Pact holds the river.");
    EXPECT_EQ(w().unsaved_changes, 0);
    EXPECT_TRUE(backend.script_done());
}

TEST_F(BriefingTextsTest, OkStoresAtMost8190CharactersWithNewLinesAsCrLf)
{
    set_briefing_text(w(), BRIEFING_TEXT_SCENARIO, "x");
    std::memset(w().header.briefing + 1, 'z', sizeof w().header.briefing - 1);  // a field without terminator
    set_briefing_text(w(), BRIEFING_TEXT_SCENARIO, "Dawn.");
    EXPECT_EQ(std::string(w().header.briefing + 5, 8), std::string(8, '\0'));  // nothing old after the text
    w().unsaved_changes = 0;
    // Two paragraphs typed after the text, then 9000 characters more (each message read
    // pumps the backend once).
    backend.set_idle_pump_limit(20000);
    script().key_down(plat::key::end).key_up(plat::key::end);
    backend.script().after(5).key_down(plat::key::enter).key_up(plat::key::enter).after(5).text("Dusk.");
    backend.script().after(5).key_down(plat::key::enter).key_up(plat::key::enter);
    backend.script().after(5).text(std::string(9000, 'q'));
    click_ok();
    command(40125);
    const std::string stored = text(BRIEFING_TEXT_SCENARIO);
    ASSERT_EQ(stored.size(), BRIEFING_TEXT_MAX);
    EXPECT_EQ(stored.substr(0, 14), "Dawn.\r\nDusk.\r\n");
    // The briefing viewer lays the typed lines out as lines of their own.
    const BriefingLayout shown = layout_briefing_lines(stored);
    const std::string first_lines[] = {"Dawn.", "Dusk.", std::string(BRIEFING_LINE_CHARS, 'q')};
    ASSERT_GE(shown.lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(stored.substr(size_t(shown.lines[i].offset), size_t(shown.lines[i].length)), first_lines[i]);
    EXPECT_EQ(stored.find_first_not_of('q', 14), std::string::npos);
    EXPECT_EQ(w().header.briefing[BRIEFING_TEXT_MAX], 0);
    EXPECT_EQ(w().unsaved_changes, 1);
    EXPECT_EQ(w().undo_available, 1);
    // OK with the text as it was is no edit.
    w().unsaved_changes = 0;
    script();
    click_ok();
    command(40125);
    EXPECT_EQ(w().unsaved_changes, 0);
}

TEST_F(BriefingTextsTest, TheCommandsServeTheEditorAndDeploymentOnly)
{
    game_settings().program_mode = PROGRAM_MODE_GAME;
    command(40128);
    EXPECT_EQ(text(BRIEFING_TEXT_NO_VICTORY), "");
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    script();
    cancel();
    command(40128);
    EXPECT_EQ(text(BRIEFING_TEXT_NO_VICTORY), "No Victory");
    EXPECT_TRUE(is_later_command(40125) == false && is_later_command(40128) == false);
}

TEST_F(BriefingTextsTest, AnEditedBriefingAsksBeforeQuitting)
{
    set_briefing_text(w(), BRIEFING_TEXT_SCENARIO, "Old.");
    w().unsaved_changes = 0;
    script().text("New. ");
    click_ok();
    command(40125);
    ASSERT_EQ(text(BRIEFING_TEXT_SCENARIO), "New. Old.");
    // A look around the map (the location grid), then Exit: the question comes, and
    // Cancel (its first button) keeps the program running.
    command(40047);
    script().text("1");
    backend.queue().post(plat::msg::command, 40004);
    drain();
    plat::Msg m;
    EXPECT_FALSE(backend.queue().peek(m, plat::msg::destroy, plat::msg::destroy, false));
    EXPECT_TRUE(backend.script_done());
}

}  // namespace
