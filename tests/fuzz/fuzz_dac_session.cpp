// The DAC session export over any pair of texts (cut at the first zero
// byte): a defined status, and a refused list changes no field.
#include <cstring>
#include <memory>

#include "brdctl/core/context.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brdctl::BoardRecord& board = brdctl::context().boards[0];
    board = {};
    static auto before = std::make_unique<brdctl::BoardRecord>();
    *before = board;
    fuzz::TwoTexts t = fuzz::two_texts(data, size);
    const int32_t status = KAVREL72BrdCtrl_Initialize_DAC_Session(t.first.data(), t.second.data());
    fuzz::check(status == KAVREL_OK || status == KAVREL_LIST_MISMATCH || status == KAVREL_BEYOND_LIMITS);
    if (status == KAVREL_BEYOND_LIMITS) fuzz::check(std::memcmp(before.get(), &board, sizeof board) == 0);
    if (status == KAVREL_OK) {
        fuzz::check(board.dac_formatpattern_count >= 0 && board.dac_formatpattern_count <= brdctl::kPatternSlots);
        fuzz::check(board.dac_lanemapping_count >= 0 && board.dac_lanemapping_count <= brdctl::kLanePairs);
        fuzz::check(board.dac_bitpack_count >= 0 && board.dac_bitpack_count <= brdctl::kBitpackEntries);
    }
    return 0;
}
