/*
 * Splits a help text into topics and shows them in a modal box drawn straight onto the window's
 * front surface. show_help() reads and parses the file, saves the pixels under the box, computes a
 * fixed layout and hands a message handler to run_modal(). The handler and its helper lambdas
 * share the selection, both scroll positions and the wrapped lines of the selected topic. Each
 * message that is handled but does not close the box repaints it whole, and the saved pixels are
 * put back at the end.
 */
#include "platform/help_viewer.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/message_box.h"

namespace plat {
namespace {

// Word-wraps one paragraph to a width.
void wrap(const std::string& para, const Font& f, int width, std::vector<std::string>& out)
{
    // An empty paragraph still yields one line, which keeps blank lines visible on the page.
    if (para.empty()) {
        out.emplace_back();
        return;
    }
    std::string line;
    // Splits at every single space, so a double space gives an empty word: inside a line the extra
    // space survives, at its start it is dropped.
    size_t i = 0;
    while (i < para.size()) {
        size_t j = para.find(' ', i);
        if (j == std::string::npos)
            j = para.size();
        const std::string word = para.substr(i, j - i);
        const std::string trial = line.empty() ? word : line + " " + word;
        // A word wider than the page gets a line of its own, since an empty line is never pushed
        // out ahead of it. If ten letters fit, "the quick brown" becomes "the quick" and "brown".
        if (!line.empty() && f.width(trial) > width) {
            out.push_back(line);
            line = word;
        } else {
            line = trial;
        }
        i = j + 1;
    }
    out.push_back(line);
}

}  // namespace

std::vector<HelpTopic> parse_help(std::string_view text)
{
    std::vector<HelpTopic> topics;
    // Collects lines until the first heading; after that they go to the newest topic.
    HelpTopic intro{"Introduction", {}};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        // Only "# " at the very start counts, so "#Topic" and "## Topic" remain text.
        if (line.rfind("# ", 0) == 0) {
            std::string title = line.substr(2);
            while (!title.empty() && title.back() == ' ')
                title.pop_back();
            topics.push_back({title, {}});
            continue;
        }
        (topics.empty() ? intro : topics.back()).lines.push_back(line);
    }
    // Blank lines ahead of the next heading would otherwise count as page lines when scrolling.
    for (HelpTopic& t : topics) {
        while (!t.lines.empty() && t.lines.back().empty())
            t.lines.pop_back();
    }
    // Blank lines alone before the first heading do not make an introduction.
    const bool intro_has_text =
        std::any_of(intro.lines.begin(), intro.lines.end(), [](const std::string& l) { return !l.empty(); });
    if (intro_has_text)
        topics.insert(topics.begin(), intro);
    return topics;
}

bool show_help(WidgetHost& h, const std::string& path, std::string* error)
{
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        message_box(h, "Help", "Cannot open the help file " + path + ".\n" + why, BoxButtons::ok, BoxIcon::stop);
        return false;
    };
    const auto bytes = read_file(path);
    if (!bytes)
        return fail("The file is missing or cannot be read.");
    if (bytes->size() > help_file_limit)
        return fail("The file is too large.");
    const std::vector<HelpTopic> topics =
        parse_help(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // From here on there is at least one topic, which the clamp in select() and the indexing by
    // selected rely on.
    if (topics.empty())
        return fail("The file has no topics.");

    Surface& front = h.window().front();
    // Centred at up to 600 by 400: a 632 by 434 surface puts the corner at (16, 17). A smaller
    // surface shrinks the box and pins it to 0.
    const Rect box = Rect::xywh(std::max((front.w - 600) / 2, 0), std::max((front.h - 400) / 2, 0),
                                std::min(600, front.w), std::min(400, front.h));
    // Has to be taken before the first draw(), or the box itself would be saved.
    SaveUnder under(front, box);
    const Font& f = h.font();
    const int row = f.height() + 2;
    const int cap = h.bold().height() + 6;
    const Rect in{box.left + 4, box.top + 3 + cap, box.right - 4, box.bottom - 4};
    // List and page both stop 40 pixels above the inner bottom edge, leaving room for the 23 pixel
    // button with 8 pixels below it.
    const Rect list{in.left + 8, in.top + 8, in.left + 8 + 170, in.bottom - 40};
    const Rect page{list.right + 8, in.top + 8, in.right - 8, in.bottom - 40};
    const Rect close_r = Rect::xywh(in.right - 8 - 78, in.bottom - 31, 78, 23);
    // At least one row, so a tiny box cannot bring zero or negative counts into the scroll
    // arithmetic.
    const int list_rows = std::max((list.height() - 4) / row, 1);
    const int page_rows = std::max((page.height() - 8) / row, 1);
    int selected = 0, list_top = 0, page_top = 0, pressed = 0;
    std::vector<std::string> wrapped;
    // Must run whenever selected changes, because wrapped holds the lines of that topic only. The
    // 12 pixels are the left and right text margins.
    const auto rewrap = [&] {
        wrapped.clear();
        for (const std::string& l : topics[size_t(selected)].lines)
            wrap(l, f, page.width() - 12, wrapped);
        page_top = 0;
    };
    rewrap();
    const auto select = [&](int i) {
        i = std::clamp(i, 0, int(topics.size()) - 1);
        if (i == selected)
            return;
        selected = i;
        // Scrolls just far enough to show the selection: with 10 rows and list_top 0, selecting
        // topic 12 gives 3; going back up to topic 2 then gives 2.
        list_top = std::clamp(list_top, std::max(selected - list_rows + 1, 0), selected);
        rewrap();
    };
    const auto scroll_page = [&](int by) {
        page_top = std::clamp(page_top + by, 0, std::max(int(wrapped.size()) - page_rows, 0));
    };
    const auto draw = [&] {
        ClipScope clip(front, box);
        const Theme& t = h.theme;
        draw_window_frame(front, box, "Help Topics", h);
        fill_rect(front, list, t.field);
        frame_rect(front, list, t.shadow);
        {
            ClipScope c(front, Rect{list.left + 1, list.top + 1, list.right - 1, list.bottom - 1});
            for (int i = 0; i < list_rows && list_top + i < int(topics.size()); ++i) {
                const Rect r = Rect::xywh(list.left + 1, list.top + 2 + i * row, list.width() - 2, row);
                const bool sel = list_top + i == selected;
                if (sel)
                    fill_rect(front, r, t.select);
                f.draw(front, r.left + 4, r.top + 1, topics[size_t(list_top + i)].title, sel ? t.select_text : t.text);
            }
        }
        fill_rect(front, page, t.field);
        frame_rect(front, page, t.shadow);
        {
            ClipScope c(front, Rect{page.left + 1, page.top + 1, page.right - 1, page.bottom - 1});
            h.bold().draw(front, page.left + 6, page.top + 4, topics[size_t(selected)].title, t.text);
            // The title takes the first row, so the text starts one row down and has one row less.
            for (int i = 0; i + 1 < page_rows && page_top + i < int(wrapped.size()); ++i)
                f.draw(front, page.left + 6, page.top + 4 + (i + 1) * row, wrapped[size_t(page_top + i)], t.text);
        }
        draw_button(front, close_r, "&Close", h, pressed == 1, true);
        h.window().present(&box, 1);
    };
    draw();
    run_modal(
        h,
        [&](const Msg& m) {
            switch (m.id) {
            case msg::key_down:
                switch (m.wparam) {
                case key::escape:
                case key::enter: return true;
                case key::up: select(selected - 1); break;
                case key::down: select(selected + 1); break;
                case key::home: select(0); break;
                case key::end: select(int(topics.size()) - 1); break;
                // One less than the text rows on show, so a full step repeats one line for
                // context: 10 rows show 9 lines and move by 8.
                case key::page_up: scroll_page(-(page_rows - 2)); break;
                case key::page_down: scroll_page(page_rows - 2); break;
                default: return false;
                }
                break;
            case msg::left_button_down: {
                const Point p = message_point(m);
                if (close_r.contains(p)) {
                    pressed = 1;
                } else if (list.contains(p)) {
                    // Inverts the row position used in draw(): with rows of 18 pixels, a click 40
                    // below the list's top gives 38 / 18 = 2, the third visible row. Below the
                    // last topic nothing is selected.
                    const int i = list_top + (p.y - list.top - 2) / row;
                    if (i < int(topics.size()))
                        select(i);
                } else if (page.contains(p)) {
                    // The upper half of the page scrolls back, the lower half forward.
                    scroll_page(p.y < page.top + page.height() / 2 ? -(page_rows - 2) : page_rows - 2);
                }
                break;
            }
            case msg::left_button_up: {
                // Close acts on release, and only if the press began on it too; dragging off the
                // button cancels.
                const bool hit = pressed == 1 && close_r.contains(message_point(m));
                pressed = 0;
                if (hit)
                    return true;
                break;
            }
            default: return false;
            }
            draw();
            return false;
        },
        draw);
    // Restoring changes only the surface, so the area is presented again to take the box off the
    // window.
    under.restore();
    h.window().present(&box, 1);
    return true;
}

}  // namespace plat
