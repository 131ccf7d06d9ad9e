// The group composition: an enemy stack seen but not spotted, picking in the own stack, the
// screen opened again from a unit's orders popup, and a hex off the map.
#include "screens/group_composition.h"

#include "planning_dialog_fixture.h"
#include "screens/unit_orders_popup.h"
#include "shell/modal.h"
#include "shell/unit_icons.h"
#include "shell/shell_services.h"

namespace {

class GroupCompositionTest : public ScreenShellTest {
protected:
    void hover_over(const GroupComposition& g, int slot)
    {
        const plat::Point c = g.cell_origin(slot);
        s().display->mouse_position = {c.x + 10, c.y + 10};
    }
    void click(plat::Point p, plat::MouseButton b) { backend.script().move(p.x, p.y).click(b); }
    void press_escape() { backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape); }
    plat::Surface cells(const GroupComposition& g)
    {
        const plat::Point c = g.cell_origin(0);
        plat::Surface out(150, 100, 0);
        plat::blit(out, 0, 0, 150, 100, s().display->back_buffer, c.x, c.y, plat::Rop::copy);
        return out;
    }
};

TEST_F(GroupCompositionTest, AnEnemyStackSeenButNotSpottedShowsUnknownUnitsWithoutDetailsAndClicksBeep)
{
    load_unit_icon_sets(*s().display, w, 1);
    w.game_options[OPTION_FOG_OF_WAR] = 1;
    add(2000, INFANTRY, {{soft, 10}}, 8, 8);
    add(2001, ARMOR, {{armored, 10}}, 8, 8);
    add(1, INFANTRY, {{soft, 10}}, 3, 3);
    at(8, 8).visibility = HEX_IN_VIEW_F1;

    GroupComposition g(s(), 8, 8);
    g.open();
    EXPECT_EQ(g.units[0], 2001);
    EXPECT_EQ(g.units[1], 2000);
    EXPECT_EQ(g.units[2], NO_UNIT);
    hover_over(g, 1);
    const StatusTexts t = g.hover_texts();
    EXPECT_EQ(t.message, "Unknown unit");
    EXPECT_EQ(t.help, "");
    for (const int right : {0, 1}) {
        s().right_button_pressed = right;
        EXPECT_FALSE(g.press());
    }
    // Details are the strengths the counters show.
    const int icon_view = view_settings().unit_icon_view;
    view_settings().unit_icon_view = 1;
    g.open();
    const plat::Surface unspotted = cells(g);
    // Spotted, the same counters show their details and their names.
    at(8, 8).visibility = HEX_IN_VIEW_F1 | HEX_UNITS_SEEN_F1;
    GroupComposition seen(s(), 8, 8);
    seen.open();
    EXPECT_NE(cells(seen).px, unspotted.px);
    hover_over(seen, 1);
    EXPECT_EQ(seen.hover_texts().message, std::string(get_unit_full_name(w, 2000)));
    view_settings().unit_icon_view = icon_view;
}

TEST_F(GroupCompositionTest, OwnStackPicksAUnitAndOpensItselfAgainFromAUnitsPopup)
{
    ShellServices services(s());
    add(1, INFANTRY, {{soft, 10}}, 5, 5);
    const int below = add(2, INFANTRY, {{soft, 10}}, 5, 5);
    add(3, INFANTRY, {{soft, 10}}, 5, 5);
    select_unit(w, 3, 0);
    GroupComposition probe(s(), 5, 5);
    probe.open();
    ASSERT_EQ(probe.units[1], below);
    hover_over(probe, 1);
    EXPECT_EQ(probe.hover_texts().help, "Left click to make this the current unit. Right click for options.");
    const plat::Point second = {probe.cell_origin(1).x + 10, probe.cell_origin(1).y + 10};
    paint_screen(s());

    // A left click makes the unit current; the screen stays.
    at_time(30, [&] { click(second, plat::MouseButton::left); });
    at_time(60, [&] { press_escape(); });
    show_group_composition(s(), 5, 5);
    EXPECT_EQ(w.current_unit, below);

    // A right click opens that unit's popup; its group composition opens a second screen,
    // and Esc twice closes both.
    plat::WidgetAnswers answers;
    answers.menus = {UNIT_ORDER_GROUP_COMPOSITION};
    s().host->answers = &answers;
    at_time(30, [&] { click(second, plat::MouseButton::right); });
    at_time(90, [&] {
        press_escape();
        press_escape();
    });
    show_group_composition(s(), 5, 5);
    s().host->answers = nullptr;
    EXPECT_TRUE(answers.menus.empty());
    // Both Escs were taken, one by each screen: none is left for later.
    EXPECT_TRUE(backend.script_done());
    plat::Msg m;
    EXPECT_FALSE(backend.queue().peek(m, plat::msg::character, plat::msg::character, false));
}

TEST_F(GroupCompositionTest, AHexOffTheMapShowsOnlyTheExitButtonAndTheLocationLine)
{
    add(1, INFANTRY, {{soft, 10}}, 5, 5);
    GroupComposition g(s(), NO_LOCATION, NO_LOCATION);
    g.open();
    EXPECT_EQ(g.units[0], NO_UNIT);
    // Inside the box only the frame, the exit button and nothing where the panel would be.
    const plat::Point p = g.panel_origin();
    plat::Surface empty(160, 110, 0), panel(160, 110, 0);
    plat::blit(panel, 0, 0, 160, 110, s().display->back_buffer, p.x, p.y, plat::Rop::copy);
    draw_dialog_frame(s(), "GROUP COMPOSITION", g.origin().x, g.origin().y, GROUP_BOX_WIDTH, GROUP_BOX_HEIGHT, 0, 1,
                      1);
    plat::blit(empty, 0, 0, 160, 110, s().display->back_buffer, p.x, p.y, plat::Rop::copy);
    EXPECT_EQ(panel.px, empty.px);
    const plat::Point e = g.exit_origin();
    s().display->mouse_position = {e.x + 5, e.y + 5};
    EXPECT_EQ(g.hover_texts().message, "Group composition in location ");
    s().right_button_pressed = 0;
    EXPECT_EQ(g.slot_under_mouse(), -1);
}

}  // namespace
