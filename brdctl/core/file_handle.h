// A C stream that is closed on every path out of the scope that owns it.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace kavrel::brdctl {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// An input file opened for reading; empty when it cannot be opened or is
// not a regular file (a folder opens, but every read of it fails).
inline FileHandle open_input_file(const char* path) {
    FileHandle file(std::fopen(path, "rb"));
    struct stat info {};
    if (file && (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))) file.reset();
    return file;
}

}  // namespace kavrel::brdctl
