/*
 * Builds and edits menu trees, draws the menu bar and runs menu tracking. A message enters through
 * MenuBar::handle, which decides whether a click or key opens a title; MenuBar::open then makes a
 * Tracker, while track_popup_menu makes one without a bar. The Tracker keeps a stack of open
 * panels, deepest last, draws them on the window's front surface and turns mouse, key and
 * character messages into highlight moves until done_ is set. Panels point into the menu's own
 * items, so the tree must stay unchanged while tracking runs. The bar posts the chosen id as a
 * command, whereas a popup only returns it.
 */
#include "platform/menu.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace plat {
namespace {

// Applies f to every item with the id, at any depth, and tells whether there was one. Id 0 matches
// nothing, because append_submenu gives that id to submenus. The recursive call stands left of ||
// so that it still runs once a match has been found; the other way round, later submenus would be
// skipped.
template <class F>
bool for_each_item(std::vector<MenuItem>& items, uint32_t id, F f)
{
    bool found = false;
    for (MenuItem& it : items) {
        if (it.kind != MenuItem::Kind::separator && it.id == id && id != 0) {
            f(it);
            found = true;
        }
        if (it.kind == MenuItem::Kind::submenu)
            found = for_each_item(it.items, id, f) || found;
    }
    return found;
}

// Depth-first search for the first command with the id; submenus are searched but not returned
// themselves. The pointer goes into the tree and dangles once the vector holding the item is
// reallocated or destroyed.
const MenuItem* find_in(const std::vector<MenuItem>& items, uint32_t id)
{
    for (const MenuItem& it : items) {
        if (it.kind == MenuItem::Kind::command && it.id == id)
            return &it;
        if (it.kind == MenuItem::Kind::submenu) {
            if (const MenuItem* f = find_in(it.items, id))
                return f;
        }
    }
    return nullptr;
}

// Appends in display order, with a submenu's commands in the submenu's place. An id listed twice
// appears twice.
void collect(const std::vector<MenuItem>& items, std::vector<uint32_t>& out)
{
    for (const MenuItem& it : items) {
        if (it.kind == MenuItem::Kind::command)
            out.push_back(it.id);
        else if (it.kind == MenuItem::Kind::submenu)
            collect(it.items, out);
    }
}

// Greyed items count as selectable, so the highlight can rest on them; choosable is the stricter
// test that decides whether a click or Enter ends the menu with an id.
bool selectable(const MenuItem& it) { return it.kind != MenuItem::Kind::separator; }
bool choosable(const MenuItem& it) { return it.kind == MenuItem::Kind::command && !it.greyed; }

// Splits "Text\tShortcut".
std::pair<std::string, std::string> split_tab(const std::string& t)
{
    // Only the first tab splits; later ones stay in the second part.
    const size_t tab = t.find('\t');
    if (tab == std::string::npos)
        return {t, {}};
    return {t.substr(0, tab), t.substr(tab + 1)};
}

void draw_check(Surface& s, int x, int y, uint32_t rgb)
{
    // A tick 7 x 7 with its foot at (x + 2, y + 6).
    static const int pts[][2] = {{0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}};
    // Each point is a column two pixels high, so the lowest, (2, 5), covers rows 5 and 6.
    for (const auto& p : pts)
        fill_rect(s, Rect::xywh(x + p[0], y + p[1], 1, 2), rgb);
}

void draw_arrow_right(Surface& s, int x, int y, uint32_t rgb)
{
    // Columns of height 7, 5, 3 and 1, each starting one row lower, keep the arrow centred on row
    // y + 3.
    for (int i = 0; i < 4; ++i)
        fill_rect(s, Rect::xywh(x + i, y + i, 1, 7 - 2 * i), rgb);
}

// A tracking session: open panels over the client area, optionally tied to the menu bar.
class Tracker {
public:
    Tracker(WidgetHost& h, MenuBar* bar) : h_(h), bar_(bar) {}

    uint32_t track_bar(size_t title, bool by_keyboard)
    {
        open_title(title, by_keyboard);
        return loop();
    }

    // Centring only shifts the start point: a panel 120 wide asked for at x 300 starts at 240.
    // open_panel may still move it to fit the surface.
    uint32_t track_popup(const std::vector<MenuItem>& items, Point at, PopupAlign align)
    {
        Point p = at;
        if (align == PopupAlign::centre)
            p.x -= panel_size(items).w / 2;
        open_panel(items, p, std::nullopt);
        return loop();
    }

private:
    // One open menu level. hot is the index of the highlighted item, -1 for none; under is what
    // close_to uses to remove the panel from the screen.
    struct Panel {
        const std::vector<MenuItem>* items;
        Rect rect;
        int hot = -1;
        std::unique_ptr<SaveUnder> under;
    };

    int item_height(const MenuItem& it) const
    {
        return it.kind == MenuItem::Kind::separator ? 7 : h_.font().height() + 5;
    }

    // The 22 pixels on each side are the 2 pixel border plus the 20 that draw_panel_at leaves for
    // the tick or the arrow. With the widest text 80 and the widest shortcut 30, the width is 80 +
    // 46 + 44 = 170: the text ends at 102 and the shortcut starts at 118, a gap of 16. The height
    // starts at 4 for the top and bottom borders.
    Size panel_size(const std::vector<MenuItem>& items) const
    {
        int left = 0, right = 0, hgt = 4;
        for (const MenuItem& it : items) {
            const auto [a, b] = split_tab(it.text);
            left = std::max(left, mnemonic_text_width(a, h_.font()));
            right = std::max(right, b.empty() ? 0 : h_.font().width(b) + 16);
            hgt += item_height(it);
        }
        return {left + right + 22 + 22, hgt};
    }

    // Adds up the heights of the items before this one, since separators differ in height from the
    // rest. The index must be valid; -1 is not accepted.
    Rect item_rect(const Panel& p, int index) const
    {
        int y = p.rect.top + 2;
        for (int i = 0; i < index; ++i)
            y += item_height((*p.items)[size_t(i)]);
        return Rect{p.rect.left + 2, y, p.rect.right - 2, y + item_height((*p.items)[size_t(index)])};
    }

    // Gives -1 on the panel's border too, as no item reaches into it.
    int item_at(const Panel& p, Point pt) const
    {
        if (!p.rect.contains(pt))
            return -1;
        for (int i = 0; i < int(p.items->size()); ++i) {
            if (item_rect(p, i).contains(pt))
                return i;
        }
        return -1;
    }

    void present(Rect r) { h_.window().present(&r, 1); }

    // Opens a panel on top of the stack, moved to fit the surface. A submenu that would cross the
    // right edge flips to the left of its parent item: with a surface 640 wide, an item from 502
    // to 600 and a submenu 100 wide, 700 is too far, so x becomes 502 - 100 + 2 = 404.
    void open_panel(const std::vector<MenuItem>& items, Point at, std::optional<Rect> parent_item)
    {
        Surface& front = h_.window().front();
        const Size sz = panel_size(items);
        Point p = at;
        if (p.x + sz.w > front.w)
            p.x = parent_item ? parent_item->left - sz.w + 2 : front.w - sz.w;
        if (p.y + sz.h > front.h)
            p.y = front.h - sz.h;
        // These come last so that a panel larger than the surface keeps its top left corner
        // visible.
        p.x = std::max(p.x, 0);
        p.y = std::max(p.y, 0);
        Panel panel{&items, Rect::xywh(p.x, p.y, sz.w, sz.h), -1, nullptr};
        // Must be made before the panel is drawn, so that restoring brings back the picture
        // without it.
        panel.under = std::make_unique<SaveUnder>(front, panel.rect);
        panels_.push_back(std::move(panel));
        draw_panel_at(panels_.size() - 1);
    }

    // Keeps the first depth panels; 0 closes all. Panels go from the deepest up, because each
    // one's saved area may contain parts of the panels opened before it.
    void close_to(size_t depth)
    {
        while (panels_.size() > depth) {
            // Copied first, because pop_back destroys the SaveUnder that owns the rectangle.
            const Rect r = panels_.back().under->rect();
            panels_.back().under->restore();
            panels_.pop_back();
            present(r);
        }
    }

    void draw_panel_at(size_t k)
    {
        Panel& p = panels_[k];
        Surface& s = h_.window().front();
        ClipScope clip(s, p.rect);
        const Theme& t = h_.theme;
        draw_panel(s, p.rect, t);
        for (int i = 0; i < int(p.items->size()); ++i) {
            const MenuItem& it = (*p.items)[size_t(i)];
            const Rect r = item_rect(p, i);
            if (it.kind == MenuItem::Kind::separator) {
                fill_rect(s, Rect::xywh(r.left + 2, r.top + 3, r.width() - 4, 1), t.shadow);
                fill_rect(s, Rect::xywh(r.left + 2, r.top + 4, r.width() - 4, 1), t.light);
                continue;
            }
            const bool hot = i == p.hot;
            if (hot)
                fill_rect(s, r, t.select);
            // Grey wins over the highlight, so a greyed item under the pointer gets the selection
            // bar but keeps its grey text.
            const uint32_t ink = it.greyed ? t.grey_text : hot ? t.select_text : t.text;
            const int ty = r.top + 2;
            if (it.checked)
                draw_check(s, r.left + 6, r.top + (r.height() - 8) / 2, ink);
            const auto [a, b] = split_tab(it.text);
            draw_mnemonic_text(s, r.left + 20, ty, a, h_.font(), ink);
            if (!b.empty())
                h_.font().draw(s, r.right - 20 - h_.font().width(b), ty, b, ink);
            if (it.kind == MenuItem::Kind::submenu)
                draw_arrow_right(s, r.right - 12, r.top + (r.height() - 7) / 2, ink);
        }
        present(p.rect);
    }

    // An index of -1 clears the highlight. Nothing is drawn when the index is unchanged, which
    // spares a full repaint on each small mouse move.
    void set_hot(size_t k, int index)
    {
        if (panels_[k].hot == index)
            return;
        panels_[k].hot = index;
        draw_panel_at(k);
    }

    // Opens the submenu of the hot item of panel k (closing anything deeper).
    void open_sub(size_t k, bool select_first)
    {
        close_to(k + 1);
        Panel& p = panels_[k];
        if (p.hot < 0)
            return;
        const MenuItem& it = (*p.items)[size_t(p.hot)];
        if (it.kind != MenuItem::Kind::submenu || it.greyed || it.items.empty())
            return;
        // Taken before open_panel, whose push_back can move the Panel objects and leave p
        // dangling; afterwards the panels are reached through panels_ again. Starting 2 above the
        // item cancels the new panel's border, so its first item lines up with the parent item.
        const Rect r = item_rect(p, p.hot);
        open_panel(it.items, {r.right, r.top - 2}, r);
        if (select_first)
            set_hot(panels_.size() - 1, next_selectable(panels_.back(), -1, 1));
    }

    // Walks at most once round the list, passing over separators, and gives -1 if nothing is
    // selectable. The double modulo keeps the index positive: with 5 items, from 0 and step -1, -1
    // % 5 is -1, and adding 5 gives 4. Starting from -1 with step 1 tries item 0 first.
    int next_selectable(const Panel& p, int from, int step) const
    {
        const int n = int(p.items->size());
        for (int k = 1; k <= n; ++k) {
            const int i = ((from + step * k) % n + n) % n;
            if (selectable((*p.items)[size_t(i)]))
                return i;
        }
        return -1;
    }

    // Switches tracking to another title. The bar is drawn plain first, which removes the
    // highlight of the previous title. A title without items opens no panel, yet tracking goes on;
    // on_key allows for that empty stack.
    void open_title(size_t title, bool by_keyboard)
    {
        close_to(0);
        title_ = title;
        const std::vector<Rect> rects = bar_->title_rects();
        bar_->draw();
        draw_title(title);
        const MenuItem& it = bar_->menu().items[title];
        if (it.kind == MenuItem::Kind::submenu && !it.items.empty()) {
            open_panel(it.items, {rects[title].left, 0}, std::nullopt);
            if (by_keyboard)
                set_hot(0, next_selectable(panels_[0], -1, 1));
        }
    }

    void draw_title(size_t title)
    {
        Surface& s = h_.window().menu_strip();
        const std::vector<Rect> rects = bar_->title_rects();
        // title_rects gives client coordinates, where the strip lies above 0, but the strip
        // surface counts its rows from 0. The last row is left out to keep the shadow line that
        // MenuBar::draw puts there.
        const Rect r{rects[title].left, 0, rects[title].right, s.h - 1};  // strip rows
        fill_rect(s, r, h_.theme.select);
        draw_mnemonic_text(s, r.left + 8, r.top + (r.height() - h_.font().height()) / 2, bar_->menu().items[title].text,
                           h_.font(), h_.theme.select_text);
        h_.window().present_menu_strip();
    }

    // A popup has no bar and so no titles; with a bar, a negative y means the menu strip.
    std::optional<size_t> title_at(Point p) const
    {
        if (!bar_ || p.y >= 0)
            return std::nullopt;
        const std::vector<Rect> rects = bar_->title_rects();
        for (size_t i = 0; i < rects.size(); ++i) {
            if (p.x >= rects[i].left && p.x < rects[i].right)
                return i;
        }
        return std::nullopt;
    }

    // The deepest panel under the point.
    std::optional<size_t> panel_at(Point p) const
    {
        // The test comes before the decrement, so the unsigned k still reaches 0 and an empty
        // stack is not entered.
        for (size_t k = panels_.size(); k-- > 0;) {
            if (panels_[k].rect.contains(p))
                return k;
        }
        return std::nullopt;
    }

    // Runs however the loop ended; drawing the bar again clears the title highlight.
    void finish()
    {
        close_to(0);
        if (bar_)
            bar_->draw();
    }

    uint32_t choose(uint32_t id)
    {
        chosen_ = id;
        done_ = true;
        return id;
    }

    // Moving onto another title opens it without a click. Off every panel the highlight stays as
    // it was, so the pointer may cross a gap on its way to a submenu.
    void on_move(Point p)
    {
        if (const auto t = title_at(p); t && *t != title_) {
            open_title(*t, false);
            return;
        }
        const auto k = panel_at(p);
        if (!k)
            return;
        const int i = item_at(panels_[*k], p);
        // On a separator or border only the highlight goes; a deeper panel stays open.
        if (i < 0 || !selectable((*panels_[*k].items)[size_t(i)])) {
            set_hot(*k, -1);
            return;
        }
        if (i != panels_[*k].hot) {
            set_hot(*k, i);
            close_to(*k + 1);
            open_sub(*k, false);
        } else if (panels_.size() > *k + 1 && (*panels_[*k].items)[size_t(i)].kind != MenuItem::Kind::submenu) {
            close_to(*k + 1);
        }
    }

    // A choice is made on release, not on press, so both click-and-click and press-drag-release
    // work. A release outside the panels is ignored; otherwise letting go of the button that
    // opened the title would close the menu at once.
    void on_button(Point p, bool down)
    {
        const auto k = panel_at(p);
        if (down) {
            if (k)
                return;
            const auto t = title_at(p);
            if (t && *t != title_) {
                open_title(*t, false);
                return;
            }
            done_ = true;  // a click outside, or on the open title, closes the menu
            return;
        }
        if (!k)
            return;
        const int i = item_at(panels_[*k], p);
        if (i >= 0 && choosable((*panels_[*k].items)[size_t(i)]))
            choose((*panels_[*k].items)[size_t(i)].id);
    }

    void on_key(uint16_t vk)
    {
        // With no panel open there is no item to act on, so only the closing keys count.
        if (panels_.empty()) {
            if (vk == key::escape || vk == key::alt)
                done_ = true;
            return;
        }
        const size_t k = panels_.size() - 1;
        Panel& p = panels_[k];
        switch (vk) {
        // With nothing highlighted, Up counts from 0 so that it wraps to the last item; from -1 it
        // would begin at the last but one.
        case key::up: set_hot(k, next_selectable(p, p.hot < 0 ? 0 : p.hot, -1)); break;
        case key::down: set_hot(k, next_selectable(p, p.hot, 1)); break;
        case key::right:
            if (p.hot >= 0 && (*p.items)[size_t(p.hot)].kind == MenuItem::Kind::submenu) {
                open_sub(k, true);
            } else if (bar_) {
                open_title((title_ + 1) % bar_->menu().items.size(), true);
            }
            break;
        case key::left:
            if (k > 0) {
                close_to(k);
            } else if (bar_) {
                const size_t n = bar_->menu().items.size();
                // Adding n before subtracting keeps the unsigned value from wrapping below zero:
                // title 0 of 6 gives 5.
                open_title((title_ + n - 1) % n, true);
            }
            break;
        case key::enter: activate(k); break;
        case key::escape:
            if (k > 0)
                close_to(k);
            else
                done_ = true;
            break;
        case key::alt:
        case key::f1 + 9: done_ = true; break;
        default: break;
        }
    }

    // Shared by Enter and the access letters. A greyed command does nothing and leaves the menu
    // open.
    void activate(size_t k)
    {
        Panel& p = panels_[k];
        if (p.hot < 0)
            return;
        const MenuItem& it = (*p.items)[size_t(p.hot)];
        if (it.kind == MenuItem::Kind::submenu)
            open_sub(k, true);
        else if (choosable(it))
            choose(it.id);
    }

    // Looks only in the deepest panel, and the first item with the letter wins. Characters from
    // 0x80 up are dropped before tolower, which is defined only for unsigned char values and EOF.
    void on_char(char32_t c)
    {
        if (panels_.empty() || c >= 0x80)
            return;
        const char lc = char(std::tolower(int(c)));
        const size_t k = panels_.size() - 1;
        const std::vector<MenuItem>& items = *panels_[k].items;
        for (int i = 0; i < int(items.size()); ++i) {
            if (selectable(items[size_t(i)]) && mnemonic_of(items[size_t(i)].text) == lc) {
                set_hot(k, i);
                activate(k);
                return;
            }
        }
    }

    // Repaints from the bar up to the deepest panel, so that overlapping panels end in their
    // stacking order.
    void redraw()
    {
        if (bar_) {
            bar_->draw();
            draw_title(title_);
        }
        for (size_t k = 0; k < panels_.size(); ++k)
            draw_panel_at(k);
    }

    // Runs until a handler sets done_, then tidies the screen. Client and strip messages share the
    // same handlers, which tell them apart by the sign of y.
    uint32_t loop()
    {
        const LoopEnd end = run_modal(
            h_,
            [this](const Msg& m) {
                switch (m.id) {
                case msg::mouse_move:
                case msg::nc_mouse_move: on_move(message_point(m)); break;
                case msg::left_button_down:
                case msg::right_button_down:
                case msg::nc_left_button_down:
                case msg::nc_right_button_down: on_button(message_point(m), true); break;
                case msg::left_button_up:
                case msg::right_button_up:
                case msg::nc_left_button_up:
                case msg::nc_right_button_up: on_button(message_point(m), false); break;
                case msg::key_down:
                    // Alt closes the menu by itself, so it does not let a character through.
                    key_seen_ = m.wparam != key::alt;
                    on_key(uint16_t(m.wparam));
                    break;
                case msg::character:
                    // Only characters of keys pressed while the menu is open (not the letter that opened it).
                    if (key_seen_)
                        on_char(char32_t(m.wparam));
                    key_seen_ = false;
                    break;
                default: break;
                }
                return done_;
            },
            [this] { redraw(); });
        finish();
        // An end that did not come from the handler gives 0, whatever chosen_ holds.
        return end == LoopEnd::by_widget ? chosen_ : 0;
    }

    WidgetHost& h_;
    MenuBar* bar_;
    std::vector<Panel> panels_;
    // Index of the open title; it has meaning only when bar_ is set.
    size_t title_ = 0;
    uint32_t chosen_ = 0;
    bool done_ = false;
    bool key_seen_ = false;
};

}  // namespace

void append_item(Menu& m, uint32_t id, const std::string& text, bool greyed, bool checked)
{
    m.items.push_back(MenuItem{MenuItem::Kind::command, id, text, greyed, checked, {}});
}

void append_separator(Menu& m) { m.items.push_back(MenuItem{MenuItem::Kind::separator, 0, {}, false, false, {}}); }

void append_submenu(Menu& m, const std::string& text, Menu sub, bool checked)
{
    // Id 0 keeps enable_item and check_item from reaching the submenu itself. Only the items of
    // sub are taken; its name is dropped.
    m.items.push_back(MenuItem{MenuItem::Kind::submenu, 0, text, false, checked, std::move(sub.items)});
}

bool enable_item(Menu& m, uint32_t id, bool enabled)
{
    return for_each_item(m.items, id, [enabled](MenuItem& it) { it.greyed = !enabled; });
}

bool check_item(Menu& m, uint32_t id, bool checked)
{
    return for_each_item(m.items, id, [checked](MenuItem& it) { it.checked = checked; });
}

// Each id in the range gets its own pass over the tree, and ids the menu lacks are passed over.
// For 40064 to 40067 with id 40066, three marks are cleared and one is set.
void check_radio(Menu& m, uint32_t first, uint32_t last, uint32_t id)
{
    for (uint32_t i = first; i <= last; ++i)
        check_item(m, i, i == id);
}

const MenuItem* find_item(const Menu& m, uint32_t id) { return find_in(m.items, id); }

std::vector<uint32_t> command_ids(const Menu& m)
{
    std::vector<uint32_t> out;
    collect(m.items, out);
    return out;
}

uint32_t track_popup_menu(WidgetHost& h, const Menu& m, Point client, PopupAlign align)
{
    // With answers present the result comes from them and no panel is drawn. This precedes the
    // empty check, so an empty menu asks for an answer as well.
    if (h.answers)
        return take_answer(h.answers->menus, "popup menu");
    if (m.items.empty())
        return 0;
    Tracker t(h, nullptr);
    return t.track_popup(m.items, client, align);
}

void MenuBar::set_menu(Menu m)
{
    menu_ = std::move(m);
    draw();
}

// One rectangle per item, in the same order, so an index serves both lists. They are in client
// coordinates, above y 0. Each title gets 8 pixels on either side of its text: widths 24 and 40
// give 4 to 44 and 44 to 100.
std::vector<Rect> MenuBar::title_rects() const
{
    const Surface& s = h_.window().menu_strip();
    std::vector<Rect> out;
    int x = 4;
    for (const MenuItem& it : menu_.items) {
        const int w = mnemonic_text_width(it.text, h_.font()) + 16;
        out.push_back(Rect{x, -s.h, x + w, 0});
        x += w;
    }
    return out;
}

void MenuBar::draw()
{
    Surface& s = h_.window().menu_strip();
    // A strip of height 0 has nothing to draw on.
    if (s.h == 0)
        return;
    ClipScope all(s, s.bounds());
    fill_rect(s, s.bounds(), h_.theme.face);
    fill_rect(s, Rect::xywh(0, s.h - 1, s.w, 1), h_.theme.shadow);
    const std::vector<Rect> rects = title_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& it = menu_.items[i];
        draw_mnemonic_text(s, rects[i].left + 8, (s.h - h_.font().height()) / 2, it.text, h_.font(),
                           it.greyed ? h_.theme.grey_text : h_.theme.text);
    }
    h_.window().present_menu_strip();
}

std::optional<size_t> MenuBar::title_for_letter(char c) const
{
    // The cast matters because tolower is undefined for negative char values other than EOF.
    const char lc = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < menu_.items.size(); ++i) {
        if (mnemonic_of(menu_.items[i].text) == lc)
            return i;
    }
    return std::nullopt;
}

std::optional<size_t> MenuBar::title_at(Point p) const
{
    const std::vector<Rect> rects = title_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        if (p.y < 0 && p.x >= rects[i].left && p.x < rects[i].right)
            return i;
    }
    return std::nullopt;
}

uint32_t MenuBar::open(size_t title, bool by_keyboard)
{
    // The range check also covers an empty menu, for which even title 0 is too large.
    if (title >= menu_.items.size() || menu_.items[title].greyed)
        return 0;
    uint32_t id = 0;
    if (h_.answers) {
        id = take_answer(h_.answers->menus, "menu bar");
    } else {
        Tracker t(h_, this);
        id = t.track_bar(title, by_keyboard);
    }
    // The tracking loop handles messages while the menu is open, the release of Alt perhaps among
    // them. Without this reset a later plain letter could pass for Alt plus letter.
    alt_alone_ = false;
    alt_down_ = false;
    if (id != 0)
        h_.queue().post(msg::command, id, 0);
    return id;
}

bool MenuBar::handle(const Msg& m)
{
    if (menu_.items.empty())
        return false;
    switch (m.id) {
    case msg::size:
        draw();  // the strip was resized with the window; the message goes on to the window
        return false;
    case msg::nc_left_button_down:
        // A click in the strip counts as taken even when it falls beside the titles.
        if (m.wparam == hit::menu) {
            if (const auto t = title_at(message_point(m)))
                open(*t, false);
            return true;
        }
        return false;
    case msg::key_down:
        // Pressing Alt arms both flags. Any other key pressed before its release clears
        // alt_alone_, so Alt, X, release does not open the first title, while Alt pressed and
        // released does.
        if (m.wparam == key::alt) {
            alt_down_ = true;
            alt_alone_ = true;
            return true;
        }
        alt_alone_ = false;
        if (m.wparam == key::f1 + 9) {
            open(0, true);
            return true;
        }
        if (alt_down_ && m.wparam >= key::letter_a && m.wparam < key::letter_a + 26) {
            // Letter codes are the upper case ASCII values, so 71 becomes 'a' + 6, which is 'g'. A
            // letter no title uses falls through and stays available to the window.
            if (const auto t = title_for_letter(char('a' + (m.wparam - key::letter_a)))) {
                open(*t, true);
                return true;
            }
        }
        return false;
    case msg::key_up:
        if (m.wparam == key::alt)
            alt_down_ = false;
        if (m.wparam == key::alt && alt_alone_) {
            alt_alone_ = false;
            open(0, true);
            return true;
        }
        return false;
    default: return false;
    }
}

}  // namespace plat
