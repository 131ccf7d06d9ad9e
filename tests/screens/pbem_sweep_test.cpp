// PBEM files with their session fields, flags and playback records damaged, opened through
// the window's password screens and played back: nothing crashes, a refused file leaves the
// game as it was, an accepted one holds the world invariants and its replay restores the map.
#include <cstring>
#include <random>

#include "pbem_fixture.h"
#include "screens/playback_screen.h"
#include "world/file_fixtures.h"
#include "world/invariants.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/world_hash.h"

namespace {

using namespace file_fixtures;

// A player who answers whatever the screens show: the right password, a new one typed twice,
// Yes to use it, the first button of any box, Play and then Esc on the playback screen.
class Player {
public:
    Player(PbemTest& t) : t_(t) {}
    void start()
    {
        seen_ = t_.drawn.size();
        idle_ = 0;
        t_.backend.queue().set_timer(TIMER, 10, [this](uint32_t) { tick(); });
    }
    void stop() { t_.backend.queue().kill_timer(TIMER); }

private:
    static constexpr uint32_t TIMER = 61;
    bool showed(const char* part) const
    {
        for (size_t i = seen_; i < t_.drawn.size(); ++i)
            if (t_.drawn[i].find(part) != std::string::npos)
                return true;
        return false;
    }
    void type(const std::string& text)
    {
        for (char c : text)
            t_.backend.queue().post(plat::msg::character, uint64_t(uint8_t(c)));
    }
    // Something new besides the stars of an entry being typed.
    bool fresh() const
    {
        for (size_t i = seen_; i < t_.drawn.size(); ++i)
            if (t_.drawn[i].find_first_not_of('*') != std::string::npos)
                return true;
        return false;
    }
    void tick()
    {
        const bool fresh = this->fresh();
        if (showed("Please enter your PBEM password"))
            type("Opp1pass\r");
        else if (showed("Please enter a PBEM new password") || showed("type the new password again"))
            type("Newpass1\r");
        else if (showed("Do you want to use"))
            type("2");
        else if (showed("events ready for playback"))
            t_.backend.queue().post(plat::msg::command, 40142);
        else if (showed("End of playback"))
            type("\x1b");
        else if (fresh || ++idle_ > 100)
            type(idle_ > 100 ? "\x1b" : "1");  // a box; a screen that stays quiet is left
        if (fresh || idle_ > 100)
            idle_ = 0;
        seen_ = t_.drawn.size();
    }
    PbemTest& t_;
    size_t seen_ = 0;
    int idle_ = 0;
};

bytes mutate_pbem(std::mt19937& rng, const bytes& file)
{
    std::vector<segment> items = split(file, true);
    const auto set_i32 = [&](bytes& b, size_t at) {
        const int32_t v = edge_value(rng);
        std::memcpy(b.data() + at, &v, 4);
    };
    switch (rng() % 4) {
    case 0: {  // the session's flags and counters: play mode, phase, is_pbem, password_chosen
        bytes session = explode_block(items[SESSION_ITEM]);
        static constexpr size_t fields[] = {4, 8, 12, 184, 188};
        for (int n = 1 + int(rng() % 2); n > 0; --n)
            set_i32(session, fields[rng() % std::size(fields)]);
        items[SESSION_ITEM] = implode_block(session);
        break;
    }
    case 1: {  // bytes of the password fields
        bytes session = explode_block(items[SESSION_ITEM]);
        for (int n = 1 + int(rng() % 3); n > 0; --n)
            session[148 + rng() % 34] = uint8_t(rng() % 3 == 0 ? 0 : rng());
        items[SESSION_ITEM] = implode_block(session);
        break;
    }
    case 2:  // the playback count
        set_i32(items[PLAYBACK_COUNT_ITEM].data, 0);
        break;
    default: {  // fields of playback entries near the start of the record
        bytes record = explode_block(items[PLAYBACK_RECORD_ITEM]);
        for (int n = 1 + int(rng() % 4); n > 0; --n) {
            const size_t entry = rng() % 40 * sizeof(playback_entry);
            const size_t field = rng() % sizeof(playback_entry);
            if (field >= 4 && field < 8)
                set_i32(record, entry + 4);  // the unit
            else if (field >= 16)
                set_i32(record, entry + 16);  // the other unit
            else
                record[entry + field] = uint8_t(rng());
        }
        items[PLAYBACK_RECORD_ITEM] = implode_block(record);
        break;
    }
    }
    return join(items);
}

using PbemSweepTest = PbemTest;

TEST_F(PbemSweepTest, DamagedPbemFilesAreRefusedCleanlyOrLoadAndReplaySafely)
{
    World& w = world();
    // The sender: force 0 moved (its record holds its opening positions and some moves),
    // both forces chose passwords.
    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[0], "Zq7!pass"));
    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[1], "Opp1pass"));
    w.session.password_chosen[0] = w.session.password_chosen[1] = 1;
    start_playback_turn(w);
    for (int u = 0, n = 0; u < UNITS_PER_FORCE && n < 10; ++u)
        if (is_unit_alive(w, u, 1)) {
            const unit_record& r = w.units[u];
            record_playback_event(w, PLAYBACK_MOVE, uint32_t(u), 15, r.x, r.y, 15, r.x, r.y + 1, 0, NO_UNIT);
            ++n;
        }
    ASSERT_EQ(write_scenario_file_to(w, saves("turn.PBL"), SCENARIO_KIND_PBEM), 1);
    const bytes good = read_all(saves("turn.PBL"));
    ASSERT_EQ(split(good, true).size(), 21u);

    // The game in memory before each file: an empty scenario at the start screen.
    {
        NotificationMute mute;
        reset_scenario(w);
    }
    auto before = make_world();
    Player player(*this);
    backend.set_idle_pump_limit(2'000'000);  // the player answers from a timer, not a script
    int accepted = 0, refused = 0;
    for (unsigned seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        const bytes mutant = mutate_pbem(rng, good);
        write_all(saves("mutant.PBL"), mutant);
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));
        const runtime_random_position generator = save_runtime_random();

        player.start();
        const int loaded = load_scenario_path(w, saves("mutant.PBL"), SCENARIO_KIND_PBEM);
        if (!loaded) {
            ++refused;
            ASSERT_EQ(std::memcmp(before.get(), &w, sizeof(World)), 0) << first_differing_saved_item(*before, w);
            ASSERT_TRUE(save_runtime_random() == generator);
        } else {
            ++accepted;
            ASSERT_EQ(describe_findings(check_world_invariants(w)), "");
            // The replay, whatever its record holds, gives the map back as the file had it.
            game_settings().program_mode = PROGRAM_MODE_GAME;
            std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));
            play_back_opponent_turn(s);
            ASSERT_EQ(std::memcmp(before->map_hexes, w.map_hexes, sizeof w.map_hexes), 0);
            ASSERT_EQ(std::memcmp(before->hex_stack_top, w.hex_stack_top, sizeof w.hex_stack_top), 0);
            ASSERT_EQ(w.current_force, before->current_force);
            NotificationMute mute;
            reset_scenario(w);
        }
        player.stop();
        drain();
    }
    const auto replayed = std::count_if(drawn.begin(), drawn.end(), [](const std::string& t) {
        return t.find("End of playback") != std::string::npos;
    });
    EXPECT_GT(accepted, 5);
    EXPECT_GT(refused, 5);
    EXPECT_GT(replayed, 5) << "records that still play were played to their end";
}

}  // namespace
