// The per-channel capture files: their names, and appending samples to them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/file_handle.h"

namespace kavrel::brdctl {

// A capture path names a file "ADC Temp.bin" (12 characters) in a folder;
// the channel files live in that folder's "Quorvex Data". Paths and names are
// at most this long.
inline constexpr size_t kCapturePathMax = 99;
inline constexpr size_t kCapturePathSuffix = 12;
inline constexpr int kMaxCaptureChannels = 32;

// "<folder>/Quorvex Data/ADC Temp<channel>.bin"; false (out unchanged) when
// the path is shorter than 12 characters or it or the name is too long.
bool channel_file_name(const char* capture_path, int channel, std::string& out);

// Writes `count` samples of `sample_bytes` (2 or 4) bytes each, little-endian;
// `samples` holds them as 16-bit halves, low half first. False when the file
// took fewer bytes.
bool write_samples(std::FILE* file, const uint16_t* samples, size_t count, size_t sample_bytes);

// The files of channels 0..channels-1. A capture is written under temporary
// names beside the final ones ("<name>.partial"), across all the calls of a
// multi-cycle capture, and takes the final names only once complete, so a
// failed capture never leaves a partial file under a final name and files of
// an earlier capture stay as they were until the new one replaces them.
// Files are closed on every path.
class CaptureFiles {
public:
    CaptureFiles() = default;
    ~CaptureFiles() { close(); }
    CaptureFiles(const CaptureFiles&) = delete;
    CaptureFiles& operator=(const CaptureFiles&) = delete;

    // `create` starts the temporaries empty (first cycle); otherwise they are
    // continued and must exist. KAVREL_FILE_ERROR when one cannot be opened
    // (those opened so far are closed again); names must be valid.
    int32_t open(const char* capture_path, int channels, bool create);
    // Appends with write_samples; KAVREL_FILE_ERROR when that fails.
    int32_t append(int channel, const uint16_t* samples, size_t count, size_t sample_bytes);
    // Closes the files; KAVREL_FILE_ERROR when buffered samples could not
    // be written out.
    int32_t finish();
    void close() { finish(); }
    // After finish on the capture's last call: the temporaries take the final
    // names. KAVREL_FILE_ERROR (temporaries removed) when one cannot.
    int32_t publish();
    // Closes and removes the temporaries: the capture failed.
    void discard();

private:
    FileHandle files_[kMaxCaptureChannels];
    std::string names_[kMaxCaptureChannels];
    int count_ = 0;
    int named_ = 0;
};

}  // namespace kavrel::brdctl
