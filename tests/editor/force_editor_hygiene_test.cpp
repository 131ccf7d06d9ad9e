// Every box, prompt and panel the force editor opens, in the window, left by Esc, by a menu
// command, by a resize and by a window close: the opener returns, the order of battle and the
// view options are as before, and after Esc the back buffer is too.
#include <gtest/gtest.h>

#include <cstring>

#include "editor_hygiene.h"
#include "editor/force_editor_menu.h"
#include "force_editor_fixture.h"

namespace {

class ForceEditorHygieneTest : public EditorHygiene<ForceEditorTest> {
protected:
    void expect_world_as(const World& before) override
    {
        EXPECT_EQ(std::memcmp(before.units, w().units, sizeof w().units), 0);
        EXPECT_EQ(std::memcmp(before.formations, w().formations, sizeof w().formations), 0);
        EXPECT_EQ(std::memcmp(before.forces, w().forces, sizeof w().forces), 0);
        EXPECT_EQ(std::memcmp(&before.header, &w().header, sizeof w().header), 0);
        EXPECT_EQ(std::memcmp(before.events, w().events, sizeof w().events), 0);
        EXPECT_EQ(before.current_unit, w().current_unit);
        EXPECT_EQ(before.current_formation, w().current_formation);
    }
    // The messages up to what ended the screen from outside, which stays queued for the check.
    void run_until_outside()
    {
        backend.pump();
        plat::Msg m;
        while (backend.queue().peek(m, 0, 0, false)) {
            if (m.id == plat::msg::command || m.id == plat::msg::close || m.id == plat::msg::destroy ||
                m.id == plat::msg::quit)
                return;
            backend.queue().peek(m, 0, 0, true);
            backend.queue().translate(m);
            backend.queue().dispatch(m);
        }
    }
    void press(plat::Point p, plat::MouseButton b = plat::MouseButton::left)
    {
        script_now().move(p.x, p.y).click(b);
        run_until_outside();
    }
    void key(char c)
    {
        const uint16_t vk = uint16_t(plat::key::letter_a + (c - 'A'));
        script_now().key_down(vk).key_up(vk);
        run_until_outside();
    }
};

TEST_F(ForceEditorHygieneTest, TheBoxesPromptsAndPanelsLeftEveryWay)
{
    ShellServices shell_services(s);
    w().current_unit = 2;
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        const auto text = [&](const char* t) { backend.script().after(5).text(t); };
        show_list_mode(s, LIST_WEAPONS);
        // The unit panel: the Unit Data box and a value prompt chosen in it.
        leave_by(out, 1, [&] { press(unit_button(4)); }, {}, "4");
        leave_by(out, 1, [&] { press(unit_button(4)); }, [&] { text("1"); });
        // An equipment row's count prompt, its weapon panel, and the unit's name.
        leave_by(out, 1, [&] { press(at(26 + 27, 82 + 9)); });
        leave_by(out, 1, [&] { press(at(26 + 27, 82 + 9), plat::MouseButton::right); });
        leave_by(out, 1, [&] { press(at(91 + 68, 30)); });
        // The weapon list: a system's count prompt and the category picker.
        leave_by(out, 1, [&] { press(list_row(2, 19)); });
        leave_by(out, 1, [&] { press(at(500, 335)); });
        // The copy notice of 'G'.
        leave_by(out, 1, [&] { key('G'); });
        // The force list: the Force Data box, a prompt chosen in it, the force's name.
        show_list_mode(s, LIST_FORCE_UNITS);
        leave_by(out, 1, [&] { press(list_button(LIST_FORCE_UNITS, 0)); }, {}, "4");
        leave_by(out, 1, [&] { press(list_button(LIST_FORCE_UNITS, 0)); }, [&] { text("3"); });
        leave_by(out, 1, [&] { press(at(385 + 68, 30)); });
        // The formation panel: its name and its two value prompts.
        show_list_mode(s, LIST_FORMATION_UNITS);
        leave_by(out, 1, [&] { press(at(320 + 68, 30)); });
        leave_by(out, 1, [&] { press(list_button(LIST_FORMATION_UNITS, 4)); });
        leave_by(out, 1, [&] { press(list_button(LIST_FORMATION_UNITS, 5)); });
    }
}

// The pickers, and the confirmations and prompts of the menu's modify commands.
TEST_F(ForceEditorHygieneTest, ThePickersAndModifyBoxesLeftEveryWay)
{
    ShellServices shell_services(s);
    w().current_unit = 2;
    w().current_formation = 1;
    for (const Out out : {Out::esc, Out::command, Out::resize, Out::close}) {
        SCOPED_TRACE(int(out));
        const auto text = [&](const char* t) { backend.script().after(5).text(t); };
        show_list_mode(s, LIST_WEAPONS);
        // Size, colours and type from the unit panel.
        leave_by(out, 1, [&] { press(at(30 + 12, 58)); });
        leave_by(out, 1, [&] { press(at(67 + 12, 58)); });
        leave_by(out, 1, [&] { press(at(262 + 15, 46 + 15)); });
        // The flag, chosen in the Force Data box.
        show_list_mode(s, LIST_FORCE_UNITS);
        leave_by(out, 1, [&] { press(list_button(LIST_FORCE_UNITS, 0)); }, [&] { text("1"); });
        // A bulk value: its confirmation, then its prompt; a rename's first prompt; the
        // recolouring's first picker.
        for (const uint32_t id : {40096u, 40160u, 40189u, 40093u}) {
            leave_by(out, 1, [&] { run_bulk_modify_command(s, id); }, {}, "2");
            leave_by(out, 1, [&] { run_bulk_modify_command(s, id); }, [&] { text("1"); });
        }
        leave_by(out, 1, [&] { run_bulk_modify_command(s, 40204); });
    }
}

}  // namespace
