// One virtual board: identity, settings, faults, logs, FPGA register file,
// DDR and the models behind them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "emu/core/faults.h"
#include "emu/core/logs.h"
#include "emu/core/model.h"
#include "emu/core/settings.h"
#include "emu/ddr/ddr.h"
#include "emu/core/fpga.h"

namespace kavrel::emu {

inline constexpr int kRevisionD = 1;
inline constexpr int kRevisionEarly = 0;

class Board {
public:
    Board(int id, std::string serial8, int revision);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    const int id;
    const std::string serial;  // 8 characters
    const int revision;        // kRevisionD or kRevisionEarly
    bool present = true;

    Settings settings;
    Faults faults;
    Logs logs;
    Fpga fpga;
    Ddr ddr;

    // Counts one host transfer of each kind given; false when the transfer
    // fails (board gone, or an armed fault). Every kind is counted.
    bool transfer(std::initializer_list<const char*> kinds);

    std::span<const std::unique_ptr<Model>> models() const { return models_; }

    // The firmware type: the low four bits of the "firmware_type" setting.
    int64_t firmware_type() const { return settings.get("firmware_type").value_or(0) & 0xF; }

    template <class T>
    T* model() const {
        for (const auto& m : models_)
            if (auto* p = dynamic_cast<T*>(m.get())) return p;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<Model>> models_;
};

}  // namespace kavrel::emu
