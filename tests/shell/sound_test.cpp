/*
 * Drives the sound manager against a virtual audio output and a message queue that run on one
 * virtual clock, so tracks end and timers fire only when a test advances the time. The fixture
 * writes small wave files into a temporary folder, builds a manager over its own settings, and
 * plays the part of the window by turning the "next track" message into a call for another track.
 * A test sets its files and settings first, then builds the manager, then initialises it, and only
 * then plays. Results are read from the channels, the mixer's buffer count, the timer interval and
 * the recorded track path. The last two tests check name lookup without the fixture and show that
 * random picks leave the game's own generator where it was.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/audio.h"
#include "platform/queue.h"
#include "platform/wave_samples.h"
#include "shell/sound.h"
#include "world/helpers.h"

namespace {

using namespace plat::testing;

// The order of the members matters: the queue takes its clock from the output, so the output comes
// first. The manager comes last, so it is destroyed before the settings, the queue and the output
// it works with.
struct SoundTest : ::testing::Test {
    TempDir dir;
    plat::VirtualAudioOutput out;
    plat::MessageQueue window{out.virtual_clock()};
    SoundSettings settings;
    std::mt19937 engine{7};
    std::unique_ptr<SoundManager> sound;

    SoundTest()
    {
        settings.music_directory = dir.path() + "/";
        // Backslashes are used here on purpose of the path form: the folder made below is plain
        // "sound", so effects are found only if the manager's file lookup accepts this spelling.
        settings.effects_directory = dir.path() + "\\sound\\";
        std::filesystem::create_directories(dir / "sound");
    }

    // Builds a manager that shares the fixture's settings: tests change the mode later without a
    // new call, and read back what init_sound writes into it. The default mode 4 starts no track,
    // which keeps background music out of the effect tests. A repeated call builds the new manager
    // before the old one is destroyed, and the random engine carries on from where it was.
    void make(int mode = 4)
    {
        settings.background_sound_mode = mode;
        sound = std::make_unique<SoundManager>(
            settings, &out, [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); });
    }

    // A sound of `ms` milliseconds, 22,050 Hz 16-bit mono.
    void effect(const std::string& name, uint32_t ms = 200)
    {
        // 22,050 samples of two bytes make 44,100 bytes a second, so the default 200 ms gives
        // 8,820 bytes. Tests recognise a sound by this size.
        write_wave(dir / ("sound/" + name + ".wav"), pcm(22050, 1, 16), pattern(size_t(44100) * ms / 1000));
    }
    void track(const std::string& name, uint32_t ms = 300)
    {
        write_wave(dir / (name + ".wav"), pcm(22050, 1, 16), pattern(size_t(44100) * ms / 1000));
    }
    void all_tracks()
    {
        // At 50 ms a track, the timer interval the tests expect is 2,050 ms.
        for (int i = 0; i < background_track_count; ++i)
            track(std::string(background_track_name(i)), 50);
    }

    // Runs what the queue has now: timer 1's procedure and the window's WM_USER+2.
    void run_messages()
    {
        plat::Msg m;
        // Takes messages out until the queue is empty. Time stands still meanwhile, so a timer set
        // again by a handler does not fire within the same call.
        while (window.peek(m, 0, 0, true)) {
            // An empty name asks the manager to pick a track itself, by the current mode. The
            // manager does not start the next track from its timer alone; without this step the
            // music would stop after the first one.
            if (m.id == next_background_message)
                sound->play_background("", &window);
            else
                window.dispatch(m);
        }
    }
};

TEST_F(SoundTest, EffectsGoRoundTheChannelsStartingAfterTheLastOne)
{
    effect("click");
    make();
    sound->init_sound(&window);
    std::vector<int> used;
    // Six plays are one more than the five channels, so the last one has to come back to a channel
    // already in use.
    for (int i = 0; i < 6; ++i) {
        sound->play_sound("click", 0);
        used.push_back(sound->last_effect_channel());
        ASSERT_TRUE(sound->effect_stream(used.back()));
        EXPECT_TRUE(sound->effect_stream(used.back())->is_stream_playing());
    }
    EXPECT_EQ(used, (std::vector<int>{1, 2, 3, 4, 0, 1}));
    // The sixth sound took over channel 1 and the buffer there was released; a leak would show as
    // 6.
    EXPECT_EQ(out.mixer().buffer_count(), 5u);

    sound->play_sound("missing", 0);  // a missing file changes nothing
    EXPECT_EQ(sound->last_effect_channel(), 1);
    // Channel 2 is the next in turn, so it is the one the missing sound would have taken. Its old
    // sound must not be stopped before the new file is known to exist.
    EXPECT_TRUE(sound->effect_stream(2)->is_stream_playing());
    sound->play_sound_on_channel("click", 7);  // nor does a channel that is not there
    EXPECT_EQ(sound->last_effect_channel(), 1);
}

TEST_F(SoundTest, WithOneChannelEachEffectReplacesThePreviousOne)
{
    effect("click");
    effect("fire1");
    // The count has to be in the settings before the manager is built and initialised.
    settings.effect_channel_count = 1;
    make();
    sound->init_sound(&window);
    sound->play_sound("click", 0);
    const sound_stream* first = sound->effect_stream(0);
    // The pointer is good only up to the next play, which replaces the stream on this channel.
    ASSERT_TRUE(first);
    sound->play_sound("fire1", 0);
    EXPECT_EQ(sound->last_effect_channel(), 0);
    ASSERT_TRUE(sound->effect_stream(0));
    EXPECT_EQ(sound->effect_stream(0)->reader()->data_size(), 44100u * 200 / 1000);
    // One buffer after two plays shows that the first sound was released, not merely silenced.
    EXPECT_EQ(out.mixer().buffer_count(), 1u);
}

TEST_F(SoundTest, EffectsSwitchedOffPlayNothingWithOrWithoutDevices)
{
    effect("click");
    settings.sound_effects_switch = 4;
    make();
    sound->init_sound(&window);
    sound->play_sound("click", 0);
    sound->play_sound_on_channel("click", 2);
    EXPECT_EQ(out.mixer().buffer_count(), 0u);

    // Without rich content init_sound sets the mode to 5 and effects would go to the simple
    // player. The effects switch is still 4 from above, so that path has to stay silent too.
    settings.rich_content_enabled = 0;
    make();
    sound->init_sound(&window);
    EXPECT_EQ(settings.background_sound_mode, 5);
    sound->play_sound("click", 0);
    EXPECT_FALSE(out.is_simple_sound_playing());
}

TEST_F(SoundTest, RandomTracksComeFromTheRangeOfTheMode)
{
    make(1);
    std::set<std::string> seen;
    sound->init_sound(&window);
    // No track files exist in this test: the path is recorded even when the file cannot be opened,
    // and that is all the test needs. With six tracks in the range, 200 draws are ample to meet
    // each of them.
    for (int i = 0; i < 200; ++i) {
        sound->play_background("", &window);
        seen.insert(sound->background_path());
    }
    for (const std::string& p : seen)
        EXPECT_NE(p.find("rumble"), std::string::npos) << p;
    EXPECT_EQ(seen.size(), 6u);

    // The manager reads the mode at each pick, so changing the setting is enough. The range is now
    // 24 tracks, hence more draws.
    settings.background_sound_mode = 2;
    seen.clear();
    for (int i = 0; i < 400; ++i) {
        sound->play_background("", &window);
        seen.insert(sound->background_path());
    }
    EXPECT_EQ(seen.size(), 24u);

    settings.background_sound_mode = 3;  // no range of tracks: nothing is picked
    const std::string before = sound->background_path();
    sound->play_background("", &window);
    EXPECT_EQ(sound->background_path(), before);
}

TEST_F(SoundTest, StartUpPlaysTheFirstTrackOfModes0And1Only)
{
    all_tracks();
    struct Case {
        int mode;
        const char* first;
    };
    // An empty name marks a mode in which nothing may start, although all the track files are
    // there.
    for (const Case c : {Case{0, "music0.wav"}, Case{1, "rumble0.wav"}, Case{2, ""}, Case{4, ""}}) {
        SCOPED_TRACE(c.mode);
        make(c.mode);
        sound->init_sound(&window);
        if (*c.first) {
            ASSERT_TRUE(sound->background_stream());
            EXPECT_TRUE(sound->background_stream()->is_stream_playing());
            EXPECT_EQ(sound->background_path(), dir.path() + "/" + c.first);
            // The timer covers the 50 ms of the track plus a pause of 2,000 ms.
            EXPECT_EQ(window.timer_interval(background_timer_id), 50u + 2000);
        } else {
            EXPECT_FALSE(sound->background_stream());
            EXPECT_FALSE(window.has_timer(background_timer_id));
        }
        // The queue and the output serve every pass of the loop, so a timer or buffer left behind
        // here would spoil the checks of the next mode.
        sound->shutdown_sound(&window);
        EXPECT_FALSE(window.has_timer(background_timer_id));
        EXPECT_EQ(out.mixer().buffer_count(), 0u);
    }
}

TEST_F(SoundTest, TracksFollowEachOtherAndATrackThatCannotPlayWaitsTwoSeconds)
{
    all_tracks();
    make(0);
    sound->init_sound(&window);
    // Timer 1 fires after the track and the pause; the window asks for the next one.
    out.advance_ms(2049);
    // The timer is due at 2,050 ms, so at 2,049 there is no message yet and the stream is still
    // the first one, already silent.
    run_messages();
    ASSERT_TRUE(sound->background_stream());
    EXPECT_FALSE(sound->background_stream()->is_stream_playing());  // ended after 50 ms
    // This brings the clock to 2,051 ms, just past the due time, and the next track starts while
    // the messages are run.
    out.advance_ms(2);
    run_messages();
    ASSERT_TRUE(sound->background_stream());
    EXPECT_TRUE(sound->background_stream()->is_stream_playing());
    EXPECT_NE(sound->background_path().find("music"), std::string::npos);
    EXPECT_EQ(window.timer_interval(background_timer_id), 2050u);

    // Four bytes are enough for the file to exist but not to be a wave file. With no playing time
    // to add, only the pause of 2,000 ms is left for the timer.
    write_bytes(dir / "music5.wav", {'R', 'I', 'F', 'F'});
    sound->play_background("music5", &window);
    EXPECT_EQ(window.timer_interval(background_timer_id), 2000u);
}

TEST_F(SoundTest, AMissingTrackOnTheTimersPathStillLeadsToANextTrack)
{
    track("music0");
    track("music9");
    make(0);
    sound->init_sound(&window);
    // Only music0 and music9 exist, so most picks fail. Each failed pick has to set the timer
    // again, or the chain would break and music9 would never come up; the bound of 200 keeps a
    // broken chain from looping for ever.
    for (int i = 0; i < 200 && sound->background_path().find("music9") == std::string::npos; ++i) {
        // Longer than the longest wait, 300 ms of track plus 2,000 ms of pause, so the timer fires
        // in every pass.
        out.advance_ms(2400);
        run_messages();
        ASSERT_TRUE(window.has_timer(background_timer_id)) << sound->background_path();
    }
    EXPECT_NE(sound->background_path().find("music9"), std::string::npos);
    // The track began inside run_messages, after the clock had moved, so none of its 300 ms has
    // passed.
    EXPECT_TRUE(sound->background_stream()->is_stream_playing());

    // A named track that is missing leaves the current one and its timer alone.
    const auto interval = window.timer_interval(background_timer_id);
    sound->play_background("music3", &window);
    // The path holds the last track asked for, which here is not the one being heard: music9 plays
    // on.
    EXPECT_NE(sound->background_path().find("music3"), std::string::npos);
    EXPECT_EQ(window.timer_interval(background_timer_id), interval);
    EXPECT_TRUE(sound->background_stream()->is_stream_playing());

    sound->stop_background(&window);
    EXPECT_FALSE(sound->background_stream());
    EXPECT_FALSE(window.has_timer(background_timer_id));
}

TEST_F(SoundTest, WithoutDevicesEffectsUseTheSimplePlayerUnlessNoSound)
{
    effect("click", 500);
    effect("fire1", 100);
    all_tracks();
    struct Case {
        const char* what;
        int rich;
        int nosound;
        bool device;
        bool plays;
    };
    const Case cases[] = {
        {"rich content off", 0, 0, true, true},
        {"nosound", 1, 1, true, false},
        {"no device", 1, 0, false, false},  // the simple player has no device either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.rich_content_enabled = c.rich;
        settings.nosound_switch = c.nosound;
        out.set_device_available(c.device);
        // The output outlives each case, so a sound from the case before would otherwise count as
        // played in this one.
        out.stop_simple_sound();
        // The mode has to be put back to 0 each time, because init_sound left it at 5 in the case
        // before.
        make(0);
        sound->init_sound(&window);
        EXPECT_EQ(settings.background_sound_mode, 5);
        EXPECT_FALSE(sound->background_stream());
        sound->play_background("", &window);
        EXPECT_FALSE(sound->background_stream());
        sound->play_sound("click", 0);
        EXPECT_EQ(out.is_simple_sound_playing(), c.plays);
        // The simple player also takes a mixer buffer while it sounds, so 1 means it played and 0
        // that nothing did.
        EXPECT_EQ(out.mixer().buffer_count(), c.plays ? 1u : 0u);
    }
    // no_stop: a second sound is dropped while the first plays.
    settings.rich_content_enabled = 0;
    settings.nosound_switch = 0;
    out.set_device_available(true);
    make(0);
    sound->init_sound(&window);
    sound->play_sound("click", 0);
    sound->play_sound("fire1", 1);
    // 500 ms make 22,050 bytes, so this is still click; fire1 would be 4,410.
    EXPECT_EQ(out.simple_sound()->size(), 44100u * 500 / 1000);
    sound->play_sound("fire1", 0);
    // With 0 as the second argument the running sound is cut off and replaced, though click has
    // not ended.
    EXPECT_EQ(out.simple_sound()->size(), 44100u * 100 / 1000);
}

TEST_F(SoundTest, SoundNamesByIdWithVariantsAndIdsOutsideTheTable)
{
    make();
    EXPECT_EQ(sound->get_sound_name(2), "troops_truck");
    EXPECT_EQ(sound->get_sound_name(26), "troops_truck");
    EXPECT_EQ(sound->get_sound_name(-1), "troops_truck");
    EXPECT_EQ(sound->get_sound_name(22), "click");
    EXPECT_EQ(sound->get_sound_name(25), "errorbuzz");
    EXPECT_EQ(sound->get_sound_name(1000), "errorbuzz");
    // The lowest int is written as a difference because 2147483648 does not fit in an int as a
    // literal.
    EXPECT_EQ(sound->get_sound_name(-2147483647 - 1), "errorbuzz");
    EXPECT_EQ(sound->get_sound_name(8), "multifire hvy");
    std::set<std::string> explosions, feet;
    // Ids 9 and 0 have four and two variants, so 200 draws of each are ample to see them all.
    for (int i = 0; i < 200; ++i) {
        explosions.insert(sound->get_sound_name(9));
        feet.insert(sound->get_sound_name(0));
    }
    EXPECT_EQ(explosions, (std::set<std::string>{"explosion1", "explosion2", "explosion3", "explosion4"}));
    EXPECT_EQ(feet, (std::set<std::string>{"foot1", "foot2"}));
    // Every id names a file of the effect list.
    const auto files = sound_effect_files();
    for (int id = 0; id < sound_effect_count; ++id) {
        for (std::string_view v : sound_effect_variants(id))
            EXPECT_NE(std::find(files.begin(), files.end(), v), files.end()) << id;
    }
}

TEST(SoundNames, OnlyVariantChoicesDraw)
{
    int draws = 0;
    const cosmetic_pick pick = [&](int lo, int hi) {
        ++draws;
        // The result is hi + 5, beyond the range asked for; the product with zero merely uses the
        // parameter.
        return hi + lo * 0 + 5;  // out of range: clamped
    };
    std::string name = "x";
    // Ids 26 and -1 leave the caller's string as it was, so the caller must set a name beforehand
    // if it wants a default.
    get_sound_name(26, name, pick);
    get_sound_name(-1, name, pick);
    EXPECT_EQ(name, "x");
    // An id with a single name does not call the pick at all, which the count of zero draws below
    // confirms.
    get_sound_name(7, name, pick);
    EXPECT_EQ(name, "navalmv5");
    EXPECT_EQ(draws, 0);
    get_sound_name(9, name, pick);
    // The pick is clamped to the last variant, so the out-of-range answer gives explosion4 instead
    // of reading past the list.
    EXPECT_EQ(name, "explosion4");
    get_sound_name(3, name, pick);
    EXPECT_EQ(name, "truck2");
    EXPECT_EQ(draws, 2);
}

// Names and tracks picked at random never move the game's generator.
TEST(SoundNames, TheDefaultPickIsTheCosmeticGeneratorNotTheGames)
{
    TempDir dir;
    for (int i = 0; i < background_track_count; ++i)
        write_wave(dir / (std::string(background_track_name(i)) + ".wav"), pcm(22050, 1, 16), pattern(2000));
    seed_runtime_random(5);
    // The saved position is compared at the very end, so a single draw from the game's generator
    // anywhere in between would show.
    const runtime_random_position before = save_runtime_random();
    std::set<std::string> names;
    std::string name;
    for (int i = 0; i < 100; ++i) {
        get_sound_name(9, name);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 4u);
    plat::VirtualAudioOutput out;
    plat::MessageQueue window{out.virtual_clock()};
    SoundSettings settings;
    settings.music_directory = dir.path() + "/";
    settings.background_sound_mode = 2;
    // A null pick makes the manager fall back on the default generator, the case under test here.
    SoundManager sound(settings, &out, nullptr);
    sound.init_sound(&window);
    std::set<std::string> tracks;
    for (int i = 0; i < 100; ++i) {
        sound.play_background("", &window);
        tracks.insert(sound.background_path());
        names.insert(sound.get_sound_name(0));
    }
    // A loose bound, well under the 24 tracks of mode 2, since this test does not seed the
    // generator behind the picks.
    EXPECT_GT(tracks.size(), 10u);
    // The four explosion names gathered above and the two foot names make six.
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(save_runtime_random(), before);
}

}  // namespace
