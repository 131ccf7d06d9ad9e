// The picture of the whole map as an enhanced metafile: every hex as in the small 2d view,
// without place names, on white, in one bitmap; the menu command with its save dialog.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "shell/display.h"
#include "world/world.h"

enum class MetafileResult { written, no_memory, not_written };

// W x H pixels of the picture of the map in use.
plat::Size map_metafile_size(const World& w);
// Top-left of hex (x, y) in the picture.
plat::Point map_metafile_hex_position(int x, int y);
// The picture alone, as it goes into the metafile; empty when the memory cannot be had.
plat::Surface draw_map_picture(Display& d, World& w);
// The view mode and the place-names option are as before afterwards; the screen is untouched.
MetafileResult write_map_metafile(Display& d, World& w, const std::string& path);
void create_map_metafile_command(Display& d, World& w);
