// Text of the widgets: a TrueType face rendered through FreeType into surfaces, with
// measuring. Without the face every character is an outlined box, so layouts still work.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/surface.h"

namespace plat {

class Font {
public:
    virtual ~Font() = default;
    virtual int height() const = 0;  // line height
    virtual int ascent() const = 0;
    // UTF-8 text; y is the top of the line.
    virtual int width(std::string_view utf8) const = 0;
    virtual void draw(Surface& s, int x, int y, std::string_view utf8, uint32_t rgb) const = 0;
};

// The face at `path` at a pixel height; null (and the cause) when it cannot be opened.
std::unique_ptr<Font> open_font(const std::string& path, int pixel_height, std::string* error = nullptr);
// $ASHFALL_UI_FONT, else DejaVu Sans (bold when asked) of the system; the box font when neither opens.
std::unique_ptr<Font> open_interface_font(int pixel_height = 12, bool bold = false);
std::unique_ptr<Font> box_font(int pixel_height = 12);

// The system's DejaVu file of that name ("DejaVuSans.ttf"), or empty.
std::string find_system_font(const std::string& file_name);

}  // namespace plat
