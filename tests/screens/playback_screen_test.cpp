// The playback screen: a synthetic record stepped event by event on the fake clock, the
// rewind, damaged records, and every way out restoring the world.
#include <cstring>
#include <vector>

#include "pbem_fixture.h"
#include "screens/playback_screen.h"
#include "shell/view_options.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/playback.h"

namespace {

// Drives the playback screen with hand-built records, two tests through the step functions and two
// through the whole blocking turn. The helpers append entries one at a time, so the order of calls
// is the record's layout: a header, start positions, a done entry, then the events. The first two
// tests check the record, open the screen, step a PlaybackState and close with what opening
// returned. The other two queue their input first, since play_back_opponent_turn runs until the
// screen is left, then compare the map with a copy taken beforehand.
class PlaybackScreenTest : public PbemTest {
protected:
    void SetUp() override
    {
        PbemTest::SetUp();
        World& w = world();
        loop_state().nodelay_switch = 1;  // no pauses in the animations: the clock is the test's
        // Ids below UNITS_PER_FORCE are force 0 and the rest force 1, so the scan runs past the
        // remaining units of force 0 until it meets a live one of the watcher's.
        for (int u = 0; u < MAX_UNITS && (movers.size() < 3 || own == NO_UNIT); ++u) {
            if (!is_unit_alive(w, u, 1))
                continue;
            if (u < UNITS_PER_FORCE && movers.size() < 3)
                movers.push_back(u);
            else if (u >= UNITS_PER_FORCE && own == NO_UNIT)
                own = u;
        }
        // The tests index movers[0] to movers[2] directly, so a scenario with fewer live units has
        // to stop here.
        ASSERT_EQ(movers.size(), 3u);
        ASSERT_NE(own, NO_UNIT);
    }

    void record(int type, int unit, int from_vis, int fx, int fy, int to_vis, int tx, int ty, int other = NO_UNIT)
    {
        record_playback_event(world(), type, uint32_t(unit), from_vis, fx, fy, to_vis, tx, ty, 0, uint32_t(other));
    }
    // Setting the count to zero makes the next entry overwrite the old record from index 0. The
    // entry type carries the moving force, PLAYBACK_HEADER + 0 or + 1, and 999 fills the
    // coordinates that have no hex.
    void header(int mover)
    {
        world().playback_count = 0;
        record(PLAYBACK_HEADER + mover, NO_UNIT, 0, 999, 999, 0, 999, 999);
    }
    void done() { record(PLAYBACK_START_DONE, NO_UNIT, 0, 999, 999, 0, 999, 999); }

    // Force 0 moved; force 1 watches (its bits: 2 seen, 8 in view).
    void synthetic_record()
    {
        // The entries land at fixed indexes that the damage rows rely on: header 0, start
        // positions 1 to 3, done 4, moves 5 to 7, attack 8, retreat 9. That is ten entries, five
        // of them events.
        header(0);
        for (int i = 0; i < 3; ++i)
            record(PLAYBACK_START_POSITION, movers[size_t(i)], 15, 5 + i, 5, 0, 999, 999);
        done();
        record(PLAYBACK_MOVE, movers[0], 10, 5, 5, 10, 5, 6);  // seen at both ends
        record(PLAYBACK_MOVE, movers[1], 2, 6, 5, 0, 6, 6);    // seen only where it left
        record(PLAYBACK_MOVE, movers[2], 0, 7, 5, 0, 7, 6);    // seen nowhere
        record(PLAYBACK_ATTACK, 0, 10, 8, 8, 0, 999, 999);
        record(PLAYBACK_RETREAT, own, 0, 9, 9, 0, 9, 10);  // the watcher's own unit
    }

    // The unit on top of the hex's stack, or NO_UNIT for an empty hex.
    int top(int x, int y) { return world().hex_stack_top[hex_index(x, y)]; }
    std::string name(int unit) { return std::string(std::string_view(get_unit_full_name(world(), unit))); }
    std::string forces(int force) { return std::string(std::string_view(format_forces_name(world(), force))); }
    void advance(uint32_t ms) { backend.virtual_clock().advance(ms); }

    std::vector<int> movers;
    int own = NO_UNIT;
};

TEST_F(PlaybackScreenTest, ASyntheticRecordStepByStep)
{
    World& w = world();
    synthetic_record();
    const playback_check check = check_playback_record(w);
    ASSERT_TRUE(check.playable);
    EXPECT_EQ(check.damaged, 0);
    PlaybackState st;
    drawn.clear();
    // The returned state must reach close_playback_screen, which takes the game back out of
    // playback mode.
    const PlaybackKept kept = open_playback_screen(s, st, check);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_PLAYBACK);
    EXPECT_EQ(s.current_menu, "VCR_MENU");
    EXPECT_EQ(w.current_force, 1);
    EXPECT_TRUE(drew_text_with("Playback of " + std::string(field_text(w.forces[0].name)) + " player turn"));
    EXPECT_TRUE(drew_text_with("5 events ready for playback. Playback record usage:0%"));
    EXPECT_EQ(backend.front().px, s.display->back_buffer.px) << "the window shows the screen";
    // The opening positions, and nothing else on the map.
    int stacks = 0;
    for (int16_t t : w.hex_stack_top)
        stacks += t != NO_UNIT;
    EXPECT_EQ(stacks, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(top(5 + i, 5), movers[size_t(i)]);
        EXPECT_EQ(get_hex_owner(w, 5 + i, 5), 0);
    }

    struct Step {
        std::string message;
        int x, y, stack;  // a hex and the stack top it has afterwards
        int delay;        // before the next event
    };
    // A move out of sight still moves the unit on the map; only its message hides the name. The
    // attack puts no unit on its target, so that hex stays empty, and the end message changes
    // nothing on the map.
    const Step steps[] = {
        {"1 - " + name(movers[0]) + " moves.", 5, 6, movers[0], 200},
        {"2 - Enemy unit moves.", 6, 6, movers[1], 200},
        {"3 - Enemy unit moves (not visible).", 7, 6, movers[2], 200},
        {"4 - " + forces(0) + " attack location " + std::string(std::string_view(get_location_text(w, 8, 8))) + ".", 8,
         8, NO_UNIT, 1000},
        {"5 - " + name(own) + " retreats.", 9, 10, own, 1000},
        {"6 - End of playback.", 9, 10, own, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        drawn.clear();
        // The single step shows the event at once and returns 1. With the flag cleared, the calls
        // below take the timed path and return 0 while the delay runs: for a move, at 0 ms and
        // again at 180 of 200 ms.
        st.single_step = true;
        ASSERT_EQ(play_next_playback_event(s, st), 1);
        st.single_step = false;
        EXPECT_TRUE(drew_text_with(step.message));
        EXPECT_EQ(top(step.x, step.y), step.stack);
        // Playing waits for the delay of the event just shown.
        if (step.delay > 0) {
            EXPECT_EQ(play_next_playback_event(s, st), 0);
            advance(uint32_t(step.delay) - 20);
            EXPECT_EQ(play_next_playback_event(s, st), 0);
            advance(20);
        }
    }
    EXPECT_EQ(top(5, 5), NO_UNIT) << "the first mover left its hex";
    EXPECT_EQ(get_hex_owner(w, 9, 10), 1);
    // Events start at index 5 and the end message takes a step of its own, so six steps leave the
    // position at 11 with a count of 10.
    EXPECT_EQ(st.position, w.playback_count + 1);
    close_playback_screen(s, kept, false);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
    EXPECT_EQ(s.current_menu, "GAME_MENU");
}

TEST_F(PlaybackScreenTest, RewindCountsTheEventsAndPlayAtTheEndRewindsFirst)
{
    World& w = world();
    header(1);
    // Start positions fill indexes 1 to 241 and the done entry takes 242, so the undo entries from
    // 243 to 299 make the 57 events expected below.
    while (w.playback_count < 242)
        record(PLAYBACK_START_POSITION, movers[0], 15, 5, 5, 0, 999, 999);
    done();
    while (w.playback_count < 300)
        record(PLAYBACK_UNDO, NO_UNIT, 0, 999, 999, 0, 999, 999);
    ASSERT_EQ(w.playback_count, 300);
    const playback_check check = check_playback_record(w);
    ASSERT_TRUE(check.playable);
    PlaybackState st;
    drawn.clear();
    const PlaybackKept kept = open_playback_screen(s, st, check);
    EXPECT_EQ(w.current_force, 0) << "force 2 moved: force 1 watches";
    EXPECT_TRUE(drew_text_with("57 events ready for playback. Playback record usage:1%"));
    // At the end, one step rewinds and shows the first event again.
    st.position = w.playback_count + 1;
    drawn.clear();
    press_playback_button(s, st, PlaybackButton::step);
    EXPECT_TRUE(drew_text_with("57 events ready for playback."));
    // An empty result means no further event is due by itself, as after a single step or a stop;
    // otherwise it holds the milliseconds to wait.
    EXPECT_EQ(run_playback_step(s, st), std::nullopt);
    EXPECT_TRUE(drew_text_with("1 - Your opponent used an \"undo\" at this point."));
    EXPECT_EQ(st.position, check.first_event + 1);
    EXPECT_FALSE(st.playing);
    // Play runs on by itself, an event every 500 ms.
    press_playback_button(s, st, PlaybackButton::play);
    const std::optional<uint32_t> wait = run_playback_step(s, st);
    ASSERT_TRUE(wait.has_value());
    EXPECT_GT(*wait, 400u);
    EXPECT_LE(*wait, 500u);
    press_playback_button(s, st, PlaybackButton::stop);
    EXPECT_EQ(run_playback_step(s, st), std::nullopt);
    close_playback_screen(s, kept, false);
}

TEST_F(PlaybackScreenTest, DamagedRecordsAreRefusedOrTheirDamagedEntriesSkipped)
{
    World& w = world();
    struct Row {
        const char* what;
        std::function<void(World&)> damage;
        bool playable;
        int damaged;
    };
    // Damage to one entry after the header leaves the record playable and is counted. A bad
    // header, a missing done entry or an impossible count refuses the whole record, with the
    // damaged count left at 0.
    const Row rows[] = {
        {"type 99", [](World& x) { x.playback_record[6].type = 99; }, true, 1},
        {"unit 5000", [](World& x) { x.playback_record[6].unit = 5000; }, true, 1},
        {"a start position off the map", [](World& x) { x.playback_record[1].from_x = 200; }, true, 1},
        {"a second header", [](World& x) { x.playback_record[7].type = PLAYBACK_HEADER; }, true, 1},
        {"no start-done", [](World& x) { x.playback_record[4].type = PLAYBACK_UNDO; }, false, 0},
        {"header type 5", [](World& x) { x.playback_record[0].type = 5; }, false, 0},
        {"count 25,000", [](World& x) { x.playback_count = 25000; }, false, 0},
        {"count 0", [](World& x) { x.playback_count = 0; }, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Rebuilding the record for each row also resets the count, so the damage of one row, such
        // as the count of 25,000, does not reach the next.
        synthetic_record();
        r.damage(w);
        const playback_check check = check_playback_record(w);
        EXPECT_EQ(check.playable, r.playable);
        EXPECT_EQ(check.damaged, r.damaged);
        // Copied after the damage, so the comparison is with the world exactly as the screen was
        // given it.
        auto before = make_world();
        std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));
        drawn.clear();
        // The box first; then, for a record that plays, play it to its end and leave.
        press(1);
        if (r.playable) {
            // The box is centred in the client area, so the button's origin follows from the
            // window size; the 12 pixels added below put the click inside the button.
            const plat::Point play = playback_button_origin({(s.display->client_size.w - PLAYBACK_BOX_WIDTH) / 2,
                                                             (s.display->client_size.h - PLAYBACK_BOX_HEIGHT) / 2},
                                                            PlaybackButton::play);
            backend.script().after(20).move(play.x + 12, play.y + 12).click(plat::MouseButton::left);
            // The undamaged events need 3 x 200 + 2 x 1000 = 2600 ms, so Escape after 8000 ms
            // comes well after the end message.
            backend.script().after(8000).key_down(plat::key::escape).key_up(plat::key::escape);
        }
        play_back_opponent_turn(s);
        // Unused input would mean that the screen closed early or that a refused record showed
        // more or fewer boxes than the one press answers.
        EXPECT_TRUE(backend.script_done());
        EXPECT_TRUE(drew_text_with(r.playable ? "damaged entries" : "is damaged and is"));
        if (r.playable) {
            EXPECT_TRUE(drew_text_with("End of playback."));
        }
        EXPECT_EQ(std::memcmp(w.map_hexes, before->map_hexes, sizeof w.map_hexes), 0);
        EXPECT_EQ(std::memcmp(w.hex_stack_top, before->hex_stack_top, sizeof w.hex_stack_top), 0);
        EXPECT_EQ(w.current_force, before->current_force);
        drain();
    }
}

}  // namespace

namespace {

TEST_F(PlaybackScreenTest, TheVcrMenuWorksAsTheButtons)
{
    World& w = world();
    synthetic_record();
    // The timers fire inside the screen's own loop. Each kills itself so that its command is
    // posted once, and the inner lambda copies id and command because the parameters are gone by
    // the time it runs.
    const auto post_at = [&](uint32_t id, uint32_t ms, uint32_t command) {
        backend.queue().set_timer(id, ms, [this, id, command](uint32_t) {
            backend.queue().kill_timer(id);
            backend.queue().post(plat::msg::command, command);
        });
    };
    post_at(81, 20, 40142);    // Play
    post_at(82, 8000, 40140);  // Rewind, after the end
    post_at(83, 8100, 40139);  // Exit
    drawn.clear();
    const std::vector<int16_t> stacks(w.hex_stack_top, w.hex_stack_top + MAP_CELLS);
    play_back_opponent_turn(s);
    EXPECT_TRUE(drew_text_with("6 - End of playback."));
    // The ready text is drawn once on opening and once more by Rewind, so a count of 2 shows that
    // the rewind command took effect.
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [](const std::string& t) { return t.find("5 events ready") != std::string::npos; }),
              2);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
    // Exit comes after a rewind here, with the playback's own positions on the map, and must still
    // bring back the stacks from before.
    EXPECT_TRUE(std::equal(stacks.begin(), stacks.end(), w.hex_stack_top));
    plat::Msg m;
    EXPECT_FALSE(backend.queue().peek(m, plat::msg::command, plat::msg::command, false))
        << "the screen took its commands itself";
}

}  // namespace
