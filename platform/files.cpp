/*
 * Finds, reads, lists and writes files whose paths may use backslashes or the wrong letter case.
 * Paths are first brought to forward slashes and then resolved one component at a time, the exact
 * name winning over one that differs in case. Writing goes through a locked temporary file beside
 * the target, which is synced and then renamed over it, so a reader sees the old contents or the
 * new but no mixture. Failures come back as false or empty values.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "platform/unique_fd.h"

namespace plat {
namespace {

struct DirCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed opendir needs no test here.
    void operator()(DIR* d) const { closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

std::vector<std::string> split(const std::string& p)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        const size_t end = p.find('/', start);
        const size_t stop = end == std::string::npos ? p.size() : end;
        // Empty pieces are dropped: "/a//b/" gives "a" and "b". The leading slash is lost as well,
        // so resolve_parts puts it back.
        if (stop > start)
            parts.push_back(p.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool exists(const std::string& p)
{
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

std::string join(const std::string& base, const std::string& name)
{
    // An empty base stands for the current directory and adds no slash, which keeps a relative
    // path relative.
    if (base.empty())
        return name;
    if (base.back() == '/')
        return base + name;
    return base + "/" + name;
}

// The entry of `dir` whose name equals `name` ignoring ASCII case; the smallest such name.
std::optional<std::string> match_in(const std::string& dir, const std::string& name)
{
    DirPtr d(::opendir(dir.empty() ? "." : dir.c_str()));
    if (!d)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(d.get())) {
        // readdir promises no order; taking the smallest makes the choice repeatable. Of
        // "Game.sal" and "GAME.SAL" the second wins.
        if (::strcasecmp(e->d_name, name.c_str()) == 0 && (!best || e->d_name < *best))
            best = e->d_name;
    }
    return best;
}

std::optional<std::string> resolve_parts(const std::string& native, size_t count)
{
    const std::vector<std::string> parts = split(native);
    std::string out = (!native.empty() && native[0] == '/') ? "/" : "";
    // A count below the number of components resolves just the leading folders, as
    // resolve_for_write needs for a file that may not exist yet.
    for (size_t i = 0; i < std::min(count, parts.size()); ++i) {
        const std::string& part = parts[i];
        const std::string exact = join(out, part);
        if (part == "." || part == ".." || exists(exact)) {
            out = exact;
            continue;
        }
        const auto found = match_in(out, part);
        if (!found)
            return std::nullopt;
        out = join(out, *found);
    }
    return out;
}

bool write_all(int fd, std::span<const uint8_t> data)
{
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data, so the rest is offered again. An interrupted call
        // is repeated, and a return of 0 counts as failure so the loop cannot spin.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Temporary files of ours are named target + this + six characters from mkstemp.
constexpr const char* TEMP_MARK = ".tmp";

std::string folder_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names after every symbolic link on its last component is followed;
// empty when the links loop.
std::string follow_links(std::string path)
{
    if (path.empty())
        return path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist is returned as it stands, so writing through a dangling link
        // creates the file it points to.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // The spare byte shows truncation: if readlink fills the whole buffer, the link was longer
        // than expected and is refused. Some file systems report a size of 0, hence the fallback
        // of 255.
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size())
            return {};
        link.resize(size_t(n));
        // A relative link counts from the folder holding it: "/a/save" pointing to "../b/x"
        // becomes "/a/../b/x".
        path = link.front() == '/' ? link : folder_of(path) + "/" + link;
    }
    return {};
}

bool is_mkstemp_suffix(std::string_view s)
{
    return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

// Temporary files of ours for `target` that no write holds any more: a write keeps its
// file locked until it ends, so one that locks now was left by a killed process. The
// name without the six characters is what older builds used.
void remove_stale_temporaries(const std::string& target)
{
    const std::string folder = folder_of(target);
    const std::string stem = target.substr(target.find_last_of('/') + 1) + TEMP_MARK;
    DirPtr d(::opendir(folder.c_str()));
    if (!d)
        return;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view name = e->d_name;
        if (name.substr(0, stem.size()) != stem)
            continue;
        const std::string_view rest = name.substr(stem.size());
        if (!rest.empty() && !is_mkstemp_suffix(rest))
            continue;
        const std::string p = join(folder, std::string(name));
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a pipe of that name from
        // stalling the open before fstat can rule it out.
        UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(p.c_str());
    }
}

// Read-only by its mode bits as well as for this user: a file no one may write is
// refused even where the user could write it anyway.
bool is_writable(const std::string& path, const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// The file is in place already and some file systems cannot sync a folder, so a
// failure here does not fail the write.
void sync_folder(const std::string& folder)
{
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

}  // namespace

std::string to_native(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const char n = c == '\\' ? '/' : c;
        // A run of separators becomes one slash, at the start of the path too; a single trailing
        // slash stays.
        if (n == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(n);
    }
    return out;
}

std::optional<std::string> resolve_ci(std::string_view path)
{
    const std::string native = to_native(path);
    if (native.empty())
        return std::nullopt;
    if (exists(native))
        return native;
    auto out = resolve_parts(native, SIZE_MAX);
    if (out && out->empty())
        out = ".";
    return out;
}

std::string resolve_for_write(std::string_view path)
{
    const std::string native = to_native(path);
    if (native.empty() || exists(native))
        return native;
    const std::vector<std::string> parts = split(native);
    if (parts.empty())
        return native;
    const auto parent = resolve_parts(native, parts.size() - 1);
    // With a folder missing there is nothing to match against, so the path goes back unresolved
    // and the caller's own attempt to create the file reports the failure.
    if (!parent)
        return native;
    const std::string& name = parts.back();
    // An existing file that differs only in case is reused, so saving "game.sal" replaces
    // "GAME.SAL" instead of creating a second file.
    return join(*parent, match_in(*parent, name).value_or(name));
}

bool file_exists(std::string_view path)
{
    const auto p = resolve_ci(path);
    if (!p)
        return false;
    // Opening the file rather than just looking it up means that one this process cannot read
    // counts as absent.
    UniqueFd fd(::open(p->c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    struct stat st {};
    return ::fstat(fd.get(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::vector<uint8_t>> read_file(std::string_view path)
{
    const auto p = resolve_ci(path);
    if (!p)
        return std::nullopt;
    UniqueFd fd(::open(p->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    for (;;) {
        // Reads to the end instead of relying on the size from fstat, which may change meanwhile.
        // An error discards what was read so far.
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

bool write_file_atomic(std::string_view path, std::span<const uint8_t> data)
{
    // Links are followed first because rename would replace the link itself, not the file it
    // points to.
    const std::string target = follow_links(resolve_for_write(path));
    if (target.empty())
        return false;
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || !is_writable(target, st))
            return false;
        // A replaced file keeps its permission bits, which the temporary file would otherwise
        // lose.
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    remove_stale_temporaries(target);

    // Created in the target's own folder because rename cannot cross file systems. mkstemp
    // replaces the six X characters in place.
    std::string temp = target + TEMP_MARK + "XXXXXX";
    UniqueFd fd(::mkstemp(temp.data()));
    if (!fd)
        return false;
    // The lock comes first, as it marks the file as in use for remove_stale_temporaries. The data
    // is synced before the rename so that a crash cannot leave the target's name on incomplete
    // contents.
    bool ok = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fchmod(fd.get(), mode) == 0 && write_all(fd.get(), data) &&
              ::fsync(fd.get()) == 0;
    // The close stands first in the expression so that it runs even after a failure; release keeps
    // the destructor from closing the descriptor again.
    ok = (::close(fd.release()) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    sync_folder(folder_of(target));
    return true;
}

std::vector<std::string> find_files(std::string_view dir, std::string_view pattern)
{
    std::vector<std::string> names;
    const std::string folder = dir.empty() ? std::string(".") : resolve_ci(dir).value_or("");
    if (folder.empty())
        return names;
    DirPtr d(::opendir(folder.c_str()));
    if (!d)
        return names;
    const std::string pat(pattern);
    while (const dirent* e = ::readdir(d.get())) {
        // FNM_PERIOD keeps names with a leading dot out unless the pattern begins with a dot
        // itself.
        if (::fnmatch(pat.c_str(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0)
            continue;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed, while folders and broken
        // links are not.
        if (::stat(join(folder, e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(e->d_name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> find_files(std::string_view dir_and_pattern)
{
    const std::string native = to_native(dir_and_pattern);
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return find_files("", native);
    return find_files(slash == 0 ? "/" : native.substr(0, slash), native.substr(slash + 1));
}

bool change_directory(std::string_view path)
{
    const auto p = resolve_ci(path);
    return p && ::chdir(p->c_str()) == 0;
}

std::string current_directory()
{
    std::string buf(PATH_MAX, '\0');
    if (!::getcwd(buf.data(), buf.size()))
        return {};
    // Cuts the buffer down to the text before the terminating zero.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

}  // namespace plat
