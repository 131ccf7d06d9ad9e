// Menus: the item tree, the seven menu resources of the program as tables in code, greying
// and check marks, the menu bar in the window's menu strip, and popup menus at a point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets.h"

namespace plat {

struct MenuItem {
    enum class Kind { command, separator, submenu };
    Kind kind = Kind::command;
    uint32_t id = 0;
    std::string text;  // "&" marks the access letter; "\t" starts a right-aligned part
    bool greyed = false;
    bool checked = false;
    std::vector<MenuItem> items;  // of a submenu
};

struct Menu {
    std::string name;
    std::vector<MenuItem> items;
};

// "ENTRY_MENU", "GAME_MENU", "EDITOR_MENU", "OOB_MENU", "DEPLOYMENT_MENU", "VCR_MENU",
// "LOADGAME_MENU"; none for any other name.
std::optional<Menu> load_menu(std::string_view resource);

// Popup menus are built item by item.
void append_item(Menu& m, uint32_t id, const std::string& text, bool greyed = false, bool checked = false);
void append_separator(Menu& m);
void append_submenu(Menu& m, const std::string& text, Menu sub, bool checked = false);

// Every item (at any depth) with the id; false when there is none.
bool enable_item(Menu& m, uint32_t id, bool enabled);
bool check_item(Menu& m, uint32_t id, bool checked);
// Checks `id` and clears the rest of first..last; an id outside the range checks nothing.
void check_radio(Menu& m, uint32_t first, uint32_t last, uint32_t id);
const MenuItem* find_item(const Menu& m, uint32_t id);
// Every command id of the menu, depth first.
std::vector<uint32_t> command_ids(const Menu& m);

enum class PopupAlign { left, centre };

// Shows a popup menu with its top-left (or top-centre) at a client point and tracks the mouse
// until a choice, a click elsewhere or Esc. Returns the chosen command id, 0 for none; sends
// no command message.
uint32_t track_popup_menu(WidgetHost& h, const Menu& m, Point client, PopupAlign align = PopupAlign::left);

// The menu bar of the main window, drawn in the window's menu strip. A choice posts
// msg::command with the item's id.
class MenuBar {
public:
    explicit MenuBar(WidgetHost& h) : h_(h) {}

    // The new menu replaces the old one and the bar is drawn.
    void set_menu(Menu m);
    Menu& menu() { return menu_; }
    const Menu& menu() const { return menu_; }
    void draw();

    // Takes the messages that concern the bar: clicks in the strip, F10, Alt alone, Alt with an
    // access letter. Opening a menu runs a modal tracking loop. True when the message was taken.
    bool handle(const Msg& m);

    // Opens the title at index (keyboard or mouse) and tracks; the chosen id or 0.
    uint32_t open(size_t title, bool by_keyboard);
    // Left edge and width of each title in the strip.
    std::vector<Rect> title_rects() const;

private:
    void draw_title_highlight(std::optional<size_t> title, bool pressed);
    std::optional<size_t> title_at(Point p) const;
    std::optional<size_t> title_for_letter(char c) const;

    WidgetHost& h_;
    Menu menu_;
    bool alt_down_ = false;
    bool alt_alone_ = false;
};

}  // namespace plat
