/*
 * Writes bytes to a temporary file next to the target and moves it over the target at the end. The
 * calls run in order: construct, write() as often as needed, then rename(), which closes first.
 * Without a successful rename() the destructor deletes the temporary file, also when a failed
 * write throws.
 */
#include "analysis/files/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/error.h"

namespace kavrel::analysis {

namespace {

std::string system_error(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    static std::atomic<unsigned> counter{0};
    // A name no other writer uses: pid and a counter, retried if taken.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = path_ + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // O_EXCL makes open fail with EEXIST if the name is taken; only that error is worth
        // another name.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) fail(KAVREL_ANALYSIS_FILE_ERROR, system_error("cannot create", path_));
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(temporary_.c_str());
}

void AtomicFile::write(const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t done = ::write(fd_, p, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) fail(KAVREL_ANALYSIS_FILE_ERROR, system_error("cannot write", path_));
        p += done;
        count -= static_cast<size_t>(done);
    }
}

void AtomicFile::close() {
    if (fd_ < 0) return;
    const int result = ::close(fd_);
    // Cleared before the result is checked, so the destructor cannot close the same descriptor
    // twice.
    fd_ = -1;
    if (result != 0) fail(KAVREL_ANALYSIS_FILE_ERROR, system_error("cannot write", path_));
}

void AtomicFile::rename() {
    close();
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
        fail(KAVREL_ANALYSIS_FILE_ERROR, system_error("cannot rename the finished file to", path_));
    renamed_ = true;
}

}  // namespace kavrel::analysis
