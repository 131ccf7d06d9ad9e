/*
 * Runs the modal open and save dialogs and returns the chosen folder and bare file name. The
 * constructor settles the starting folder and reads its listing; run then keeps the pixels under
 * the box, hands on_input and draw to the modal loop, and puts the pixels back. Input changes the
 * shared listing, selection and scroll position and then redraws. OK, Enter and a double click on
 * a file all end in accept_name, the one place that sets a result. When the host carries prepared
 * answers, no dialog is built at all.
 */
#include "platform/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/text_edit.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string lower(std::string s)
{
    // The cast matters: tolower is undefined for negative values, which bytes above 127 would be
    // where char is signed.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// '*' and '?' wildcards, letter case ignored.
bool wild_match(const std::string& name, const std::string& pat)
{
    // Only the last '*' is remembered, with the position in the name where its match ends. On a
    // mismatch that '*' takes one more character and matching resumes after it. For "a.b.sal" and
    // "*.sal" the first dot matches, 'b' fails against 's', and the retries reach the second dot,
    // from where the rest fits.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() &&
            (pat[p] == '?' || std::tolower((unsigned char)pat[p]) == std::tolower((unsigned char)name[n]))) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so they do not prevent a match.
    while (p < pat.size() && pat[p] == '*')
        ++p;
    return p == pat.size();
}

int row_height_of(const WidgetHost& h) { return h.font().height() + 2; }

struct Entry {
    std::string name;
    bool folder;
};

class FileDialog {
public:
    FileDialog(WidgetHost& h, const FileDialogSpec& spec, bool save)
            : h_(h), spec_(spec), save_(save), name_(false, 259)
    {
        // Wildcards can be typed here; accept_name turns them down later.
        name_.accept = [](char32_t c) { return c != 0; };
        name_.set_text(to_u32(spec.initial_name));
        std::error_code ec;
        const fs::path base = spec.base.empty() ? fs::current_path(ec) : fs::path(spec.base);
        fs::path start = base;
        if (!spec.initial_folder.empty()) {
            const std::string joined = fs::path(spec.initial_folder).is_absolute()
                                           ? spec.initial_folder
                                           : (base / spec.initial_folder).string();
            // The folder is looked up in any letter case. If it is missing or is not a folder, the
            // dialog starts in the base folder instead.
            if (const auto found = resolve_ci(joined); found && fs::is_directory(*found, ec))
                start = *found;
        }
        folder_ = fs::absolute(start, ec).lexically_normal();
        // A path ending in a slash has no file name, and its parent is the same folder without the
        // slash. Dropping the slash here makes a later step to ".." really go up one level. The
        // root stays as it is.
        if (folder_.has_filename() == false && folder_ != folder_.root_path())
            folder_ = folder_.parent_path();
        read_folder();
    }

    std::optional<FileChoice> run()
    {
        Surface& front = h_.window().front();
        // The box must be known before the pixels under it can be saved.
        layout();
        SaveUnder under(front, box_);
        draw();
        const LoopEnd end = run_modal(
            h_, [this](const Msg& m) { return on_input(m); }, [this] { draw(); });
        under.restore();
        h_.window().present(&box_, 1);
        // If the loop ended for a reason other than on_input finishing, it counts as a cancel.
        if (end != LoopEnd::by_widget)
            return std::nullopt;
        return result_;
    }

private:
    int row_height() const { return row_height_of(h_); }

    // Drawing and the hit tests in on_input use the same rectangles, so a control is clicked where
    // it is shown. draw calls this again to follow the current size of the window surface.
    void layout()
    {
        const FileDialogLayout l = file_dialog_layout(h_, {h_.window().front().w, h_.window().front().h});
        box_ = l.box;
        folder_r_ = l.folder;
        list_r_ = l.list;
        ok_r_ = l.ok;
        cancel_r_ = l.cancel;
        up_r_ = l.up;
        name_r_ = l.name;
        filter_r_ = l.filter;
        rows_ = l.rows;
    }

    void read_folder()
    {
        entries_.clear();
        std::error_code ec;
        std::vector<Entry> folders, files;
        const std::string patterns = spec_.filters.empty() ? "*" : spec_.filters[filter_].pattern;
        // An error ends the loop but keeps the entries read so far. A folder that cannot be opened
        // therefore shows an empty list, apart from "..".
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.')
                continue;
            // A separate error code, so that an entry whose type cannot be read is passed over
            // without ending the loop, which tests the other one.
            std::error_code e2;
            if (it->is_directory(e2))
                folders.push_back({name, true});
            else if (it->is_regular_file(e2) && matches_filter(name, patterns))
                files.push_back({name, false});
        }
        // Names equal but for letter case are ordered by their raw bytes, so "A.SAL" comes before
        // "a.sal" whatever order the folder was read in.
        const auto by_name = [](const Entry& a, const Entry& b) {
            const std::string la = lower(a.name), lb = lower(b.name);
            return la != lb ? la < lb : a.name < b.name;
        };
        std::sort(folders.begin(), folders.end(), by_name);
        std::sort(files.begin(), files.end(), by_name);
        // Added after the sorting so that it stays on top, and left out at the root, which has no
        // parent.
        if (folder_.has_relative_path())
            entries_.push_back({"..", true});
        entries_.insert(entries_.end(), folders.begin(), folders.end());
        entries_.insert(entries_.end(), files.begin(), files.end());
        // The old selection and scroll position are indexes into the previous list and mean
        // nothing in the new one.
        selected_ = -1;
        top_ = 0;
    }

    void change_folder(const fs::path& to)
    {
        std::error_code ec;
        // Symbolic links are resolved here, so going up from a linked folder leads to the parent
        // of its real location. If that fails, the path is only tidied as text.
        folder_ = fs::weakly_canonical(to, ec);
        if (ec)
            folder_ = to.lexically_normal();
        read_folder();
    }

    void select(int i)
    {
        // With no entries the upper bound of the clamp would be -1, below its lower bound, which
        // std::clamp does not permit.
        if (entries_.empty())
            return;
        selected_ = std::clamp(i, 0, int(entries_.size()) - 1);
        // Scrolls just far enough to show the selection: with 10 rows and the list at its top,
        // selecting entry 12 sets the top to 3.
        if (selected_ < top_)
            top_ = selected_;
        if (selected_ >= top_ + rows_)
            top_ = selected_ - rows_ + 1;
        // A selected folder leaves the name field alone; accept_name looks at the selection when
        // that field is empty.
        if (!entries_[size_t(selected_)].folder)
            name_.set_text(to_u32(entries_[size_t(selected_)].name));
    }

    // What OK does with the name field (or the selected folder).
    bool accept_name()
    {
        // Returns true only once result_ is set. False keeps the dialog open, whether the folder
        // was changed, a message was shown or the name was refused.
        std::string name = to_utf8(name_.text());
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name.empty()) {
            if (selected_ >= 0 && entries_[size_t(selected_)].folder) {
                enter(entries_[size_t(selected_)].name);
                return false;
            }
            h_.input().beep();
            return false;
        }
        if (name.find_first_of("*?") != std::string::npos) {
            h_.input().beep();
            return false;
        }
        std::error_code ec;
        fs::path p = fs::path(name).is_absolute() ? fs::path(name) : folder_ / name;
        p = p.lexically_normal();
        // A typed folder name is a move to that folder, not a choice of file.
        if (fs::is_directory(p, ec)) {
            name_.set_text({});
            change_folder(p);
            return false;
        }
        fs::path dir = p.parent_path();
        std::string file = p.filename().string();
        if (file.empty() || !fs::is_directory(dir, ec)) {
            message_box(h_, spec_.title, name + "\nThe folder does not exist.\nCheck the name and try again.",
                        BoxButtons::ok, BoxIcon::warning);
            return false;
        }
        if (save_) {
            const std::string ext = default_extension_of(spec_.default_extension);
            // Any dot counts as an extension: "game" becomes "game.SAL" when the default is
            // "*.SAL", but "game.1" stays as typed. The path is rebuilt because the checks below
            // use it.
            if (!ext.empty() && file.find('.') == std::string::npos) {
                file += "." + ext;
                p = dir / file;
            }
            // Checked with the extension already added, since that is the name to be created.
            // PATH_MAX includes the terminating zero, hence the >=.
            if (file.size() > NAME_MAX || p.string().size() >= PATH_MAX) {
                message_box(h_, spec_.title,
                            "The file name is too long.\nUse a name of at most " + std::to_string(NAME_MAX) +
                                " characters.",
                            BoxButtons::ok, BoxIcon::warning);
                return false;
            }
            if (fs::exists(p, ec)) {
                // The earlier folder test saw the name without its extension; with it added, the
                // name may belong to a folder after all.
                if (fs::is_directory(p, ec)) {
                    change_folder(p);
                    return false;
                }
                // Any answer but Yes returns to the dialog with the typed name still in its field.
                if (message_box(h_, spec_.title, file + " already exists.\nDo you want to replace it?",
                                BoxButtons::yes_no, BoxIcon::warning) != box_result::yes) {
                    return false;
                }
            }
        } else if (!fs::is_regular_file(p, ec)) {
            message_box(h_, spec_.title, file + "\nFile not found.\nCheck the file name and try again.", BoxButtons::ok,
                        BoxIcon::warning);
            return false;
        }
        result_ = FileChoice{dir.string(), file};
        return true;
    }

    // The argument may refer to a name inside entries_, which change_folder clears. The new path
    // is built before that, and the argument must not be used afterwards.
    void enter(const std::string& folder_name)
    {
        name_.set_text({});
        change_folder(folder_name == ".." ? folder_.parent_path() : folder_ / folder_name);
    }

    int row_at(Point p) const
    {
        if (!list_r_.contains(p))
            return -1;
        // Undoes the row placement in draw, including its 2 pixels above the first row. With top_
        // at 3, rows of 16 pixels and a click 40 pixels down, the entry is 3 + 38 / 16 = 5. Space
        // below the last entry gives -1.
        const int r = top_ + (p.y - list_r_.top - 2) / row_height();
        return r < int(entries_.size()) ? r : -1;
    }

    bool activate_selected()
    {
        if (selected_ < 0)
            return accept_name();
        const Entry& e = entries_[size_t(selected_)];
        if (e.folder) {
            enter(e.name);
            return false;
        }
        name_.set_text(to_u32(e.name));
        return accept_name();
    }

    // Returns true when the dialog is finished, with result_ set for a choice and empty for a
    // cancel.
    bool on_input(const Msg& m)
    {
        bool done = false;
        switch (m.id) {
        case msg::key_down:
            switch (m.wparam) {
            case key::escape: result_.reset(); return true;
            case key::enter: done = accept_name(); break;
            // With nothing selected the index passed is -2, which select clamps to the first
            // entry.
            case key::up: select(selected_ - 1); break;
            case key::down: select(selected_ + 1); break;
            case key::page_up: select(selected_ - rows_); break;
            // With nothing selected, the first press goes to the last row of the first page.
            case key::page_down: select(selected_ < 0 ? rows_ - 1 : selected_ + rows_); break;
            // The list takes only the keys above; the rest edit the name, so no focus has to be
            // tracked.
            default: name_.on_key_message(m, h_.input()); break;
            }
            break;
        case msg::character: name_.on_char(char32_t(m.wparam), h_.input()); break;
        case msg::left_button_down: {
            const Point p = message_point(m);
            // The codes 1 for OK, 2 for Cancel, 3 for Up and 0 for none are shared with the
            // release below and with draw.
            pressed_ = ok_r_.contains(p) ? 1 : cancel_r_.contains(p) ? 2 : up_r_.contains(p) ? 3 : 0;
            if (const int r = row_at(p); r >= 0) {
                // A second click on the same row within 500 ms is a double click. last_row_ starts
                // at -1, so a first click cannot pass for one.
                const bool twice = r == last_row_ && m.time - last_click_ <= 500;
                select(r);
                last_row_ = r;
                last_click_ = m.time;
                if (twice) {
                    // Forgotten so that a third quick click is not taken as another double click,
                    // possibly on a row of the folder just opened.
                    last_row_ = -1;
                    done = activate_selected();
                }
            } else if (list_r_.contains(p) && p.x >= list_r_.right - 14) {
                top_ = std::clamp(top_ + (p.y < list_r_.top + list_r_.height() / 2 ? -rows_ : rows_), 0,
                                  std::max(int(entries_.size()) - rows_, 0));
            } else if (filter_r_.contains(p) && spec_.filters.size() > 1) {
                // Each click moves to the next filter and wraps round after the last. The folder
                // is read again because the filter decides which files are listed.
                filter_ = (filter_ + 1) % spec_.filters.size();
                read_folder();
            } else if (name_r_.contains(p)) {
                name_.on_click(p, h_.input());
            }
            break;
        }
        case msg::left_button_up: {
            const Point p = message_point(m);
            const int at = ok_r_.contains(p) ? 1 : cancel_r_.contains(p) ? 2 : up_r_.contains(p) ? 3 : 0;
            const int was = pressed_;
            pressed_ = 0;
            // A button acts only when the mouse is released over the one it was pressed on, so
            // sliding off cancels the press.
            if (was != 0 && at == was) {
                if (at == 1) {
                    done = accept_name();
                } else if (at == 2) {
                    result_.reset();
                    return true;
                } else if (folder_.has_relative_path()) {
                    enter("..");
                }
            }
            break;
        }
        default: return false;
        }
        // Once finished there is no point in drawing: run is about to restore what was under the
        // box.
        if (!done)
            draw();
        return done;
    }

    void draw()
    {
        Surface& s = h_.window().front();
        ClipScope clip(s, box_);
        const Theme& t = h_.theme;
        const Font& f = h_.font();
        draw_window_frame(s, box_, spec_.title, h_);
        layout();
        // The folder, elided at the front when it is too long.
        std::string shown = folder_.string();
        // Each round puts three dots in place of the first four bytes, so the text shrinks by one:
        // "/home/user" becomes "...e/user", then ".../user". The length test ends the loop in a
        // very narrow field.
        while (f.width(shown) > folder_r_.width() - 8 && shown.size() > 4)
            shown = "..." + shown.substr(4);
        fill_rect(s, folder_r_, t.face);
        draw_bevel(s, folder_r_, t, false);
        {
            ClipScope c(s, folder_r_);
            f.draw(s, folder_r_.left + 4, folder_r_.top + 2, shown, t.text);
        }
        fill_rect(s, list_r_, t.field);
        frame_rect(s, list_r_, t.shadow);
        {
            ClipScope c(s, Rect{list_r_.left + 1, list_r_.top + 1, list_r_.right - 15, list_r_.bottom - 1});
            for (int i = 0; i < rows_ && top_ + i < int(entries_.size()); ++i) {
                const Entry& e = entries_[size_t(top_ + i)];
                // row_at relies on this same placement, so the two must change together.
                const Rect row = Rect::xywh(list_r_.left + 1, list_r_.top + 2 + i * row_height(), list_r_.width() - 16,
                                            row_height());
                const bool sel = top_ + i == selected_;
                if (sel)
                    fill_rect(s, row, t.select);
                const uint32_t ink = sel ? t.select_text : t.text;
                if (e.folder) {
                    // A small folder picture before the name.
                    fill_rect(s, Rect::xywh(row.left + 4, row.top + 4, 12, 8), sel ? t.select_text : 0xA88A4A);
                    fill_rect(s, Rect::xywh(row.left + 4, row.top + 2, 5, 2), sel ? t.select_text : 0xA88A4A);
                }
                f.draw(s, row.left + 22, row.top + 1, e.name, ink);
            }
        }
        const Rect bar{list_r_.right - 15, list_r_.top + 1, list_r_.right - 1, list_r_.bottom - 1};
        fill_rect(s, bar, t.face);
        frame_rect(s, bar, t.shadow);
        if (int(entries_.size()) > rows_) {
            // The thumb covers the visible share of the list, with a minimum of 8 pixels. For a
            // bar of 200, 10 rows and 40 entries it is 50 high; with top_ at 15 it lies 150 * 15 /
            // 30 = 75 down, and at 30 it touches the bottom.
            const int th = std::max(bar.height() * rows_ / int(entries_.size()), 8);
            const int ty = bar.top + (bar.height() - th) * top_ / std::max(int(entries_.size()) - rows_, 1);
            const Rect thumb{bar.left + 1, ty, bar.right - 1, ty + th};
            draw_bevel(s, thumb, t, true);
        }
        f.draw(s, list_r_.left, name_r_.top + 3, "File name:", t.text);
        name_.draw(s, name_r_, h_, true);
        f.draw(s, list_r_.left, filter_r_.top + 3, "Files of type:", t.text);
        fill_rect(s, filter_r_, t.face);
        draw_bevel(s, filter_r_, t, spec_.filters.size() > 1);
        if (!spec_.filters.empty()) {
            ClipScope c(s, filter_r_);
            const FileFilter& flt = spec_.filters[filter_];
            f.draw(s, filter_r_.left + 4, filter_r_.top + 3, flt.name + " (" + shown_patterns(flt.pattern) + ")",
                   t.text);
        }
        draw_button(s, ok_r_, save_ ? "&Save" : "&Open", h_, pressed_ == 1, true);
        draw_button(s, cancel_r_, "Cancel", h_, pressed_ == 2, false);
        draw_button(s, up_r_, "&Up", h_, pressed_ == 3, false);
        h_.window().present(&box_, 1);
    }

    WidgetHost& h_;
    // Held by reference, so the caller's spec must outlive the dialog.
    const FileDialogSpec& spec_;
    bool save_;
    TextEdit name_;
    fs::path folder_;
    std::vector<Entry> entries_;
    // Index into spec_.filters, which may be empty; uses of it check for that first.
    size_t filter_ = 0;
    // Index into entries_, or -1 for none.
    int selected_ = -1;
    int top_ = 0;
    int rows_ = 1;
    int pressed_ = 0;
    int last_row_ = -1;
    uint32_t last_click_ = 0;
    Rect box_{}, folder_r_{}, list_r_{}, ok_r_{}, cancel_r_{}, up_r_{}, name_r_{}, filter_r_{};
    std::optional<FileChoice> result_;
};

}  // namespace

FileDialogLayout file_dialog_layout(const WidgetHost& h, Size client)
{
    FileDialogLayout l;
    // The box shrinks with a small client area and is centred in it: in 640 by 480 it lies at 90,
    // 70.
    const int w = std::min(460, client.w), hgt = std::min(340, client.h);
    l.box = Rect::xywh((client.w - w) / 2, (client.h - hgt) / 2, w, hgt);
    const int cap = h.bold().height() + 6;
    const Rect in{l.box.left + 4, l.box.top + 3 + cap, l.box.right - 4, l.box.bottom - 4};
    l.folder = Rect::xywh(in.left + 8, in.top + 6, in.width() - 16, h.font().height() + 4);
    const int list_top = l.folder.bottom + 6;
    // Room for the name and filter rows, each the font height plus 6, with their gaps of 8 and 6,
    // and 2 pixels to spare.
    const int bottom_rows = 2 * (h.font().height() + 10) + 8;
    l.list = Rect{in.left + 8, list_top, in.right - 100, in.bottom - bottom_rows};
    l.ok = Rect::xywh(in.right - 86, list_top, 78, 23);
    l.cancel = Rect::xywh(in.right - 86, list_top + 31, 78, 23);
    l.up = Rect::xywh(in.right - 86, list_top + 62, 78, 23);
    const int label_w = 90;
    l.name = Rect::xywh(in.left + 8 + label_w, l.list.bottom + 8, l.list.width() - label_w, h.font().height() + 6);
    l.filter = Rect::xywh(l.name.left, l.name.bottom + 6, l.name.width(), h.font().height() + 6);
    l.row_height = row_height_of(h);
    // At least one row even in a tiny box, so that paging still moves the selection.
    l.rows = std::max((l.list.height() - 4) / l.row_height, 1);
    return l;
}

std::string default_extension_of(const std::string& pattern)
{
    // Only the first of several patterns counts: "*.SAL;*.PBL" gives "SAL".
    std::string ext = pattern;
    if (const size_t semi = ext.find(';'); semi != std::string::npos)
        ext = ext.substr(0, semi);
    if (ext.rfind("*.", 0) == 0)
        ext = ext.substr(2);
    else if (!ext.empty() && ext[0] == '.')
        ext = ext.substr(1);
    // What is left of "*.*" is "*", which cannot be part of a file name, so no extension is added.
    if (ext.find_first_of("*?/\\") != std::string::npos)
        return {};
    return ext;
}

namespace {

// Each pattern of a filter ("*.SAL;*.PBL"), leading spaces dropped, empty ones left out.
template <class F>
void for_each_pattern(const std::string& patterns, F&& f)
{
    // The callback returns true to stop early. A ';' at the very end leaves one empty piece, which
    // is skipped.
    size_t start = 0;
    while (start <= patterns.size()) {
        const size_t end = patterns.find(';', start);
        std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!p.empty() && p.front() == ' ')
            p.erase(p.begin());
        if (!p.empty() && f(p))
            return;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

}  // namespace

std::string shown_patterns(const std::string& patterns)
{
    std::string shown;
    for_each_pattern(patterns, [&](const std::string& p) {
        shown += (shown.empty() ? "" : ";") + p;
        return false;
    });
    return shown;
}

bool matches_filter(const std::string& name, const std::string& patterns)
{
    bool matches = false;
    // "*.*" is taken as "*" so that names without a dot match too. The assignment doubles as the
    // return value, which ends the walk at the first match.
    for_each_pattern(patterns, [&](const std::string& p) { return matches = wild_match(name, p == "*.*" ? "*" : p); });
    return matches;
}

std::optional<FileChoice> open_file_dialog(WidgetHost& h, const FileDialogSpec& spec)
{
    if (h.answers)
        return take_answer(h.answers->files, "open dialog");
    return FileDialog(h, spec, false).run();
}

std::optional<FileChoice> save_file_dialog(WidgetHost& h, const FileDialogSpec& spec)
{
    if (h.answers)
        return take_answer(h.answers->files, "save dialog");
    return FileDialog(h, spec, true).run();
}

}  // namespace plat
