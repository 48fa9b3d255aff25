// A C stream that is closed on every path out of the scope that owns it.
#pragma once

#include <cstdio>
#include <memory>

namespace kavrel::brdctl {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace kavrel::brdctl
