// The open and save dialogs: a folder listing with one or two filters, a file-name field,
// folder changes, a default extension, confirmation before replacing. The chosen folder and
// the bare name go back to the caller; the process's current directory is never changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets.h"

namespace plat {

struct FileFilter {
    std::string name;     // "Saved Games"
    std::string pattern;  // "*.SAL"; several may be joined with ';'
};

struct FileDialogSpec {
    std::string title;
    std::vector<FileFilter> filters;
    std::string initial_folder;     // relative to `base` unless absolute; any letter case
    std::string base;               // empty: the current directory
    std::string default_extension;  // "*.SAL" or "SAL"
    std::string initial_name;
};

// Where the parts of the dialog lie in a client area of this size.
struct FileDialogLayout {
    Rect box, folder, list, ok, cancel, up, name, filter;
    int row_height = 0;
    int rows = 1;
};
FileDialogLayout file_dialog_layout(const WidgetHost& h, Size client);

// "*.SAL" -> "SAL", "SAL" -> "SAL", "*.*" -> "".
std::string default_extension_of(const std::string& pattern);
// The patterns of a filter as the dialog shows them: "*.SAL;" -> "*.SAL".
std::string shown_patterns(const std::string& patterns);
// Whether a bare file name matches one pattern of a filter (letter case ignored).
bool matches_filter(const std::string& name, const std::string& patterns);

// Open: the file must exist (a missing one is refused with a message and the dialog stays).
std::optional<FileChoice> open_file_dialog(WidgetHost& h, const FileDialogSpec& spec);
// Save: the default extension is added to a name without one; an existing file is replaced
// only after a Yes.
std::optional<FileChoice> save_file_dialog(WidgetHost& h, const FileDialogSpec& spec);

}  // namespace plat
