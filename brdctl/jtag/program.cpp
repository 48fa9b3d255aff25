#include "brdctl/jtag/program.h"

#include <algorithm>
#include <array>

#include "brdctl/jtag/chain.h"
#include "brdctl/jtag/jtag_state.h"
#include "brdctl/jtag/tap.h"

namespace kavrel::brdctl {

namespace {

constexpr size_t kPinsPerBit = 3;
constexpr size_t kPinsPerByte = 8 * kPinsPerBit;
// Files of these parts begin with 44 bytes the device must not see.
constexpr long kSkippedHeaderBytes = 44;

bool skips_header(uint32_t idcode) { return (idcode > 0x2080000 && idcode < 0x2086000) || idcode == 0x20B40DD; }

// The 24 pin bytes of every file byte for the pin state's other bits.
using ByteExpansion = std::array<std::array<uint8_t, kPinsPerByte>, 256>;

void expand_bytes(ByteExpansion& table, uint8_t base) {
    for (size_t v = 0; v < table.size(); ++v)
        for (size_t bit = 0; bit < 8; ++bit) {
            const auto low = static_cast<uint8_t>(base | ((v >> bit) & 1u) << 1);
            uint8_t* cycle = &table[v][bit * kPinsPerBit];
            cycle[0] = low;
            cycle[1] = low | kJtagTck;
            cycle[2] = low;
        }
}

}  // namespace

uint32_t lead_in_clocks(const JtagState& s) {
    const auto families = jtag_families();
    const auto f = static_cast<size_t>(s.family_index);
    return f < families.size() ? families[f].lead_in_clocks : 0;
}

void stream_lead_in(Jtag& j, uint32_t clocks) {
    const auto low = static_cast<uint8_t>((j.state.pin_state & ~(kJtagTck | kJtagTms)) | kJtagTdi);
    constexpr size_t kClocksPerRun = 512;
    std::array<uint8_t, kClocksPerRun * kPinsPerBit> run;
    for (size_t i = 0; i < run.size(); i += kPinsPerBit) {
        run[i] = run[i + 2] = low;
        run[i + 1] = low | kJtagTck;
    }
    for (uint32_t done = 0; done < clocks;) {
        const uint32_t n = std::min<uint32_t>(clocks - done, kClocksPerRun);
        buffer_pin_run(j, run.data(), n * kPinsPerBit);
        done += n;
    }
    j.state.pin_state = low;
}

long stream_file_bits(Jtag& j, std::FILE* file, long size, long skip) {
    JtagState& s = j.state;
    const auto base = static_cast<uint8_t>(s.pin_state & ~(kJtagTck | kJtagTdi | kJtagTms));
    ByteExpansion table;
    expand_bytes(table, base);

    constexpr size_t kBytesPerRun = 256;
    std::array<uint8_t, kBytesPerRun * kPinsPerByte> run;
    long done = 0;
    int last = -1;
    while (done < size) {
        const size_t want = static_cast<size_t>(std::min<long>(size - done, static_cast<long>(kJtagFileChunk)));
        const size_t got = std::fread(s.file_chunk, 1, want, file);
        size_t i = 0;
        // Header bytes are read and dropped.
        while (i < got && done + static_cast<long>(i) < skip) ++i;
        while (i < got) {
            const size_t n = std::min(got - i, kBytesPerRun);
            for (size_t k = 0; k < n; ++k)
                std::copy_n(table[s.file_chunk[i + k]].data(), kPinsPerByte, &run[k * kPinsPerByte]);
            buffer_pin_run(j, run.data(), n * kPinsPerByte);
            last = s.file_chunk[i + n - 1];
            i += n;
        }
        done += static_cast<long>(got);
        if (got < want) break;  // the file ended early, or cannot be read
    }
    // TDI keeps the last bit sent.
    if (last >= 0) s.pin_state = static_cast<uint8_t>(base | (last >> 7) << 1);
    return done;
}

void jtag_stream_file(Jtag& j, std::FILE* file, uint32_t idcode) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fprintf(stderr, "Error: End of file could not be located!");
        return;
    }
    const long size = std::ftell(file);
    j.state.stream_pending = true;
    std::printf("Info: Programming file size: %ld\n", size);
    std::fseek(file, 0, SEEK_SET);
    std::printf("Info: Start configuration process.\nPlease wait...");
    stream_file_bits(j, file, size, skips_header(idcode) ? kSkippedHeaderBytes : 0);
    std::printf("done\n");
}

void jtag_program_device(Jtag& j, int32_t device, std::FILE* file, uint32_t idcode) {
    const uint32_t instruction = idcode != 0 ? kJtagProgram : kJtagBypass;
    jtag_load_instruction(j, device, instruction);
    if (instruction == kJtagBypass) return;
    j.state.pin_state |= kJtagTdi;
    jtag_write_pins(j, j.state.pin_state);
    jtag_enter_shift_dr(j);
    // Pending from the lead-in on, so that its tail leaves in SHIFT_DR even
    // when the file's end cannot be found, instead of lengthening the next
    // attempt's lead-in.
    j.state.stream_pending = true;
    stream_lead_in(j, lead_in_clocks(j.state));
    jtag_stream_file(j, file, idcode);
    // Its first direct byte sends what is still buffered.
    jtag_exit_shift_dr(j);
    jtag_run_idle(j);
}

void jtag_startup(Jtag& j, int32_t device) {
    jtag_load_instruction(j, device, kJtagStartup);
    jtag_run_idle(j);
    const auto low = static_cast<uint8_t>(j.state.pin_state & ~kJtagTck);
    for (int i = 0; i < kJtagStartupCycles; ++i) {
        jtag_write_pins(j, low);
        jtag_write_pins(j, low | kJtagTck);
    }
    j.state.pin_state = low | kJtagTck;
    jtag_reset(j);
}

int32_t jtag_check_status(Jtag& j, int32_t device) {
    std::printf("Info: Checking Status\n");
    jtag_load_instruction(j, device, kJtagCheckStatus);
    jtag_enter_shift_dr(j);
    const JtagChainEntry& e = chain_device(j.state, device);
    // The clocks that bring device d's configuration-done bit to TDO
    // (1348 for the expected device alone in the chain).
    const int64_t m = 3 * (int64_t{e.pin_count} - int64_t{e.done_pin}) + j.state.device_count - device + 1;
    if (m > 0) {
        j.state.pin_state &= static_cast<uint8_t>(~(kJtagTck | kJtagTdi | kJtagTms));
        for (int64_t i = 0; i < m; ++i) write_cycle(j);
    }
    const uint32_t done = jtag_shift(j, 1, 0, false);
    jtag_exit_shift_dr(j);
    jtag_run_idle(j);
    return done == 1 ? 0 : 1;
}

}  // namespace kavrel::brdctl
