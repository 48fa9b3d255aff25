// The virtual board's capture-source descriptions, a host's text (cut at the
// first zero byte): refused, or a source whose stream reads back the same
// from each rewind, at odd byte positions too.
#include <cstdint>
#include <string>
#include <vector>

#include "emu/transport/fx3_transport.h"
#include "fuzz_input.h"
#include "kavrel/emu.h"

namespace {

namespace vt = kavrel::emu::transport;

std::vector<uint8_t> stream_start(int board) {
    std::vector<uint8_t> bytes(301);
    // One byte first, so the longer read starts at an odd byte.
    const auto one = vt::fx3_bulk_in(board, {bytes.data(), 1});
    const auto rest = vt::fx3_bulk_in(board, {bytes.data() + 1, bytes.size() - 1});
    kavrel::fuzz::check(one.completed && one.length == 1 && rest.completed && rest.length == bytes.size() - 1);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int board = kavrel_emu_plug("FUZZ0001", 1);
    const std::string description = kavrel::fuzz::two_texts(data, size).first;
    if (kavrel_emu_set_source(board, description.c_str()) != 0) return 0;
    const std::vector<uint8_t> first = stream_start(board);
    kavrel::fuzz::check(kavrel_emu_set_source(board, description.c_str()) == 0);
    kavrel::fuzz::check(stream_start(board) == first);
    return 0;
}
