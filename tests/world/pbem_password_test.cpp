#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file_fixtures.h"
#include "world/loader.h"
#include "world/pbem_password.h"
#include "world/scenario_file.h"
#include "world_fixture.h"

using namespace file_fixtures;

namespace {

void store_clear(pbem_password_field& field, const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

TEST(PbemPassword, ComparisonTableForClearTextAndDigests)
{
    const std::string sixteen = "0123456789abcdef";
    struct Row {
        std::string stored, answer;
        bool accepted;
    };
    const Row rows[] = {
        {"Abc", "Abc", true},
        {"Abc", "abc", false},
        {"Abc", "Abc ", false},
        {"Abc", "", false},
        {"Abc", "Ab", false},
        {sixteen, sixteen, true},
        {sixteen, sixteen + "x", false},  // never cut to 16: a longer answer is wrong
        {sixteen, sixteen.substr(0, 15), false},
    };
    for (const bool sealed : {false, true}) {
        std::string last_sealed;
        pbem_password_field field{};
        for (const Row& r : rows) {
            SCOPED_TRACE((sealed ? "digest of \"" : "clear \"") + r.stored + "\" against \"" + r.answer + "\"");
            if (!sealed) {
                store_clear(field, r.stored);
            } else if (r.stored != last_sealed) {
                ASSERT_TRUE(seal_pbem_password(field, r.stored));
                last_sealed = r.stored;
            }
            EXPECT_EQ(matches_pbem_password(field, r.answer), r.accepted);
        }
    }
    // An empty stored password (never sealed) matches only an empty answer.
    pbem_password_field empty{};
    EXPECT_TRUE(matches_pbem_password(empty, ""));
    EXPECT_FALSE(matches_pbem_password(empty, " "));
}

TEST(PbemPassword, UnterminatedClearTextIsReadWithinSixteenBytes)
{
    pbem_password_field field;
    std::memset(field, 'x', sizeof field);  // 17 bytes, no terminator
    EXPECT_TRUE(matches_pbem_password(field, std::string(16, 'x')));
    EXPECT_FALSE(matches_pbem_password(field, std::string(17, 'x')));
    EXPECT_EQ(terminate_pbem_password(field), 1);
    EXPECT_EQ(field[16], 0);
    EXPECT_EQ(terminate_pbem_password(field), 0);
    // A sealed field is binary: the repair leaves its last digest byte alone.
    ASSERT_TRUE(seal_pbem_password(field, "Abc"));
    field[16] = char(0xAB);
    pbem_password_field before;
    std::memcpy(before, field, sizeof field);
    EXPECT_EQ(terminate_pbem_password(field), 0);
    EXPECT_EQ(std::memcmp(before, field, sizeof field), 0);
}

TEST(PbemPassword, DigestLayoutSaltsAndRefusals)
{
    pbem_password_field a{}, b{};
    ASSERT_TRUE(seal_pbem_password(a, "Zq7!pass"));
    ASSERT_TRUE(seal_pbem_password(b, "Zq7!pass"));
    EXPECT_TRUE(is_pbem_password_sealed(a));
    EXPECT_EQ(uint8_t(a[0]), PBEM_DIGEST_MARKER);
    // Each seal draws a new salt, so equal passwords give different fields.
    EXPECT_NE(std::memcmp(a + 1, b + 1, PBEM_SALT_BYTES), 0);
    EXPECT_NE(std::memcmp(a + 1 + PBEM_SALT_BYTES, b + 1 + PBEM_SALT_BYTES, PBEM_DIGEST_BYTES), 0);
    EXPECT_EQ(std::string(a, sizeof a).find("Zq7"), std::string::npos);
    EXPECT_TRUE(matches_pbem_password(b, "Zq7!pass"));
    // Too long: refused, the field as it was.
    pbem_password_field before;
    std::memcpy(before, a, sizeof a);
    EXPECT_FALSE(seal_pbem_password(a, std::string(17, 'q')));
    EXPECT_EQ(std::memcmp(before, a, sizeof a), 0);
    // A damaged digest byte turns the right answer away.
    a[16] = char(a[16] ^ 1);
    EXPECT_FALSE(matches_pbem_password(a, "Zq7!pass"));
}

TEST(PbemPassword, SealingTheBlockLeavesNoClearTextBehind)
{
    session_block s{};
    store_clear(s.pbem_password[0], "Old1pass");
    // An empty field that still holds an older password's tail after its terminator.
    store_clear(s.pbem_password[1], std::string("\0tail-of-old", 12));
    ASSERT_TRUE(seal_session_passwords(s));
    EXPECT_TRUE(is_pbem_password_sealed(s.pbem_password[0]));
    EXPECT_TRUE(matches_pbem_password(s.pbem_password[0], "Old1pass"));
    const pbem_password_field zero{};
    EXPECT_EQ(std::memcmp(s.pbem_password[1], zero, sizeof zero), 0);
    // Sealing again keeps the digest (no new salt for a sealed field).
    session_block again = s;
    ASSERT_TRUE(seal_session_passwords(again));
    EXPECT_EQ(std::memcmp(&again, &s, sizeof s), 0);
}

class PbemFileTest : public GameFolderTest {};

// A chosen password and an older file's clear text: neither is in any byte of the
// saved or PBEM file, raw or expanded; an older file's clear text loads and is
// written back as a digest.
TEST_F(PbemFileTest, NoPasswordInClearInAnyBlockAndOlderFilesAreSealedOnSave)
{
    fill_valid_world(w, 11);
    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[0], "Zq7!pass"));
    w.session.password_chosen[0] = 1;
    store_clear(w.session.pbem_password[1], "Old1pass");
    w.session.play_mode = PLAY_MODE_PBEM;
    for (const int kind : {int(SCENARIO_KIND_PBEM), int(SCENARIO_KIND_SAVED_GAME)}) {
        SCOPED_TRACE(kind);
        const std::string file = path(kind == SCENARIO_KIND_PBEM ? "turn.PBL" : "turn.SAL");
        ASSERT_EQ(write_scenario_file_to(w, file, kind), 1);
        const bytes file_bytes = read_all(file);
        const std::vector<segment> items = split(file_bytes, true);
        ASSERT_EQ(items.size(), 21u);
        EXPECT_FALSE(holds_text(file_bytes, "Zq7!pass"));
        EXPECT_FALSE(holds_text(file_bytes, "Old1pass"));
        for (size_t i = 0; i < items.size(); ++i) {
            const bytes expanded = items[i].block ? explode_block(items[i]) : items[i].data;
            EXPECT_FALSE(holds_text(expanded, "Zq7!pass")) << "item " << i;
            EXPECT_FALSE(holds_text(expanded, "Old1pass")) << "item " << i;
        }
        const bytes session = explode_block(items[SESSION_ITEM]);
        ASSERT_EQ(session.size(), sizeof(session_block));
        for (int f = 0; f < FORCE_COUNT; ++f)
            EXPECT_EQ(session[148 + 17 * f], PBEM_DIGEST_MARKER) << "force " << f;
    }

    // An older file: its session block holds both passwords in clear text.
    std::vector<segment> items = split(read_all(path("turn.PBL")), true);
    session_block old = w.session;
    store_clear(old.pbem_password[0], "Zq7!pass");
    store_clear(old.pbem_password[1], "Old1pass");
    old.is_pbem = 1;
    const auto* raw = reinterpret_cast<const uint8_t*>(&old);
    items[SESSION_ITEM] = implode_block({raw, raw + sizeof old});
    write_all(path("old.PBL"), join(items));

    auto live_ptr = make_world();
    World& live = *live_ptr;
    svc.pbem_passwords_answer = 1;
    ASSERT_EQ(load_scenario_path(live, path("old.PBL"), SCENARIO_KIND_PBEM), 1);
    EXPECT_FALSE(is_pbem_password_sealed(live.session.pbem_password[0]));
    EXPECT_TRUE(matches_pbem_password(live.session.pbem_password[0], "Zq7!pass"));
    EXPECT_TRUE(matches_pbem_password(live.session.pbem_password[1], "Old1pass"));
    ASSERT_EQ(write_scenario_file_to(live, path("again.PBL"), SCENARIO_KIND_PBEM), 1);
    const bytes session = explode_block(split(read_all(path("again.PBL")), true)[SESSION_ITEM]);
    EXPECT_FALSE(holds_text(session, "Zq7!pass"));
    EXPECT_FALSE(holds_text(session, "Old1pass"));
    session_block back;
    ASSERT_EQ(session.size(), sizeof back);
    std::memcpy(&back, session.data(), sizeof back);
    EXPECT_TRUE(matches_pbem_password(back.pbem_password[0], "Zq7!pass"));
    EXPECT_TRUE(matches_pbem_password(back.pbem_password[1], "Old1pass"));
}

}  // namespace
