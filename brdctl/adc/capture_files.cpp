#include "brdctl/adc/capture_files.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

bool channel_file_name(const char* capture_path, int channel, std::string& out) {
    const size_t length = std::strlen(capture_path);
    if (length < kCapturePathSuffix || length > kCapturePathMax || channel < 0) return false;
    std::string name(capture_path, length - kCapturePathSuffix);
    name += "Quorvex Data/ADC Temp";
    name += std::to_string(channel);
    name += ".bin";
    if (name.size() > kCapturePathMax) return false;
    out = std::move(name);
    return true;
}

bool write_samples(std::FILE* file, const uint16_t* samples, size_t count, size_t sample_bytes) {
    const size_t halves = count * sample_bytes / 2;
    if constexpr (std::endian::native == std::endian::little) {
        return std::fwrite(samples, sizeof(uint16_t), halves, file) == halves;
    } else {
        uint8_t bytes[4096];
        for (size_t done = 0; done < halves;) {
            const size_t n = std::min(halves - done, sizeof bytes / 2);
            for (size_t i = 0; i < n; ++i) {
                bytes[2 * i] = static_cast<uint8_t>(samples[done + i]);
                bytes[2 * i + 1] = static_cast<uint8_t>(samples[done + i] >> 8);
            }
            if (std::fwrite(bytes, 2, n, file) != n) return false;
            done += n;
        }
        return true;
    }
}

namespace {

constexpr char kTemporarySuffix[] = ".partial";
constexpr char kReplacedSuffix[] = ".replaced";

std::string temporary_name(const std::string& name) { return name + kTemporarySuffix; }

// A temporary of an earlier call, continued at its end; nullptr when missing.
std::FILE* continue_file(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "r+b");
    if (f && std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// The temporary takes the final name without a rename over the older file
// there: ext4 writes a file out in full before it lets it replace another by
// rename, which would hold the readback for as long as the disk needs. The
// older file steps aside, the new one takes its name, and the older is
// removed; when the second rename fails, the older is put back.
bool take_final_name(const std::string& temporary, const std::string& name) {
    const std::string aside = name + kReplacedSuffix;
    const bool older = std::rename(name.c_str(), aside.c_str()) == 0;
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
        if (older) std::rename(aside.c_str(), name.c_str());
        return false;
    }
    if (older) std::remove(aside.c_str());
    return true;
}

}  // namespace

int32_t CaptureFiles::open(const char* capture_path, int channels, bool create) {
    close();
    named_ = 0;
    for (int c = 0; c < channels && c < kMaxCaptureChannels; ++c) {
        std::FILE* f = nullptr;
        if (channel_file_name(capture_path, c, names_[c])) {
            named_ = c + 1;
            const std::string temporary = temporary_name(names_[c]);
            f = create ? std::fopen(temporary.c_str(), "wb") : continue_file(temporary);
        }
        if (!f) {
            discard();
            return KAVREL_FILE_ERROR;
        }
        files_[count_++] = FileHandle(f);
    }
    return KAVREL_OK;
}

int32_t CaptureFiles::publish() {
    for (int c = 0; c < named_; ++c)
        if (!take_final_name(temporary_name(names_[c]), names_[c])) {
            discard();
            return KAVREL_FILE_ERROR;
        }
    named_ = 0;
    return KAVREL_OK;
}

void CaptureFiles::discard() {
    close();
    for (int c = 0; c < named_; ++c) std::remove(temporary_name(names_[c]).c_str());
    named_ = 0;
}

int32_t CaptureFiles::append(int channel, const uint16_t* samples, size_t count, size_t sample_bytes) {
    if (channel < 0 || channel >= count_) return KAVREL_FILE_ERROR;
    return write_samples(files_[channel].get(), samples, count, sample_bytes) ? KAVREL_OK : KAVREL_FILE_ERROR;
}

int32_t CaptureFiles::finish() {
    int32_t status = KAVREL_OK;
    for (int c = 0; c < count_; ++c)
        if (std::fclose(files_[c].release()) != 0) status = KAVREL_FILE_ERROR;
    count_ = 0;
    return status;
}

}  // namespace kavrel::brdctl
