// Factory of a model that exists on the revision-D board only (the earlier
// board reaches none of these FPGA blocks).
#pragma once

#include <memory>

#include "emu/core/board.h"

namespace kavrel::emu {

template <class T>
std::unique_ptr<Model> make_revision_d_model(Board& board) {
    if (board.revision != kRevisionD) return nullptr;
    return std::make_unique<T>(board);
}

}  // namespace kavrel::emu
