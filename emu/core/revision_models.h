// Model factories: a model on every board, or on one revision only (the
// FPGA blocks the earlier board does not reach, the devices only its bridge
// and bus carry).
#pragma once

#include <memory>

#include "emu/core/board.h"

namespace kavrel::emu {

template <class T>
std::unique_ptr<Model> make_model(Board& board) {
    return std::make_unique<T>(board);
}

template <class T>
std::unique_ptr<Model> make_revision_d_model(Board& board) {
    if (board.revision != kRevisionD) return nullptr;
    return std::make_unique<T>(board);
}

template <class T>
std::unique_ptr<Model> make_earlier_board_model(Board& board) {
    if (board.revision != kRevisionEarly) return nullptr;
    return std::make_unique<T>(board);
}

}  // namespace kavrel::emu
