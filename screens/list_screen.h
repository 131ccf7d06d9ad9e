// The list-screen pattern of the report lists: each screen's record of state, the layout of
// its box, button row and rows, press-and-hold scrolling on the backend's clock, the hover
// rules of the two status lines, the modal loop and the closing step. A list screen gives
// its rows and its own buttons. The scrolling, hover and status pieces also serve lists drawn
// inside another screen that has no loop of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "shell/shell.h"
#include "shell/status_lines.h"

// ---------------------------------------------------------------------------
// Pieces for every list
// ---------------------------------------------------------------------------

// What a screen last wrote on the two status lines. A line is rewritten only when its text
// changed and the program's window is active; the memory follows in any case. The cursor
// is set only when it changed.
class StatusMemory {
public:
    void show(Shell& s, const StatusTexts& t);
    // Takes texts written some other way (the lines a screen opens with).
    void remember(const std::string& help, const std::string& message);
    void forget() { remember("", ""); }
    const std::string& help() const { return help_; }
    const std::string& message() const { return message_; }

private:
    std::string help_, message_;
};

// A box without a status area of its own writes its texts on the main window's status lines
// while no other box is open; this keeps what they showed and puts it back at the end
// (not after a resize or a close, which repaint everything).
class StatusLinesKeeper {
public:
    explicit StatusLinesKeeper(Shell& s);
    ~StatusLinesKeeper();
    StatusLinesKeeper(const StatusLinesKeeper&) = delete;
    StatusLinesKeeper& operator=(const StatusLinesKeeper&) = delete;

private:
    Shell& s_;
    plat::Rect area_{};
    plat::Surface saved_;
};

// The largest first row that still fills the rows: clamp(count - rows, 0, capacity - rows).
int list_max_first_row(int entry_count, int rows, int capacity);

// Press-and-hold scrolling of a list's top. With the left button one row per cycle, with
// the right one page; the first step comes at once, the next after 200 ms, the delay
// shrinking by shrink_ms per cycle down to 100 ms. A left release already queued means no
// step; a right release ends the loop at the start of a cycle, a left release at its end.
struct HoldScroll {
    int page = 17;
    int shrink_ms = 50;
};
// Moves `top` within lo..hi in `direction` (-1, +1) for the button being handled
// (`right_button_pressed`). After each step that moved it `changed` redraws and presents the
// list and the button at `button` is drawn pressed; released at the end. The mouse is
// captured meanwhile and released on every way out. Answers the steps that moved the list.
int press_and_hold_scroll(Shell& s, int& top, int lo, int hi, int direction, const HoldScroll& hold,
                          plat::Point button, const std::function<void()>& changed);

// Waits until `ms` have passed on the backend's clock since `start`; the queue is pumped and
// paints are served meanwhile, nothing else is taken. With `until_closed` a close, destroy
// or quit that comes meanwhile ends the wait early (it stays queued): false then.
bool wait_on_clock(Shell& s, uint32_t start, uint32_t ms, bool until_closed = false);

// The "click" effect of a button press.
void play_click(Shell& s);

// ---------------------------------------------------------------------------
// The modal list screen
// ---------------------------------------------------------------------------

enum class ListButtonRole { scroll_up, scroll_down, exit, action };
struct ListButton {
    int icon;
    ListButtonRole role;
    std::string help;     // on the help line, only while the button can act
    std::string message;  // its description, always
};

struct ListScreenSpec {
    int capacity = 2000;
    int empty_entry = 4000;  // fills the free tail of the entries
    int rows = 17;
    int row_height = 17;
    int row_width = 592;
    HoldScroll hold{};
    plat::Size box{612, 412};
    plat::Point list_offset{8, 38};  // the first row from the box's corner
    int buttons_dx = 0;              // added to the centred button row
    int buttons_bottom = 68;         // the button row's top, above the box's bottom
    plat::Rect scrolling_rect{0, -9, 592, 302};  // presented while scrolling, from the first row
    bool scroll_help_always = false;             // scroll buttons show their help even when stuck
    bool show_flag = true;                       // the current force's flag left of the buttons
};

// One record per screen, reset at each opening.
struct ListScreenState {
    int x = 0, y = 0, w = 0, h = 0;
    int button_count = 0;
    int buttons_x = 0, buttons_y = 0;
    int list_x = 0, list_y = 0;
    int first_row = 0;
    int max_first_row = 0;
    std::vector<int> entries;
    int entry_count = 0;
    int result = 0;  // 0 nothing, 1 the picked unit's report, 2 centre the map on it, others by screen
};

class ListScreen {
public:
    ListScreen(Shell& s, ListScreenSpec spec);
    virtual ~ListScreen() = default;
    ListScreen(const ListScreen&) = delete;
    ListScreen& operator=(const ListScreen&) = delete;

    // One showing: opens, runs the loop and closes with the closing step; answers the
    // result (0 when a command, a close or a resize ended the screen).
    int show();

    // The steps of a showing, each usable on its own.
    void open();
    void close_box();  // after the loop: the backdrop back, dialog_open as before
    // The button row and the rows laid out in the box: open does it for its box, a list
    // drawn inside another screen gives that screen's rectangle.
    void lay_out(plat::Rect box);
    // Selects a unit picked since `remembered_unit`, then opens its report (result 1) or
    // centres the map on it (result 2).
    void finish();

    StatusTexts hover_texts() const;
    void update_hover();
    // One press under the mouse; false when nothing took it (the caller beeps).
    bool press();
    void scroll(int direction);
    // The entries and the rows drawn again, the list presented.
    void refresh(bool rebuild);

    plat::Point button_origin(int i) const { return {st.buttons_x + 37 * i, st.buttons_y}; }
    plat::Rect row_rect(int row) const
    {
        return plat::Rect::xywh(st.list_x, st.list_y + spec.row_height * row, spec.row_width, spec.row_height);
    }
    // The visible row under the mouse holding an entry, or -1.
    int row_under_mouse() const;
    int entry_of_row(int row) const;
    bool can_act(int button) const;

    ListScreenState st;
    StatusMemory status;
    int remembered_unit = NO_UNIT;
    int remembered_formation = NO_FORMATION;

protected:
    virtual std::string title() const = 0;
    virtual std::vector<ListButton> buttons() const = 0;
    // Fills the entries (through clear_entries and append_entry) and max_first_row.
    virtual void build_list() = 0;
    // The list area: its background, captions and the visible rows.
    virtual void draw_list() = 0;
    // Drawn after the buttons (a count line).
    virtual void draw_extras() {}
    // The status lines the screen opens with.
    virtual StatusTexts opening_texts() const { return {}; }
    // Hover texts over the rows; false leaves the texts as they are.
    virtual bool row_hover(StatusTexts&) const { return false; }
    virtual bool press_row() { return false; }
    virtual void press_action(int /*button*/) {}

    void clear_entries();
    // False once the entries are full: nothing more is taken.
    bool append_entry(int value);
    // A unit picked from a row: current, result 1 for the right button and 2 for the left,
    // and the screen ends.
    void pick_unit(int unit);
    void present_list();
    // Finger, the message and the help of a unit's row.
    StatusTexts unit_row_texts(int unit) const;

    Shell& s;
    World& w;
    Display& d;
    ListScreenSpec spec;

private:
    void draw_buttons();
    void draw_force_flag();
    int32_t was_open_ = 0;
};
