// FX3 firmware download into the FX3's RAM through its USB boot loader.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/c_guard.h"
#include "hostlink/fx3_image.h"
#include "hostlink/state.h"
#include "kavrel/hostlink.h"

namespace kavrel::hostlink {

namespace {

constexpr uint8_t kBootLoader = 0xA0;
constexpr size_t kMaxRequestBytes = 4096;
// Also bounds what read_file keeps in memory.
constexpr size_t kMaxImageBytes = 1 << 20;  // far above the FX3's 512 KiB of RAM

// Boot loader addresses: bits 15..0 in wValue, bits 31..16 in wIndex.
bool boot_request(usb::Device& device, bool in, uint32_t address, std::span<uint8_t> data) {
    // A data stage that moves fewer bytes than asked counts as failed. Address 0x40012345 goes out
    // as wValue 0x2345 and wIndex 0x4001.
    size_t transferred = 0;
    const usb::ControlRequest r{in ? kVendorIn : kVendorOut, kBootLoader, static_cast<uint16_t>(address & 0xFFFF),
                                static_cast<uint16_t>(address >> 16)};
    return device.control(r, data, kEndpointTimeoutMs, transferred) && transferred == data.size();
}

std::optional<std::vector<uint8_t>> read_file(const char* path) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return std::nullopt;
    // One byte more than the limit, so that an oversized file shows without being sized first: a 2
    // MiB file yields 1048577 bytes, which download_to_ram rejects. An empty file yields an empty
    // vector, which ends as a bad image, not as a file error.
    std::vector<uint8_t> bytes(kMaxImageBytes + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

int32_t download_to_ram(const char* path) {
    // A device list of its own: the device of the other functions is untouched.
    auto devices = usb::list_devices();
    std::unique_ptr<usb::Device> device = devices.empty() ? nullptr : devices[0]->open(false);
    if (!device) return HOSTLINK_FAILED;
    // A one-byte read at address 0 shows whether the boot loader answers, before the file is even
    // opened.
    uint8_t probe = 0;
    if (!boot_request(*device, true, 0, {&probe, 1})) return HOSTLINK_FAILED;

    const auto bytes = read_file(path);
    if (!bytes) return HOSTLINK_FILE_ERROR;
    // The whole image is parsed and its checksum compared before the first write, so a damaged
    // file leaves the RAM as it was.
    const auto image = bytes->size() > kMaxImageBytes ? std::nullopt : parse_fx3_image(*bytes);
    if (!image) return HOSTLINK_BAD_IMAGE;

    for (const auto& section : image->sections) {
        // A section of 10000 bytes goes out as 4096, 4096 and 1808 bytes at offsets 0, 4096 and
        // 8192. A failure midway leaves the earlier pieces in RAM.
        for (size_t at = 0; at < section.data.size(); at += kMaxRequestBytes) {
            const size_t n = std::min(kMaxRequestBytes, section.data.size() - at);
            // Copied because boot_request takes a writable span and the image is const.
            std::vector<uint8_t> piece(section.data.begin() + at, section.data.begin() + at + n);
            if (!boot_request(*device, false, section.address + static_cast<uint32_t>(at), piece))
                return HOSTLINK_RAM_WRITE_FAILED;
        }
    }
    // A write without data to the entry address starts the program, so it comes after all
    // sections. An image not marked executable is only loaded.
    if (image->executable && !boot_request(*device, false, image->entry, {}))
        return HOSTLINK_RAM_WRITE_FAILED;
    return HOSTLINK_OK;
}

}  // namespace

}  // namespace kavrel::hostlink

extern "C" int32_t Dwld_Fw_To_FX3_RAM(const char* path) {
    return kavrel::c_guard<int32_t>(HOSTLINK_FAILED, [&] { return kavrel::hostlink::download_to_ram(path); });
}
