// The combat message log with its quarter-second wait, the battle's loss tally against the
// losses the rules report, and the full and loss reports in the window.
#include <map>

#include "game_flow_fixture.h"
#include "rules/attack_orders.h"
#include "rules/battle.h"
#include "rules/losses.h"
#include "shell/buttons.h"
#include "world/headless_services.h"

namespace {

class CombatReportTest : public GameFlowTest {
protected:
    // The full report of `lines` lines: its top left corner and a button's centre.
    static plat::Point full_report(int lines) { return box(612, lines * 9 + 72); }
    static plat::Point full_button(int lines, int i)
    {
        const plat::Point o = full_report(lines);
        return {o.x + 250 + 37 * i + 12, o.y + lines * 9 + 72 - 37 + 12};
    }
    static plat::Point loss_button(int i)
    {
        const plat::Point o = box(612, 412);
        return {o.x + 213 + 37 * i + 12, o.y + 344 + 12};
    }
    // Whether the loss report on screen shows the flag of the force.
    bool shows_flag_of(int force)
    {
        const Display& d = *s().display;
        const plat::Point o = box(612, 412), src = flag_origin(w.forces[force].flag, false);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 25; ++x)
                if (d.back_buffer.at(o.x + 106 + x, o.y + 349 + y) != d.flag_sheet->at(src.x + x, src.y + y))
                    return false;
        return true;
    }
    plat::CursorId cursor() const { return backend.cursor_history().back(); }
};

TEST_F(CombatReportTest, TheLogKeepsTheLatest33LinesCutTo74Characters)
{
    for (int i = 1; i <= 34; ++i)
        add_combat_message(s(), "Message " + std::to_string(i));
    ASSERT_EQ(combat_messages().size(), 33u);
    EXPECT_EQ(combat_messages().front(), "Message 2");
    EXPECT_EQ(combat_messages().back(), "Message 34");
    const std::string eighty(80, 'e'), exactly(74, 'x');
    add_combat_message(s(), eighty);
    add_combat_message(s(), exactly);
    EXPECT_EQ(combat_messages()[31], std::string(71, 'e') + "...");
    EXPECT_EQ(combat_messages()[32], exactly);
    EXPECT_EQ(s().message_line, exactly);  // shown whole on the message line
    clear_combat_messages();
    EXPECT_TRUE(combat_messages().empty());
}

TEST_F(CombatReportTest, EachLineWaitsAQuarterSecondOnTheClockWhileTheWindowRepaints)
{
    plat::VirtualClock& clock = backend.virtual_clock();
    // "nodelay": shown and kept, no wait.
    uint32_t t = clock.peek();
    add_combat_message(s(), "The attack goes in.");
    EXPECT_LT(clock.peek() - t, 10u);
    EXPECT_EQ(s().message_line, "The attack goes in.");
    EXPECT_EQ(combat_messages().back(), "The attack goes in.");

    // Without it: a quarter of a second, and a paint that comes meanwhile is served.
    loop_state().nodelay_switch = 0;
    backend.queue().invalidate(nullptr);
    t = clock.peek();
    add_combat_message(s(), "The defenders hold.");
    EXPECT_GE(clock.peek() - t, COMBAT_MESSAGE_WAIT_MS);
    EXPECT_LT(clock.peek() - t, COMBAT_MESSAGE_WAIT_MS + 20);
    EXPECT_FALSE(backend.queue().has_update_region());

    // A close during the wait ends it; the close stays for the main loop.
    backend.script().after(40).close();
    t = clock.peek();
    add_combat_message(s(), "The attack is called off.");
    EXPECT_LT(clock.peek() - t, COMBAT_MESSAGE_WAIT_MS);
    plat::Msg m;
    EXPECT_TRUE(backend.queue().peek(m, plat::msg::close, plat::msg::close, false));
    EXPECT_EQ(combat_messages().back(), "The attack is called off.");
    t = clock.peek();
    add_combat_message(s(), "Night falls.");  // and the next line does not wait either
    EXPECT_LT(clock.peek() - t, 10u);
}

TEST_F(CombatReportTest, TheTallyCountsWhatTheRulesReportOfABattle)
{
    // Two attackers of the first force on the defenders at (6, 5).
    add(UNITS_PER_FORCE, INFANTRY, {{soft, 30}, {armored, 6}}, 6, 5);
    add(UNITS_PER_FORCE + 1, INFANTRY, {{passive, 12}}, 6, 5);
    for (const auto& [unit, x, y] : {std::tuple{0, 5, 5}, std::tuple{1, 5, 6}}) {
        add(unit, INFANTRY, {{soft, 40}, {armored, 10}}, x, y);
        w.units[unit].movement_full = w.units[unit].movement_left = 100;
        set_attack_order(w, unit, 6, 5, UNIT_STATUS_ATTACK);
        w.units[unit].status = UNIT_STATUS_ATTACK;
    }
    w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
    w.battles[0] = {6, 5, 1};
    const auto fight = [](World& world) {
        seed_runtime_random(77);
        world.resolving_assaults = 1;
        resolve_battle(world, 0, 0);
        world.resolving_assaults = 0;
    };

    // The rules' own account, headless, on a copy.
    auto copy = make_world();
    *copy = w;
    HeadlessServices recorder(false);
    install_services(&recorder);
    fight(*copy);
    install_services(nullptr);
    std::map<std::tuple<int, int, int>, uint32_t> reported;  // force, type, column
    for (const Notification& n : recorder.notes)
        if (const auto* l = std::get_if<AddBattleLoss>(&n))
            reported[{l->force, l->equipment_type, l->column}] += uint32_t(l->count);

    // The same battle in the window: the tally the loss report lists.
    install_notification_sink(services.get());
    install_decisions(services.get());
    add_battle_loss(0, soft, 99, 0);  // a leftover of an earlier battle
    uint32_t before[FORCE_COUNT][EQUIPMENT_TYPE_COUNT] = {};
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 0))
            for (const equipment_slot& e : w.units[u].equipment)
                before[get_unit_side(u)][e.type] += e.count;
    fight(w);
    int kinds = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        uint32_t after[EQUIPMENT_TYPE_COUNT] = {};
        for (int u = 0; u < MAX_UNITS; ++u)
            if (is_unit_alive(w, u, 0) && get_unit_side(u) == f)
                for (const equipment_slot& e : w.units[u].equipment)
                    after[e.type] += e.count;
        for (const LossListEntry& e : build_loss_list(f)) {
            SCOPED_TRACE(std::to_string(f) + " " + std::to_string(e.equipment));
            EXPECT_EQ(e.engaged, (reported[{f, e.equipment, BATTLE_LOSS_ENGAGED}]));
            EXPECT_EQ(e.lost, (reported[{f, e.equipment, BATTLE_LOSS_LOST}]));
            // Every item counted lost is gone (the moves after the battle wear out more).
            EXPECT_LE(e.lost, before[f][e.equipment] - after[e.equipment]);
            EXPECT_GT(e.engaged, 0u);
            ++kinds;
        }
    }
    int reported_kinds = 0;
    for (const auto& [key, count] : reported)
        reported_kinds += std::get<2>(key) == BATTLE_LOSS_ENGAGED && count > 0;
    EXPECT_EQ(kinds, reported_kinds);
    EXPECT_GE(kinds, 3);

    // Out-of-range losses add nothing.
    const BattleLossTally tally = battle_losses();
    for (const auto& [side, type, column] :
         {std::tuple{2, soft, 0}, {-1, soft, 0}, {0, EQUIPMENT_TYPE_COUNT, 0}, {0, -1, 0}, {0, soft, 2}})
        add_battle_loss(side, type, 5, column);
    EXPECT_EQ(battle_losses(), tally);
}

TEST_F(CombatReportTest, TheFullReportSizesItselfByTheLogAndLeadsToEitherForcesLosses)
{
    w.forces[0].flag = 3;
    w.forces[1].flag = 40;
    add_battle_loss(0, soft, 4, 0);
    add_battle_loss(1, soft, 6, 0);
    for (const int lines : {0, 5}) {
        clear_combat_messages();
        for (int i = 0; i < lines; ++i)
            add_combat_message(s(), "Line " + std::to_string(i));
        for (const int current : {0, 1}) {
            w.current_force = current;
            SCOPED_TRACE(std::to_string(lines) + " lines, force " + std::to_string(current));
            int height = 0;
            bool defender = false, attacker = false;
            play({[&] { height = s().display->dialog_rect[3]; },
                  [&] { click(full_button(lines, 0)); },  // the defender's losses
                  [&] { defender = shows_flag_of(1 - current); },
                  [&] { click(loss_button(3)); },         // back to the full report
                  [&] { click(full_button(lines, 1)); },  // the attacker's losses
                  [&] { attacker = shows_flag_of(current); }, [&] { click(loss_button(4)); }});
            show_full_combat_report(s(), "Location 6,5");
            EXPECT_EQ(height, lines * 9 + 72);
            EXPECT_TRUE(defender);
            EXPECT_TRUE(attacker);
            EXPECT_EQ(loop_state().dialog_open, 0);
        }
    }
}

TEST_F(CombatReportTest, TheLossReportScrollsItsKindsSwitchesForcesAndUnwindsOnExit)
{
    // 18 kinds for the first force: one row to scroll. None for the second.
    std::vector<int> types;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && types.size() < 18; ++t)
        if (is_equipment_type_valid(t) && !(equipment_types[t].flags & EQUIPMENT_FLAG_HEADER))
            types.push_back(t);
    for (int t : types)
        add_battle_loss(0, t, 3, 0);
    ASSERT_EQ(build_loss_list(0).size(), 18u);
    EXPECT_EQ(loss_list_max_top(18), 1);
    EXPECT_TRUE(build_loss_list(1).empty());

    add_combat_message(s(), "One line.");
    clear_status_lines(*s().display, 0);  // as the report leaves them
    const plat::Surface before = snapshot();
    w.current_force = 0;
    plat::Surface top, scrolled, again;
    plat::CursorId down_first{}, down_last{}, up_last{}, other_up{}, other_down{};
    play({[&] { click(full_button(1, 1)); },  // the attacker's losses: the first force
          [&] { top = snapshot(), hover(loss_button(1)); }, [&] { down_first = cursor(), hold(loss_button(1)); },
          [&] { scrolled = snapshot(), down_last = cursor(), hold(loss_button(1)); },
          [&] { again = snapshot(), hover(loss_button(0)); },
          [&] { up_last = cursor(), click(loss_button(2)); },  // the other force: nothing to scroll
          [&] { hover(loss_button(0)); }, [&] { other_up = cursor(), hover(loss_button(1)); },
          [&] { other_down = cursor(), click(loss_button(3)); },  // back to the full report
          [&] { click(full_button(1, 2)); }});                    // and out of everything
    show_full_combat_report(s(), "Location 6,5");
    EXPECT_EQ(down_first, plat::CursorId::finger);
    EXPECT_NE(scrolled.px, top.px);
    EXPECT_EQ(down_last, plat::CursorId::null_pointer);  // at the last row
    EXPECT_EQ(again.px, scrolled.px);
    EXPECT_EQ(up_last, plat::CursorId::finger);
    EXPECT_EQ(other_up, plat::CursorId::null_pointer);
    EXPECT_EQ(other_down, plat::CursorId::null_pointer);
    EXPECT_EQ(snapshot().px, before.px);
    EXPECT_EQ(loop_state().dialog_open, 0);
}

TEST_F(CombatReportTest, ReplacementsAreAvailableUnlessNoneAreOnHandAndNoneCome)
{
    const struct {
        int on_hand, rate;
        const char* text;
    } cases[] = {{0, 0, "No replacements are available."},
                 {1, 0, "Replacements are available."},
                 {0, 2, "Replacements are available."},
                 {-1, 0, "Replacements are available."}};
    for (const auto& c : cases) {
        w.replacements[1][soft].on_hand = c.on_hand;
        w.replacements[1][soft].rate = c.rate;
        EXPECT_EQ(get_replacement_text(w, 1, soft), c.text);
    }
    EXPECT_EQ(get_replacement_text(w, 2, soft), "No replacements are available.");
    EXPECT_EQ(get_replacement_text(w, 1, EQUIPMENT_TYPE_COUNT), "No replacements are available.");
}

}  // namespace
