// FPGA download in fast passive parallel mode: announce, stream, poll.
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/c_guard.h"
#include "hostlink/state.h"
#include "kavrel/hostlink.h"

namespace kavrel::hostlink {

namespace {

constexpr uint8_t kDownloadStart = 0xB2;
constexpr uint8_t kDownloadStatus = 0xB1;
// Must not exceed the size of State::transfer_buffer (1 MiB), through which each chunk is staged.
constexpr uint32_t kChunkBytes = 65536;
constexpr int kStatusPolls = 10;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Closes the file on every return path; `f` is null when the path is null or cannot be opened, so
// users test it first.
struct File {
    std::FILE* f;
    explicit File(const char* path) : f(path ? std::fopen(path, "rb") : nullptr) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

// Sends the first `count` bytes of the file through Write_To_FPGA; bytes beyond `count` are
// ignored. A failure midway leaves the earlier chunks sent.
int32_t stream_file(uint32_t count, const char* path) {
    if (count == 0) return HOSTLINK_BULK_WRITE_FAILED;
    File file(path);
    if (!file.f) return HOSTLINK_FILE_ERROR;
    State& s = state();
    // Rounded up, the last chunk taking the rest: 150000 bytes make 3 chunks, two of 65536 and one
    // of 18928.
    const uint32_t chunks = (count + kChunkBytes - 1) / kChunkBytes;
    for (uint32_t i = 0; i < chunks; ++i) {
        const uint32_t length = i + 1 < chunks ? kChunkBytes : count - (chunks - 1) * kChunkBytes;
        // A file shorter than announced must not send stale buffer bytes.
        if (std::fread(s.transfer_buffer.data(), 1, length, file.f) != length) return HOSTLINK_FILE_ERROR;
        if (Write_To_FPGA(length, s.transfer_buffer.data()) != HOSTLINK_OK) return HOSTLINK_BULK_WRITE_FAILED;
    }
    return HOSTLINK_OK;
}

// Size of the file in bytes, or -1 when it cannot be opened or sized.
long long file_size(const char* path) {
    File file(path);
    if (!file.f || std::fseek(file.f, 0, SEEK_END) != 0) return -1;
    return std::ftell(file.f);
}

// The order is the protocol: reset, announce the length, stream the file, send the trailer, poll.
// The file is sized before the announcement because the length goes first.
int32_t download(const char* path) {
    Reset_FX3();
    const long long size = file_size(path);
    // The announcement is 32 bits wide and includes the 2-byte trailer.
    if (size < 0 || size > 0xFFFFFFFFLL - 2) return HOSTLINK_FILE_ERROR;

    // The limit above keeps this sum from wrapping. Sent low byte first: a file of 1000 bytes
    // announces 1002 (0x3EA) as EA 03 00 00.
    const uint32_t announced = static_cast<uint32_t>(size) + 2;
    uint8_t announcement[4] = {static_cast<uint8_t>(announced), static_cast<uint8_t>(announced >> 8),
                               static_cast<uint8_t>(announced >> 16), static_cast<uint8_t>(announced >> 24)};
    if (!vendor_request(false, kDownloadStart, 0, 0, announcement, sizeof announcement)) return HOSTLINK_FAILED;
    sleep_ms(15);

    // An empty file ends here, as stream_file refuses a count of 0.
    if (const int32_t r = stream_file(static_cast<uint32_t>(size), path); r != HOSTLINK_OK) return r;
    const uint8_t trailer[2] = {0, 0};
    if (Write_To_FPGA(sizeof trailer, trailer) != HOSTLINK_OK) return HOSTLINK_BULK_WRITE_FAILED;

    // Only a first status byte of 1 means done. The buffer is zeroed for each poll, so an earlier
    // answer cannot be taken for a new one; a failed request ends the polling at once.
    for (int poll = 0; poll < kStatusPolls; ++poll) {
        uint8_t status[2] = {0, 0};
        if (!vendor_request(true, kDownloadStatus, 0, 0, status, sizeof status)) return HOSTLINK_FAILED;
        if (status[0] == 1) {
            Reset_FX3();
            return HOSTLINK_OK;
        }
        sleep_ms(1);
    }
    return HOSTLINK_FPGA_NOT_DONE;
}

}  // namespace

}  // namespace kavrel::hostlink

extern "C" {

int32_t Write_File_To_FPGA(uint32_t count, const char* path) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_WRITE_FAILED,
                                    [&] { return kavrel::hostlink::stream_file(count, path); });
}

int32_t FPGA_FPP_Fw_Dwnld(const char* path) {
    return kavrel::c_guard<int32_t>(HOSTLINK_FAILED, [&] { return kavrel::hostlink::download(path); });
}

}  // extern "C"
