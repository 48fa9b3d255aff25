// A file written under a temporary name in its final folder and renamed
// into place only when complete, so a failed write never leaves a partial
// file under the final name.
#pragma once

#include <cstddef>
#include <string>

namespace kavrel::analysis {

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* bytes, size_t count);
    // Closes the temporary file; rename() then moves it into place.
    void close();
    void rename();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace kavrel::analysis
