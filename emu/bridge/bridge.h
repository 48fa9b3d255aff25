// The board's FTDI bridge: four ports (more or fewer when "ftdi_ports" says
// so), each with serial <serial8> + letter and description "KAVREL72 " +
// letter. Other models attach the devices behind the ports.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "emu/bridge/bridge_port.h"
#include "emu/core/model.h"

namespace kavrel::emu {

class Board;

class Bridge final : public Model {
public:
    // The ports the board's devices sit behind.
    static constexpr int kPortA = 0;  // the SPI bridge
    static constexpr int kPortC = 2;  // the side channel
    static constexpr int kPortD = 3;  // the JTAG chain (earlier board)
    static constexpr int kMaxPorts = 16;

    explicit Bridge(Board& board);

    // Ports the board shows to the host now.
    int shown_ports() const { return static_cast<int>(shown_); }
    // Any port up to kMaxPorts, shown or not; nullptr beyond.
    BridgePort* port(int index);
    std::string serial(int index) const;

private:
    Board& board_;
    int64_t shown_ = 4;
    std::array<std::unique_ptr<BridgePort>, kMaxPorts> ports_;
};

}  // namespace kavrel::emu
