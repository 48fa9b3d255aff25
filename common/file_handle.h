// The one owner of a C stream in the host programs and the tests: closed on
// every path out of the scope that owns it, or closed early by close(),
// which says whether everything written reached the file.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <utility>

namespace kavrel {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(std::FILE* file) : file_(file) {}
    FileHandle(const char* path, const char* mode) : file_(std::fopen(path, mode)) {}
    ~FileHandle() {
        if (file_) std::fclose(file_);
    }
    FileHandle(FileHandle&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            if (file_) std::fclose(file_);
            file_ = std::exchange(other.file_, nullptr);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }

    // Closes the stream now: true when no write failed and the close (which
    // writes what is still buffered) succeeded; false also without a stream.
    bool close() {
        std::FILE* file = std::exchange(file_, nullptr);
        if (!file) return false;
        const bool written = std::ferror(file) == 0;
        return std::fclose(file) == 0 && written;
    }

    // Hands the stream over to the caller, who closes it.
    std::FILE* release() { return std::exchange(file_, nullptr); }

private:
    std::FILE* file_ = nullptr;
};

// An input file opened for reading; empty when it cannot be opened or is
// not a regular file (a folder opens, but every read of it fails).
inline FileHandle open_input_file(const char* path) {
    FileHandle file(path, "rb");
    struct stat info {};
    if (file && (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))) return FileHandle();
    return file;
}

}  // namespace kavrel
