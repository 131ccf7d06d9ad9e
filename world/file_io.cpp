#include "world/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

std::string folder_of(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names after every symbolic link on its last component is followed;
// empty when the links loop.
std::string follow_links(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size())
            return {};
        link.resize(std::size_t(n));
        path = link.front() == '/' ? link : folder_of(path) + "/" + link;
    }
    return {};
}

bool is_mkstemp_suffix(std::string_view s)
{
    if (s.size() != 6)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

struct dir_closer {
    void operator()(DIR* d) const { ::closedir(d); }
};

// A name our saves give their temporary files: a file name, the mark and six characters;
// for `target` also the name without the six characters, which older saves used.
bool is_our_temporary(std::string_view name, const std::string& target_name)
{
    const std::string_view mark = atomic_file::TEMP_MARK;
    if (name.size() == target_name.size() + mark.size() && name.substr(0, target_name.size()) == target_name &&
        name.substr(target_name.size()) == mark)
        return true;
    const std::size_t stem = name.size() >= mark.size() + 6 ? name.size() - mark.size() - 6 : 0;
    return stem > 0 && name.substr(stem, mark.size()) == mark && is_mkstemp_suffix(name.substr(stem + mark.size()));
}

// Temporary files of ours in the target's folder, of any target, that no save holds any
// more: a save keeps its file locked until it ends, so one that locks now was left by a
// killed save.
void remove_stale_temporaries(const std::string& target)
{
    const std::string folder = folder_of(target);
    const std::string target_name = name_of(target);
    std::unique_ptr<DIR, dir_closer> dir(::opendir(folder.c_str()));
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir.get())) {
        std::string_view name = e->d_name;
        if (!is_our_temporary(name, target_name))
            continue;
        const std::string path = folder + "/" + std::string(name);
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Read-only by its mode bits as well as for this user: a file no one may write is
// refused even where the user could write it anyway.
bool is_writable(const std::string& path, const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Flushes the folder entry of a rename to disk. The file is already in place, and some
// file systems cannot sync a folder, so a failure here is not the save's failure.
void sync_folder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

atomic_file::atomic_file(const std::string& path)
{
    if (path.empty())
        return;
    const std::string target = follow_links(path);
    if (target.empty())
        return;
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || !is_writable(target, st))
            return;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return;
    } else {
        mode = new_file_mode();
    }
    remove_stale_temporaries(target);

    std::string temp = target + TEMP_MARK + "XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return;
    std::FILE* file = nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0 || !(file = ::fdopen(fd, "wb"))) {
        ::close(fd);
        ::unlink(temp.c_str());
        return;
    }
    target_ = target;
    temp_ = std::move(temp);
    file_ = owned_file(file);
}

atomic_file::~atomic_file()
{
    if (file_) {
        file_.close();
        ::unlink(temp_.c_str());
    }
}

int atomic_file::commit(int ok)
{
    if (!file_)
        return 0;
    std::FILE* f = file_.get();
    if (std::fflush(f) != 0 || std::ferror(f) || ::fsync(::fileno(f)) != 0)
        ok = 0;
    if (!file_.close())
        ok = 0;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0)
        ok = 0;
    if (!ok) {
        ::unlink(temp_.c_str());
        return 0;
    }
    sync_folder(folder_of(target_));
    return 1;
}
