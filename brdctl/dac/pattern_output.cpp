/*
 * Collects the converter's bytes in a 1 MiB buffer and writes them out on the calling thread
 * whenever the next bytes do not fit. The constructor creates the temporary file, and commit
 * writes the rest, closes it and renames it. A failed write is remembered in good_, after which
 * further bytes are dropped and commit returns false.
 */
#include "brdctl/dac/pattern_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kavrel::brdctl {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
constexpr int kNameAttempts = 100;

}  // namespace

PatternOutput::PatternOutput(std::string path) : path_(std::move(path)), buffer_(kBufferBytes) {
    // A fresh name that no other file has: created exclusively, with the
    // permissions an ordinary new file gets.
    for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
        temporary_ = path_ + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) break;
            continue;
        }
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            ::close(fd);
            std::remove(temporary_.c_str());
            break;
        }
    }
    if (!file_) temporary_.clear();
}

PatternOutput::~PatternOutput() {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void PatternOutput::flush() {
    if (used_ && good_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) good_ = false;
    used_ = 0;
}

bool PatternOutput::commit() {
    if (!file_) return false;
    flush();
    const bool closed = std::fclose(file_) == 0;
    // The stream is gone even when closing failed, so the destructor must not close it again.
    file_ = nullptr;
    if (!good_ || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
    temporary_.clear();
    return true;
}

}  // namespace kavrel::brdctl
