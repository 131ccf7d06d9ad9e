/*
 * Checks the export of the map as an enhanced metafile: the picture's size and hex positions, the
 * records in the written file, the file name offered to the user and the outcome of a failed
 * write. The main test draws the view in another mode, writes the file, parses it back through
 * read and compares its bitmap with one drawn here hex by hex. The command tests queue the dialog
 * answer in svc first, because create_map_metafile_command asks for it while it runs.
 */
#include <gtest/gtest.h>

#include "emf_reader.h"
#include "map_view_fixture.h"
#include "platform/emf_writer.h"
#include "platform/files.h"
#include "shell/map_metafile.h"

namespace {

class MapMetafile : public MapViewTest {
protected:
    emf_test::File read(const std::string& path)
    {
        // A file that can't be read is recorded as a failure, and the parser then gets an empty
        // byte list, so there is no empty optional to dereference.
        auto bytes = plat::read_file(path);
        EXPECT_TRUE(bytes) << path;
        return emf_test::parse(bytes ? *bytes : std::vector<uint8_t>{});
    }
    void set_title(const std::string& t)
    {
        // Zeroing first keeps the tail of a longer earlier title out. A title as long as the array
        // or longer is cut and leaves no terminating zero.
        std::memset(w.header.title, 0, sizeof w.header.title);
        std::memcpy(w.header.title, t.data(), std::min(t.size(), sizeof w.header.title));
    }
};

TEST_F(MapMetafile, PictureSizesAndHexPositions)
{
    // The sizes fit 21 pixels a column and 24 a row plus 20: 21 * 20 + 20 = 440 and 24 * 20 + 20 =
    // 500. With 300 hexes a side that gives 6320 and 7220.
    EXPECT_EQ(map_metafile_size(w), (plat::Size{440, 500}));
    w.map_max_x = w.map_max_y = 299;
    EXPECT_EQ(map_metafile_size(w), (plat::Size{6320, 7220}));
    // Odd columns sit 12 pixels higher than even ones. Hex (4, 3) is at 10 + 4 * 21 = 94 and 22 +
    // 3 * 24 = 94.
    EXPECT_EQ(map_metafile_hex_position(0, 0), (plat::Point{10, 22}));
    EXPECT_EQ(map_metafile_hex_position(1, 0), (plat::Point{31, 10}));
    EXPECT_EQ(map_metafile_hex_position(4, 3), (plat::Point{94, 94}));
}

TEST_F(MapMetafile, TheFileHoldsTheSmall2dPictureWithoutPlaceNamesAndChangesNothingElse)
{
    // Mode 3 and place_names_view 2 both differ from what the picture uses, so a setting that is
    // not put back shows up in the checks after the write.
    set_mode(3);
    view_settings().place_names_view = 2;
    set_origin(0, 0);
    fresh_redraw();
    const plat::Surface screen = d().back_buffer;
    const size_t presented = presents().size();
    const std::string path = folder.path + "map.emf";

    ASSERT_EQ(write_map_metafile(d(), w, path), MetafileResult::written);
    EXPECT_EQ(view_settings().map_view_mode, 3);
    EXPECT_EQ(d().hex_tile_width, 51);
    EXPECT_EQ(view_settings().place_names_view, 2);
    EXPECT_EQ(presents().size(), presented);
    EXPECT_EQ(differing_pixels(d().back_buffer, screen), 0);
    // The view's pictures are back as they were: a redraw gives the same screen.
    fresh_redraw();
    EXPECT_EQ(differing_pixels(d().back_buffer, screen), 0);

    const emf_test::File f = read(path);
    ASSERT_TRUE(f.well_formed);
    ASSERT_EQ(f.records.size(), 8u);
    EXPECT_EQ(f.records[0].type, plat::EMR_HEADER);
    EXPECT_EQ(f.u32(40), plat::emf_signature);
    EXPECT_EQ(f.u32(48), f.bytes.size());
    EXPECT_EQ(f.u32(52), 8u);
    EXPECT_EQ(f.rect(8), (plat::Rect{0, 0, 440, 500}));
    // 441 x 501 pixels at 96 dpi: 116.68 x 132.56 mm.
    EXPECT_EQ(f.rect(24), (plat::Rect{0, 0, 11668, 13256}));
    // The explicit length 20 is needed because the text holds zeros: 10 letters, a zero, 7 letters
    // and two closing zeros.
    EXPECT_EQ(f.description(), std::u16string(u"Gravenholt\0map.emf\0\0", 20));
    // The white fill of (0, 0, W + 1, H + 1), the one bitmap copy, the end.
    EXPECT_EQ(f.records[1].type, plat::EMR_CREATEBRUSHINDIRECT);
    EXPECT_EQ(f.u32(f.records[1].offset + 16), 0xFFFFFFu);
    // In this record type the destination width is at offset 32, the height at 36 and the raster
    // operation at 40.
    EXPECT_EQ(f.records[3].type, plat::EMR_BITBLT);
    EXPECT_EQ(f.u32(f.records[3].offset + 40), plat::rop_patcopy);
    EXPECT_EQ(f.i32(f.records[3].offset + 32), 441);
    EXPECT_EQ(f.i32(f.records[3].offset + 36), 501);
    EXPECT_EQ(f.records[6].type, plat::EMR_BITBLT);
    EXPECT_EQ(f.u32(f.records[6].offset + 40), plat::rop_srccopy);
    EXPECT_EQ(f.records[7].type, plat::EMR_EOF);

    // The picture: every hex of the small 2d view at its place, on white, no label.
    const plat::Surface picture = f.bitmap(f.records[6]);
    ASSERT_EQ(picture.w, 440);
    ASSERT_EQ(picture.h, 500);
    set_mode(1);
    view_settings().place_names_view = 0;
    plat::Surface expected(440, 500, plat::rgb_white);
    for (int x = 0; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y) {
            const plat::Point p = map_metafile_hex_position(x, y);
            draw_hex(d(), w, expected, x, y, p.x, p.y);
        }
    EXPECT_EQ(differing_pixels(picture, expected), 0);
    // The first column starts at x = 10, so this corner belongs to no hex and keeps the
    // background.
    EXPECT_EQ(picture.at(2, 2), plat::rgb_white);
    // The same drawing with labels must differ, or the match above would not prove that they were
    // left out.
    view_settings().place_names_view = 1;
    plat::Surface labelled(440, 500, plat::rgb_white);
    for (int x = 0; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y) {
            const plat::Point p = map_metafile_hex_position(x, y);
            draw_hex(d(), w, labelled, x, y, p.x, p.y);
        }
    EXPECT_GT(differing_pixels(labelled, expected), 0) << "the label should show when asked for";
}

TEST_F(MapMetafile, TheCommandProposesABoundedSafeNameAndACancelWritesNothing)
{
    set_title("Operation Ash/Fall");
    svc.answer_save_file("");  // cancelled
    create_map_metafile_command(d(), w);
    ASSERT_EQ(svc.dialog_requests.size(), 1u);
    const FileDialogRequest& r = svc.dialog_requests[0];
    EXPECT_EQ(r.proposed_name, "Operation Ash_Fall.EMF");
    EXPECT_EQ(r.default_extension, "EMF");
    EXPECT_EQ(r.filter_name, "Map Dumps");
    EXPECT_EQ(r.filter_pattern, "*.EMF");
    EXPECT_EQ(r.initial_folder, "SCENARIOS");
    EXPECT_EQ(r.title, "Create Map Metafile");
    EXPECT_TRUE(plat::find_files(folder.path, "*").empty());

    // The extension must survive the shortening. The substr below needs a name of at least four
    // characters, otherwise its start wraps round and it throws.
    set_title(std::string(263, 'T'));
    svc.answer_save_file("");
    create_map_metafile_command(d(), w);
    const std::string name = svc.dialog_requests.back().proposed_name;
    EXPECT_LE(name.size(), 259u);
    EXPECT_EQ(name.substr(name.size() - 4), ".EMF");
}

TEST_F(MapMetafile, AFileThatCannotBeWrittenIsReported)
{
    // The folder "missing" does not exist, so the file can't be created there.
    const std::string path = folder.path + "missing/map.emf";
    svc.answer_save_file(path);
    svc.answer_box(1, "METAFILE");
    create_map_metafile_command(d(), w);
    EXPECT_FALSE(plat::file_exists(path));
    ASSERT_FALSE(svc.asked.empty());
    EXPECT_NE(svc.asked.back().find("METAFILE"), std::string::npos);
    EXPECT_EQ(view_settings().map_view_mode, 0);

    // A second export after the failure must succeed, which shows that the first left nothing
    // behind that blocks it.
    const std::string good = folder.path + "good.emf";
    svc.answer_save_file(good);
    create_map_metafile_command(d(), w);
    EXPECT_TRUE(read(good).well_formed);
}

}  // namespace
