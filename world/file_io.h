// Files of the world: an owned C stream closed on every path, and the atomic write that
// every save goes through (a temporary file beside the target, moved over it only when
// everything reached the disk).
#pragma once

#include <cstdio>
#include <string>

class owned_file {
public:
    owned_file() = default;
    explicit owned_file(std::FILE* file) : file_(file) {}
    ~owned_file() { close(); }
    owned_file(owned_file&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    owned_file& operator=(owned_file&& other) noexcept
    {
        if (this != &other) {
            close();
            file_ = other.file_;
            other.file_ = nullptr;
        }
        return *this;
    }
    owned_file(const owned_file&) = delete;
    owned_file& operator=(const owned_file&) = delete;

    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    // Closes the stream now; 1 when it was open and closed without error.
    int close()
    {
        if (!file_)
            return 0;
        int result = std::fclose(file_);
        file_ = nullptr;
        return result == 0 ? 1 : 0;
    }

private:
    std::FILE* file_ = nullptr;
};

inline owned_file open_file(const std::string& path, const char* mode)
{
    return owned_file(std::fopen(path.c_str(), mode));
}

// One write of `path` through a temporary file of a unique name in the target's folder.
// A symbolic link is followed to the file it names (the link stays a link); temporary
// files that killed saves left behind in that folder, of any target, are removed first.
class atomic_file {
public:
    // Refused (file() null) when the target is a folder or read-only, or when no
    // temporary file can be made.
    explicit atomic_file(const std::string& path);
    // A write not committed is abandoned: the temporary file is removed.
    ~atomic_file();
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    std::FILE* file() const { return file_.get(); }
    // When `ok`, flushes the file to disk, closes it, renames it over the target and
    // flushes the folder; when anything of that fails, or `ok` is 0, the temporary file
    // is removed and the target stays as it was. 1 when the target was replaced.
    int commit(int ok);

    // The name a temporary file of ours for `target` has: target + this + six characters.
    static constexpr const char* TEMP_MARK = ".tmp";

private:
    std::string target_;
    std::string temp_;
    owned_file file_;
};

// Writes `path` by `write` (given the open file, 1 when all was written) through an
// atomic_file. 1 on success; on any failure `path` stays as it was.
template <class Write>
int write_file_atomically(const std::string& path, Write&& write)
{
    atomic_file out(path);
    if (!out.file())
        return 0;
    return out.commit(write(out.file()));
}
