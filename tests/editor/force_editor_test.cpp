#include "force_editor_fixture.h"

#include "platform/bmp.h"

namespace {

TEST_F(ForceEditorTest, LookAtIt)
{
    for (int mode : {0, 1, 2}) {
        show_list_mode(s, mode);
        paint_screen(s);
        plat::write_png(snapshot(), "/tmp/iss43/mode" + std::to_string(mode) + ".png");
    }
}

}  // namespace
