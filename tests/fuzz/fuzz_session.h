// Shared by the two session targets: one export over the input's two texts,
// on a board record fresh each run, with the invariants every session keeps.
#pragma once

#include <cstring>
#include <memory>

#include "brdctl/core/context.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

namespace kavrel::fuzz {

using SessionExport = int32_t (*)(char* names, char* values);

// The record after the call, or nullptr when the call refused the lists.
inline const brdctl::BoardRecord* run_session(SessionExport initialize, const uint8_t* data, std::size_t size) {
    brdctl::BoardRecord& board = brdctl::context().boards[0];
    board = {};
    static const auto before = std::make_unique<brdctl::BoardRecord>();
    TwoTexts t = two_texts(data, size);
    const int32_t status = initialize(t.first.data(), t.second.data());
    check(status == KAVREL_OK || status == KAVREL_LIST_MISMATCH || status == KAVREL_BEYOND_LIMITS);
    // A refused list changes no field.
    if (status == KAVREL_BEYOND_LIMITS) check(std::memcmp(before.get(), &board, sizeof board) == 0);
    return status == KAVREL_OK ? &board : nullptr;
}

}  // namespace kavrel::fuzz
