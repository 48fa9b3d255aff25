/*
 * Builds the paths of the capture files and writes one channel's samples to disk, reporting
 * failure through a message and a false return.
 */
#include "capconsole/channel_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_handle.h"

namespace kavrel::capconsole {

namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
    // "out" and "out/" both lead to "out/Capture0_Ch1.bin". An empty folder gets no slash, which
    // would turn the name into a path from the root.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string capture_file_name(const std::string& folder, int iteration, int channel) {
    return in_folder(folder, "Capture" + std::to_string(iteration) + "_Ch" + std::to_string(channel) + ".bin");
}

std::string capture_path(const std::string& folder) { return in_folder(folder, "ADC Temp.bin"); }

bool write_channel_file(const std::string& path, const uint16_t* samples, size_t count, std::string& error) {
    FileHandle file(path.c_str(), "wb");
    if (!file) {
        error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(samples, sizeof *samples, count, file.get()) == count;
    // Saved before closing, since close may change errno; the message below uses this value when
    // the write failed and the later one when only the close did.
    const int write_errno = errno;
    // A full disk may show only when the buffered rest is flushed.
    const bool closed = file.close();
    if (!written || !closed) {
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

}  // namespace kavrel::capconsole
