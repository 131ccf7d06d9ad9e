/*
 * Builds small pictures with known pixels, runs the bitmap loaders and blits on them, and compares
 * the outcome as rows of letters. Pictures go in through picture() and come back through rows_of()
 * with the same legend, so an expected image can be read straight from the test. File tests write
 * into the fixture's folder first and then load by bare name; some also read the log that loading
 * leaves behind. The last test drives the out-of-resources exit through replaceable hooks, where
 * an exception stands in for the end of the process.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shell/bitmaps.h"
#include "shell/interface_bitmaps.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

// White is also the key colour when pair_of() splits a picture into bitmap and mask, so '.' means
// see-through in those sheets and plain white in a loaded file.
const std::map<char, uint32_t> legend = {{'.', 0xFFFFFF}, {'K', 0x000000}, {'R', 0xC02010},
                                         {'G', 0x20C040}, {'B', 0x1030D0}, {'Y', 0xE0E020}};

using BitmapFiles = ToolkitFixture;

// Odd widths give padded rows at every depth.
TEST_F(BitmapFiles, DecodesEveryDepthWithRowPadding)
{
    // BMP rows are padded to a multiple of 4 bytes. Five pixels take 1 byte at 1 bit and 3 bytes
    // at 4 bits, both padded to 4; seven pixels take 7 bytes at 8 bits, padded to 8, and 21 bytes
    // at 24 bits, padded to 24.
    const plat::Surface two = picture({"K.K.K", ".K.K.", "KK..."}, legend);
    const plat::Surface four = picture({"RGB.K", "YRGBK", ".....", "KKRRG"}, legend);
    const plat::Surface many = picture({"RGBYK..", ".RGBYKR", "GGGBBBY"}, legend);
    const std::vector<plat::Rgb> two_table = {{0, 0, 0}, {255, 255, 255}};
    std::vector<plat::Rgb> table;
    // The legend gives six entries, which fit the 16 that a 4-bit index can reach.
    for (const auto& [c, v] : legend)
        table.push_back({uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    struct Case {
        const char* name;
        const plat::Surface* s;
        int bpp;
        const std::vector<plat::Rgb>* table;
    };
    // True colour stores the channels in the pixels themselves, so the 24-bit case passes no
    // table.
    for (const Case& c : {Case{"one", &two, 1, &two_table}, Case{"four", &four, 4, &table},
                          Case{"eight", &many, 8, &table}, Case{"rgb", &many, 24, nullptr}}) {
        write_bytes(folder.path + c.name + ".bmp", plat::encode_bmp(*c.s, c.bpp, c.table));
        Bitmap b = load_bitmap(d(), c.name);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(rows_of(*b, legend), rows_of(*c.s, legend)) << c.name;
    }
    EXPECT_EQ(bitmap_file_exists(d(), "four"), 1);
    EXPECT_EQ(bitmap_file_exists(d(), "five"), 0);
}

TEST_F(BitmapFiles, PaletteFromUsedColoursAndKeptByTrueColour)
{
    std::vector<plat::Rgb> table;
    // The table has 16 entries and the picture uses just the first, (10, 20, 30), which is
    // 0x0A141E. Entry 15 is (25, 35, 45), the last one the palette can take from the file.
    for (int i = 0; i < 16; ++i)
        table.push_back({uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)});
    plat::Surface s(3, 2, 0x0A141E);
    write_bytes(folder.path + "sixteen.bmp", plat::encode_bmp(s, 8, &table));
    write_picture(folder.path + "rgb.bmp", s);

    ASSERT_TRUE(load_bitmap(d(), "sixteen"));
    ASSERT_TRUE(d().screen_palette);
    const LogicalPalette& p = *d().screen_palette;
    EXPECT_EQ(p.version, 0x300);
    ASSERT_EQ(p.entries.size(), 256u);
    EXPECT_EQ(p.entries[15], (PaletteEntry{25, 35, 45, 0}));
    // The palette is padded to 256 entries; those past the file's 16 keep their default value.
    for (size_t i = 16; i < 256; ++i)
        EXPECT_EQ(p.entries[i], PaletteEntry{}) << i;

    // A 24-bit file brings no colour table, so the palette from the previous load must still be in
    // place.
    ASSERT_TRUE(load_bitmap(d(), "rgb"));
    ASSERT_TRUE(d().screen_palette);
    EXPECT_EQ(d().screen_palette->entries.size(), 256u);
    EXPECT_EQ(d().screen_palette->entries[15], (PaletteEntry{25, 35, 45, 0}));
}

// Overwrites four bytes at the given offset, lowest byte first as BMP headers store numbers: 124
// becomes 7C 00 00 00. The buffer must already reach at + 4, because nothing here grows it.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST_F(BitmapFiles, LargeHeaderWithGapAndLyingFilesRefused)
{
    const plat::Surface s = picture({"RGB", "YKB"}, legend);
    const std::vector<uint8_t> plain = plat::encode_bmp(s, 24);
    // A 124-byte header, then 10 bytes of gap before the pixels.
    std::vector<uint8_t> big(plain.begin(), plain.begin() + 54);
    big.resize(14 + 124 + 10, 0);
    big.insert(big.end(), plain.begin() + 54, plain.end());
    // Offset 14 holds the info header's size, offset 10 the start of the pixels (148 here) and
    // offset 2 the file size. A loader that assumed pixels at byte 54 would read the zeros of the
    // enlarged header instead.
    put32(big, 14, 124);
    put32(big, 10, 14 + 124 + 10);
    put32(big, 2, uint32_t(big.size()));
    write_bytes(folder.path + "big.bmp", big);
    Bitmap b = load_bitmap(d(), "big");
    ASSERT_TRUE(b);
    EXPECT_EQ(rows_of(*b, legend), rows_of(s, legend));

    // Top-down rows.
    std::vector<uint8_t> top = plain;
    // Offset 22 is the height, and a negative one means the first stored row is the top one. The
    // pixel bytes are unchanged and still begin with the bottom row YKB, so the picture comes out
    // upside down.
    put32(top, 22, uint32_t(-2));
    write_bytes(folder.path + "top.bmp", top);
    Bitmap t = load_bitmap(d(), "top");
    ASSERT_TRUE(t);
    EXPECT_EQ(rows_of(*t, legend), (std::vector<std::string>{"YKB", "RGB"}));

    std::vector<plat::Rgb> table(4);
    std::vector<uint8_t> used = plat::encode_bmp(plat::Surface(3, 3, 0), 8, &table);
    // Offset 46 is the count of colours used. An 8-bit index can reach 256 entries at most, and
    // the file is far too short for a table of 100000.
    put32(used, 46, 100000);
    write_bytes(folder.path + "used.bmp", used);
    // Each 24-bit row holds 9 colour bytes and 3 of padding. Cutting 5 bytes therefore removes
    // real pixel data, not padding alone.
    std::vector<uint8_t> cut(plain.begin(), plain.end() - 5);
    write_bytes(folder.path + "cut.bmp", cut);
    std::vector<uint8_t> sixteen = plain;
    // Offset 28 is the bit depth; 16 is a depth the loader turns down.
    sixteen[28] = 16;
    write_bytes(folder.path + "sixteen.bmp", sixteen);
    for (const char* name : {"used", "cut", "sixteen", "missing"}) {
        log.clear();
        EXPECT_FALSE(load_bitmap(d(), name)) << name;
        ASSERT_FALSE(log.empty()) << name;
        // Refused and missing files both end with the "(0)" line. A file that exists but is
        // refused also logs a reason first; rfind() with position 0 tests for that prefix.
        EXPECT_EQ(log.back(), "Bitmap loaded:" + folder.path + name + ".bmp (0).");
        if (std::string(name) != "missing") {
            EXPECT_EQ(log.front().rfind("Bitmap refused:", 0), 0u) << log.front();
        }
    }
}

TEST_F(BitmapFiles, LongPathsAreNotCut)
{
    // Far beyond the 132 characters a fixed path buffer would hold.
    const std::string dir = folder.path + std::string(200, 'D') + "/";
    std::filesystem::create_directories(dir);
    const std::string title(200, 'T');
    write_picture(dir + title + ".bmp", plat::Surface(2, 2, 0x123456));
    d().graphics_directory = dir;
    Bitmap b = load_bitmap(d(), title);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->at(1, 1), 0x123456u);
}

using Blits = ToolkitFixture;

TEST_F(Blits, MaskedWithAndWithoutOutline)
{
    const CompositeBitmap shape = pair_of(picture({".......",  // the 2 x 2 block and one isolated pixel
                                                   ".RR....", ".RR....", ".......", ".......", ".....G.", "......."},
                                                  legend));
    plat::Surface plain(9, 9, 0xFFFFFF);
    // The sheet lands one pixel in from the corner, so the block's pixel (1, 1) appears at (2, 2)
    // and the green pixel (5, 5) at (6, 6).
    blit_masked(plain, 1, 1, 7, 7, shape, 0, 0, false);
    EXPECT_EQ(rows_of(plain, legend),
              (std::vector<std::string>{".........", ".........", "..RR.....", "..RR.....", ".........", ".........",
                                        "......G..", ".........", "........."}));
    plat::Surface rim(9, 9, 0xFFFFFF);
    // The rim takes the four direct neighbours and no diagonals, so (1, 1) stays white beside the
    // block. The isolated pixel gets its four rim pixels, while its own place (6, 6) keeps the
    // ground colour.
    blit_masked(rim, 1, 1, 7, 7, shape, 0, 0, true);
    EXPECT_EQ(rows_of(rim, legend),
              (std::vector<std::string>{".........", "..KK.....", ".KRRK....", ".KRRK....", "..KK.....", "......K..",
                                        ".....K.K.", "......K..", "........."}));
    // A region reaching outside the sheet draws only what the sheet holds.
    plat::Surface edge(9, 9, 0xFFFFFF);
    // Starting at source (-1, -1) shifts the sheet by one pixel, which gives the same picture as
    // drawing it at (1, 1). Row and column 0 and 8 have no source pixel and stay untouched.
    blit_masked(edge, 0, 0, 9, 9, shape, -1, -1, false);
    EXPECT_EQ(rows_of(edge, legend), rows_of(plain, legend));
    // A pair that was never loaded draws nothing.
    blit_masked(edge, 0, 0, 9, 9, CompositeBitmap{}, 0, 0, true);
    EXPECT_EQ(rows_of(edge, legend), rows_of(plain, legend));
}

TEST_F(Blits, TransparentLeavesExactlyTheKeyPixels)
{
    const plat::Surface src = picture({"R.K", "K.G", "..B"}, legend);
    const plat::Surface ground = picture({"YYY", "YYY", "YYY"}, legend);
    plat::Surface white_key = ground;
    blit_transparent(white_key, 0, 0, 3, 3, &src, 0, 0, 0xFFFFFF);
    EXPECT_EQ(rows_of(white_key, legend), (std::vector<std::string>{"RYK", "KYG", "YYB"}));
    plat::Surface black_key = ground;
    // With black as the key, the white pixels are ordinary colour and are copied over the yellow.
    blit_transparent(black_key, 0, 0, 3, 3, &src, 0, 0, 0x000000);
    EXPECT_EQ(rows_of(black_key, legend), (std::vector<std::string>{"R.Y", "Y.G", "..B"}));
    plat::Surface outside = ground;
    // Source (2, 2) is the last pixel of the 3 x 3 picture, so B is drawn and the other eight
    // positions fall outside it.
    blit_transparent(outside, 0, 0, 3, 3, &src, 2, 2, 0xFFFFFF);
    EXPECT_EQ(rows_of(outside, legend), (std::vector<std::string>{"BYY", "YYY", "YYY"}));
}

TEST_F(Blits, HalfSizeCompositeDropsRowsAndColumns)
{
    // Both sizes are odd, so halving has to round down: 7 x 5 becomes 3 x 2.
    write_picture(folder.path + "seven.bmp", picture({"RGBYRGB", "KKKKKKK", "..RR..G", "KKKKKKK", "BBBBBBB"}, legend));
    CompositeBitmap half = load_half_size_composite_bitmap(d(), "seven");
    ASSERT_TRUE(half.loaded());
    EXPECT_EQ(half.bitmap->w, 3);
    EXPECT_EQ(half.bitmap->h, 2);
    EXPECT_EQ(half.mask->w, 3);
    // Deleting empties the pair and returns 1. An empty pair also returns 1 but leaves the log
    // alone, so deleting twice is harmless.
    EXPECT_EQ(delete_composite_bitmap(d(), half), 1);
    EXPECT_FALSE(half.loaded());
    log.clear();
    CompositeBitmap none;
    EXPECT_EQ(delete_composite_bitmap(d(), none), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(load_composite_bitmap(d(), "absent").mask);
}

TEST_F(Blits, CompositeKeyPixelsBlackenedAndMasked)
{
    // Key pixels turn black in the bitmap and 1 in the mask, while drawn pixels keep their colour
    // and have 0.
    CompositeBitmap p = pair_of(picture({"R.", ".G"}, legend));
    EXPECT_EQ(rows_of(*p.bitmap, legend), (std::vector<std::string>{"RK", "KG"}));
    EXPECT_EQ(p.mask->at(1, 0), 1);
    EXPECT_EQ(p.mask->at(0, 0), 0);
}

TEST_F(Blits, BackdropCopiesAndDialogRect)
{
    d().backdrop_bitmap = std::make_unique<plat::Surface>(backdrop_width, backdrop_height, 0x111111);
    Bitmap copy = copy_backdrop(d());
    // Changing the backdrop after the copy shows whether the copy owns its pixels: restoring must
    // bring back 0x111111. The restore takes the copy over by move and records the origin passed
    // with it.
    d().backdrop_bitmap->at(5, 5) = 0x222222;
    restore_backdrop_copy(d(), std::move(copy), 30, 40);
    EXPECT_EQ(d().backdrop_bitmap->at(5, 5), 0x111111u);
    EXPECT_EQ(d().backdrop_origin, (plat::Point{30, 40}));
    set_dialog_rect(d(), 1, 2, 3, 4);
    int x, y, w, h;
    get_dialog_rect(d(), x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{1, 2, 3, 4}));
}

// Thrown by the exit_process hook, so that control leaves the fatal path as it would when the
// process ends, yet returns to the test.
struct ProcessExit {
    int status;
};

TEST_F(Blits, OutOfResourcesTextSaveAndExit)
{
    EXPECT_EQ(out_of_resources_text(8, "tiles_misc"),
              "There are not enough free system resources to continue the game.\n Your scenario will be saved if "
              "possible.\nError # 8 (tiles_misc).");
    // With an empty detail the brackets are left out and the text ends after the number.
    EXPECT_TRUE(out_of_resources_text(4, "").ends_with("\nError # 4."));

    struct Case {
        int mode;
        bool unsaved;
        int kind;  // -1: no save offered
    };
    for (const Case c : {Case{PROGRAM_MODE_GAME, true, 1}, Case{PROGRAM_MODE_MAP_EDITOR, true, 0},
                         Case{PROGRAM_MODE_START_SCREEN, true, 0}, Case{PROGRAM_MODE_GAME, false, -1}}) {
        game_settings().program_mode = c.mode;
        // The fatal path runs once per case, and this flag makes a later entry exit without a box
        // or a save offer, so it has to be cleared each time.
        d().in_fatal_path = false;
        // A font pair and a sheet are loaded so the checks below can see that the fatal path
        // releases them before it exits.
        d().normal_font = pair_of(plat::Surface(2, 2, 0));
        d().frame_sheet = std::make_unique<plat::Surface>(2, 2, 0);
        std::string caption, text;
        int saved = -1;
        d().hooks.show_fatal_message = [&](const std::string& cap, const std::string& t) {
            caption = cap;
            text = t;
        };
        d().hooks.unsaved_changes = [&] { return c.unsaved; };
        d().hooks.save_scenario_file_as = [&](int kind) { saved = kind; };
        d().hooks.exit_process = [](int status) { throw ProcessExit{status}; };
        try {
            fail_out_of_resources(d(), 8, "tiles_misc");
        } catch (const ProcessExit& e) {
            EXPECT_NE(e.status, 0);
        }
        EXPECT_EQ(caption, "Gravenholt");
        EXPECT_TRUE(text.ends_with("Error # 8 (tiles_misc)."));
        EXPECT_EQ(saved, c.kind);
        EXPECT_FALSE(d().normal_font.loaded());
        EXPECT_FALSE(d().frame_sheet);
        EXPECT_FALSE(d().screen_palette);
    }
    // The mode is reached through game_settings() and not through the fixture's d(), so it is put
    // back for whatever runs next.
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;

    // A second entry from inside the save offer ends at once, without a second box.
    d().in_fatal_path = false;
    int boxes = 0;
    // The three hooks replaced here still referred to variables of the finished loop. The exit
    // hook captured nothing, so the loop's last one stays usable and still throws.
    d().hooks.show_fatal_message = [&](const std::string&, const std::string&) { ++boxes; };
    d().hooks.unsaved_changes = [] { return true; };
    // The outer call shows its box and offers the save, this hook enters the fatal path again, and
    // the inner call's ProcessExit unwinds through both.
    d().hooks.save_scenario_file_as = [&](int) { fail_out_of_resources(d(), 4, ""); };
    EXPECT_THROW(fail_out_of_resources(d(), 8, "x"), ProcessExit);
    EXPECT_EQ(boxes, 1);
}

}  // namespace
