/*
 * Answers the board's USB traffic: control requests, bulk transfers in both directions, and a
 * reset. Each of these first asks the board whether the transfer goes through, which is where
 * failures are injected. Control requests are then answered by request code and logged whether
 * they succeed or not. Bulk output feeds the FPGA image while a download is open and the DDR
 * otherwise; bulk input comes from the DDR. A download runs from the start request that announces
 * its size, through the bulk data, to status polls that report it done.
 */
#include "emu/fx3/fx3.h"

#include <algorithm>
#include <cstring>

#include "emu/core/board.h"
#include "emu/core/bytes.h"
#include "emu/core/checksum.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {
constexpr char kIdentificationText[] = "KAVREL72REVD";
}  // namespace

KAVREL_EMU_MODEL(0, make_revision_d_model<Fx3>);

Fx3::Fx3(Board& board) : board_(board) {
    auto& s = board.settings;
    s.bind("fpga_done_after_polls", &done_after_polls_, 0);
    s.bind_read_only("fpga_image_bytes", [this] { return image_bytes_; });
    s.bind_read_only("fpga_image_checksum", [this] { return image_checksum_done_; });
    s.bind_read_only("fx3_resets", [this] { return resets_; });
    s.bind("bootloader_absent", &bootloader_absent_, 0);
    s.bind_read_only("fx3_ram_bytes", [this] { return ram_bytes_; });
    s.bind_read_only("fx3_ram_checksum", [this] { return static_cast<int64_t>(ram_checksum_); });
    s.bind_read_only("fx3_ram_entry", [this] { return ram_entry_; });
    for (const char* kind : {"control", "register_write", "register_read", "bulk_in", "bulk_in_short", "bulk_out",
                             "bulk_out_short"})
        board.faults.declare(kind);
}

// Records each control request, but a register access only if it succeeded. The entry's length is
// that of the data passed in, even where the copied bytes are cut to the size of the entry's
// buffer.
void Fx3::log(const ControlSetup& setup, std::span<const uint8_t> data, bool ok) {
    kavrel_emu_control entry{};
    entry.request = setup.request;
    entry.device_to_host = (setup.request_type & 0x80) != 0;
    entry.value = setup.value;
    entry.index = setup.index;
    entry.length = static_cast<uint16_t>(data.size());
    if (!data.empty()) std::memcpy(entry.data, data.data(), std::min(data.size(), sizeof entry.data));
    entry.ok = ok;
    board_.logs.control.push_back(entry);

    const bool is_register = setup.request == kRegisterWrite || setup.request == kRegisterRead;
    if (!ok || !is_register) return;
    kavrel_emu_access access{};
    access.address = static_cast<uint32_t>(setup.value) << 16 | setup.index;
    access.value = load_be32(data);
    access.length = static_cast<uint32_t>(data.size());
    access.write = setup.request == kRegisterWrite;
    board_.logs.access.push_back(access);
}

bool Fx3::control(const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred) {
    transferred = 0;
    const char* kind = setup.request == kRegisterWrite  ? "register_write"
                       : setup.request == kRegisterRead ? "register_read"
                                                        : nullptr;
    // Register requests go by two names, so a fault can be aimed at control requests in general or
    // at register reads or writes alone.
    bool ok = kind ? board_.transfer({"control", kind}) : board_.transfer({"control"});
    if (ok) ok = answer(setup, data, transferred);
    if (!ok) transferred = 0;
    // A failed request is logged with its whole buffer, a successful one with just the bytes
    // transferred.
    log(setup, data.first(ok ? transferred : data.size()), ok);
    return ok;
}

// False means a stall. Requests with a fixed direction are refused when sent the other way.
bool Fx3::answer(const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred) {
    const bool in = (setup.request_type & 0x80) != 0;
    // The value field is the upper half: value 0x0093 and index 0xC000 address 0x0093C000.
    const uint32_t address = static_cast<uint32_t>(setup.value) << 16 | setup.index;
    switch (setup.request) {
    case kIdentification:
    case kSerial: {
        if (!in) return false;
        std::fill(data.begin(), data.end(), uint8_t{0});
        const std::string text = setup.request == kSerial ? board_.serial : std::string(kIdentificationText);
        // Shorter text is followed by the zeros filled in above; longer text is cut to the buffer.
        if (!data.empty()) std::memcpy(data.data(), text.data(), std::min(text.size(), data.size()));
        transferred = data.size();
        return true;
    }
    case kRegisterWrite:
        if (in) return false;
        board_.fpga.write(address, data);
        transferred = data.size();
        return true;
    case kRegisterRead:
        if (!in) return false;
        board_.fpga.read(address, data);
        transferred = data.size();
        return true;
    case kDownloadStart:
        if (in || data.size() < 4) return false;
        // The announced image size, which decides how many of the following bulk bytes belong to
        // the image.
        announced_ = load_le32(data.data());
        downloading_ = true;
        received_ = 0;
        image_checksum_ = kFnvOffset;
        polls_since_arrival_ = 0;
        board_.fpga.configured = 0;  // a new download unconfigures the FPGA
        transferred = data.size();
        return true;
    case kDownloadStatus: {
        if (!in) return false;
        std::fill(data.begin(), data.end(), uint8_t{0});
        // The byte count matters after reset(), which closes a download that may still lack bytes;
        // such a download does not report done.
        const bool arrived = !downloading_ && announced_ != 0 && received_ >= announced_;
        // Tested before the poll is counted: with the setting at 2, the polls after arrival read
        // 0, 0, 1.
        if (arrived && !data.empty()) data[0] = polls_since_arrival_ >= done_after_polls_ ? 1 : 0;
        if (arrived) ++polls_since_arrival_;
        transferred = data.size();
        return true;
    }
    case kBootLoader:
        return boot_loader(setup, data, transferred);
    default:
        return false;  // a stall, as the real firmware answers unknown requests
    }
}

bool Fx3::boot_loader(const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred) {
    if (bootloader_absent_) return false;
    // Here the index field is the upper half, the reverse of register requests.
    const uint32_t address = static_cast<uint32_t>(setup.index) << 16 | setup.value;
    if (setup.request_type & 0x80) {  // upload: RAM is not modelled, it reads as zeros
        std::fill(data.begin(), data.end(), uint8_t{0});
        transferred = data.size();
        return true;
    }
    if (data.empty()) {  // a zero-length write starts the program at `address`
        ram_entry_ = address;
        return true;
    }
    ram_bytes_ += static_cast<int64_t>(data.size());
    // Adds up little-endian words; one to three bytes left at the end count in ram_bytes_ but not
    // in the sum.
    for (size_t i = 0; i + 4 <= data.size(); i += 4) ram_checksum_ += load_le32(&data[i]);
    transferred = data.size();
    return true;
}

void Fx3::download_bytes(std::span<const uint8_t> data) {
    // One transfer may run past the end of the image: with 1000 bytes announced and 900 received,
    // a transfer of 256 gives 100 to the image and 156 to the DDR. Taking no more than is missing
    // also keeps received_ from passing announced_, so the subtraction cannot wrap.
    const size_t take = std::min<size_t>(data.size(), announced_ - received_);
    image_checksum_ = fnv1a(image_checksum_, data.first(take));
    received_ += static_cast<uint32_t>(take);
    if (received_ >= announced_) {
        downloading_ = false;
        board_.fpga.configured = 1;
        // Published only on completion, so an unfinished download leaves the figures of the last
        // finished one.
        image_bytes_ = received_;
        image_checksum_done_ = image_checksum_;
    }
    if (take < data.size()) board_.ddr.append(data.subspan(take));
}

bool Fx3::bulk_out(std::span<const uint8_t> data) {
    if (!board_.transfer({"bulk_out"})) return false;
    // A short transfer: the first half lands, and the host sees the shortfall.
    const bool whole = !board_.faults.fails("bulk_out_short");
    if (!whole) data = data.first(data.size() / 2);
    // Logs the size that landed, not the size the host sent; a short transfer of 5 bytes is logged
    // as 2.
    board_.logs.bulk_out.push_back(static_cast<uint32_t>(data.size()));
    if (downloading_)
        download_bytes(data);
    else
        board_.ddr.append(data);
    return whole;
}

Fx3::BulkIn Fx3::bulk_in(std::span<uint8_t> out) {
    if (!board_.transfer({"bulk_in"})) return {false, 0};
    size_t n = out.size();
    // Unlike a short bulk_out, this still reports success, and the halved count tells the host.
    // Only that many bytes are requested from the stream.
    if (board_.faults.fails("bulk_in_short")) n /= 2;
    board_.ddr.read_stream(out.first(n));
    return {true, n};
}

// After a reset in mid-download, bulk output goes to the DDR until a new download starts.
bool Fx3::reset() {
    if (!board_.transfer({})) return false;
    ++resets_;
    // A reset ends an unfinished download; the FPGA keeps its configuration.
    downloading_ = false;
    return true;
}

}  // namespace kavrel::emu
