/*
 * Checks which pictures the shell opens, at what sizes, and which of them it can do without. Loads
 * leave "Bitmap loaded:" lines in the display's log, and the tests read file names and results
 * back from them, so they depend on the wording of those lines. The start-up load follows the
 * screen size and memory set on the backend beforehand, while frame and panel pictures follow the
 * interface style.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/interface_bitmaps.h"
#include "test_environment.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

std::string generated_graphics() { return data_dir() + "/graphics/"; }

struct InterfaceBitmaps : ToolkitFixture {
    // The files opened since the last call, by name.
    std::vector<std::string> opened()
    {
        std::vector<std::string> names;
        for (const std::string& l : log)
            if (l.rfind("Bitmap loaded:", 0) == 0) {
                // The prefix is 14 characters long and the last " (" starts the result, so "Bitmap
                // loaded:x/briefing.bmp (0)." gives x/briefing.bmp and then the stem briefing.
                // Failed loads are listed too.
                const std::string path = l.substr(14, l.rfind(" (") - 14);
                names.push_back(std::filesystem::path(path).stem().string());
            }
        // Emptied so that the next call lists only later loads; a test that leaves out a call sees
        // the older names as well.
        log.clear();
        return names;
    }
};

TEST_F(InterfaceBitmaps, BackBufferSizeByScreenAndMemory)
{
    struct Case {
        int w, h;
        uint64_t memory;
        plat::Size buffer;
        const char* texture;
        plat::Size texture_size;
    };
    // At 1280 by 1024 the full-size buffer needs 32505856 bytes of memory (31 MiB); one byte less
    // falls back to 1152 by 864. At 800 by 600 memory makes no difference, and 1024 by 768 gets a
    // buffer larger than the screen.
    for (const Case c : {Case{800, 600, 1 << 20, {800, 600}, "browntexture_800", {800, 600}},
                         Case{800, 600, uint64_t(1) << 32, {800, 600}, "browntexture_800", {800, 600}},
                         Case{1024, 768, uint64_t(1) << 32, {1152, 864}, "browntexture_1152", {1152, 864}},
                         Case{1280, 1024, 32505856, {1280, 1024}, "browntexture_1152", {1280, 1024}},
                         Case{1280, 1024, 32505855, {1152, 864}, "browntexture_1152", {1152, 864}}}) {
        // Each row gets a new display, so no picture left from the row before can satisfy a check.
        auto display = make_display(backend, generated_graphics());
        std::vector<std::string> names;
        display->hooks.write_log_line = [&](const std::string& l) { names.push_back(l); };
        backend.set_display_info({c.w, c.h, 32});
        backend.set_physical_memory(c.memory);
        EXPECT_EQ(load_interface_bitmaps(*display), 1);
        EXPECT_EQ(display->back_buffer_size, c.buffer) << c.w;
        ASSERT_TRUE(display->background_texture);
        EXPECT_EQ((plat::Size{display->background_texture->w, display->background_texture->h}), c.texture_size);
        ASSERT_FALSE(names.empty());
        EXPECT_NE(names.front().find(std::string(c.texture) + ".bmp"), std::string::npos) << names.front();
        // Every generated sheet loads.
        for (const std::string& l : names)
            EXPECT_EQ(l.find("(0)."), std::string::npos) << l;
        EXPECT_TRUE(display->normal_font.loaded() && display->bold_font.loaded() && display->frame_sheet);
        EXPECT_FALSE(display->terrain_background_pictures[4]);
        EXPECT_TRUE(display->terrain_background_pictures[5]);
        // Overlay ids count from terrain_overlay_first, which is subtracted to get the slot. These
        // slots stay empty even though the load as a whole succeeds.
        for (int id : {18, 19, 20, 21, 24, 25, 30})
            EXPECT_FALSE(display->terrain_overlay_pictures[size_t(id - terrain_overlay_first)].loaded()) << id;
        EXPECT_TRUE(display->terrain_overlay_pictures[size_t(27 - terrain_overlay_first)].loaded());
        EXPECT_EQ(delete_all_bitmaps(*display), 1);
        EXPECT_FALSE(display->normal_font.loaded());
    }
}

TEST_F(InterfaceBitmaps, FrameFollowsContrast)
{
    d().graphics_directory = generated_graphics();
    sync_frame_to_interface_style(d());
    EXPECT_EQ(opened(), (std::vector<std::string>{"brownframe256"}));
    // Style 1 shares its frame with the starting style, so nothing is opened. Going from 2 back to
    // 1 opens the brown sheet again, because it is not kept across the switch.
    d().interface_style = 1;
    sync_frame_to_interface_style(d());
    EXPECT_TRUE(opened().empty());
    d().interface_style = 2;
    sync_frame_to_interface_style(d());
    EXPECT_EQ(opened(), (std::vector<std::string>{"blackframe256"}));
    d().interface_style = 1;
    sync_frame_to_interface_style(d());
    EXPECT_EQ(opened(), (std::vector<std::string>{"brownframe256"}));
    EXPECT_TRUE(d().frame_sheet);
}

TEST_F(InterfaceBitmaps, PanelPictureIsLoadedOnce)
{
    write_picture(folder.path + "briefing.bmp", plat::Surface(4, 4, 0x445566));
    write_picture(folder.path + "other.bmp", plat::Surface(4, 4, 0x665544));
    EXPECT_EQ(load_panel_picture(d(), "briefing", 0), 1);
    EXPECT_EQ(load_panel_picture(d(), "briefing", 0), 1);
    EXPECT_EQ(opened(), (std::vector<std::string>{"briefing"}));
    // A failed name is remembered as well: two requests for the missing picture open the file only
    // once.
    EXPECT_EQ(load_panel_picture(d(), "missing", 0), 0);
    EXPECT_EQ(load_panel_picture(d(), "missing", 0), 0);
    EXPECT_EQ(opened(), (std::vector<std::string>{"missing"}));
    // In style 2 a last argument of 0 refuses the picture without opening the file, while 1 loads
    // it regardless.
    d().interface_style = 2;
    EXPECT_EQ(load_panel_picture(d(), "other", 0), 0);
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(load_panel_picture(d(), "other", 1), 1);
    EXPECT_EQ(d().panel_picture->at(0, 0), 0x665544u);
    EXPECT_EQ(load_panel_picture(d(), "missing", 1), 0);
    EXPECT_EQ(opened(), (std::vector<std::string>{"other", "missing"}));
}

TEST_F(InterfaceBitmaps, StartUpNeedsTextureAndFrameOnly)
{
    backend.set_display_info({800, 600, 32});
    write_picture(folder.path + "browntexture_800.bmp", plat::Surface(800, 600, 0x553322));
    EXPECT_EQ(load_interface_bitmaps(d()), 0);  // no frame yet
    write_picture(folder.path + "brownframe256.bmp", plat::Surface(98, 110, 0x221100));
    auto fresh = make_display(backend, folder.path);
    EXPECT_EQ(load_interface_bitmaps(*fresh), 1);
    EXPECT_FALSE(fresh->normal_font.loaded());
    EXPECT_EQ(delete_all_bitmaps(*fresh), 1);
    std::filesystem::remove(folder.path + "browntexture_800.bmp");
    auto no_texture = make_display(backend, folder.path);
    EXPECT_EQ(load_interface_bitmaps(*no_texture), 0);

    // A texture that lies about its size is refused like a missing one.
    std::vector<uint8_t> bytes = plat::encode_bmp(plat::Surface(800, 600, 0x553322), 24);
    // Half the bytes leave a header that claims 600 rows with only about 300 present, so the load
    // cannot go by the header alone.
    bytes.resize(bytes.size() / 2);
    write_bytes(folder.path + "browntexture_800.bmp", bytes);
    auto cut = make_display(backend, folder.path);
    EXPECT_EQ(load_interface_bitmaps(*cut), 0);
}

}  // namespace
