// The FX3 firmware of a revision-D board: vendor requests, the FPGA download,
// the boot loader's RAM download, and the bulk endpoints.
#pragma once

#include <cstdint>
#include <span>

#include "emu/core/model.h"

namespace kavrel::emu {

struct ControlSetup {
    uint8_t request_type;  // bit 7: device-to-host
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

class Fx3 final : public Model {
public:
    static constexpr uint8_t kIdentification = 0xE0;
    static constexpr uint8_t kSerial = 0xE1;
    static constexpr uint8_t kRegisterWrite = 0xBA;
    static constexpr uint8_t kRegisterRead = 0xBB;
    static constexpr uint8_t kDownloadStart = 0xB2;
    static constexpr uint8_t kDownloadStatus = 0xB1;
    static constexpr uint8_t kBootLoader = 0xA0;

    explicit Fx3(Board& board);

    // One control transfer; `data` is the data stage (sent or to be filled).
    // False when the device fails the request; `transferred` is the data
    // stage length that moved.
    bool control(const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred);
    // False when the transfer failed or moved fewer bytes than sent.
    bool bulk_out(std::span<const uint8_t> data);

    struct BulkIn {
        bool completed;  // false: this wait timed out
        size_t length;
    };
    // One wait on a bulk IN transfer of out.size() bytes.
    BulkIn bulk_in(std::span<uint8_t> out);
    bool reset();

private:
    bool answer(const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred);
    bool boot_loader(const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred);
    void log(const ControlSetup& setup, std::span<const uint8_t> data, bool ok);
    void download_bytes(std::span<const uint8_t> data);

    Board& board_;
    // FPGA download
    bool downloading_ = false;
    uint32_t announced_ = 0;
    uint32_t received_ = 0;
    uint32_t image_checksum_ = 0;
    int64_t polls_since_arrival_ = 0;
    // settings
    int64_t done_after_polls_ = 0;
    int64_t image_bytes_ = 0;
    int64_t image_checksum_done_ = 0;
    int64_t resets_ = 0;
    int64_t bootloader_absent_ = 0;
    int64_t ram_bytes_ = 0;
    uint32_t ram_checksum_ = 0;
    int64_t ram_entry_ = -1;
};

}  // namespace kavrel::emu
