// The FPGA's transceiver reconfiguration controller. Its registers are
// 32-bit words at 0x800400 + 4 x word index; each function of the controller
// (analog settings, eye monitor, streamer) has a group of four words: logical
// channel, command, offset and data. The streamer copies the table in the MIF
// memory into one transceiver channel.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

struct ControllerGroup {
    uint32_t channel;
    uint32_t command;
    uint32_t offset;
    uint32_t data;
};

inline constexpr uint32_t kControllerBase = 0x800400;
constexpr uint32_t controller_word(uint32_t index) { return kControllerBase + 4 * index; }

inline constexpr ControllerGroup kAnalogGroup{controller_word(0x08), controller_word(0x0A), controller_word(0x0B),
                                              controller_word(0x0C)};
inline constexpr ControllerGroup kEyeMonitorGroup{controller_word(0x10), controller_word(0x12),
                                                  controller_word(0x13), controller_word(0x14)};
inline constexpr ControllerGroup kStreamerGroup{controller_word(0x38), controller_word(0x3A),
                                                controller_word(0x3B), controller_word(0x3C)};

inline constexpr uint32_t kControllerWrite = 1;
inline constexpr uint32_t kControllerRead = 2;

enum class OnFailure {
    finish_sequence,  // issue every write; the result is the command write's status
    stop,             // the first failing write ends the sequence with its status
};

// Channel, offset and data, then the write command last, so the controller
// sees a complete request before it acts.
int32_t controller_write(const ControllerGroup& group, uint32_t logical_channel, uint32_t offset, uint32_t value,
                         OnFailure on_failure);

// One analog (PMA) setting of a logical transceiver channel (offset 0 is the
// output swing, VOD).
int32_t write_analog_setting(uint32_t logical_channel, uint32_t parameter_offset, uint32_t value,
                             OnFailure on_failure = OnFailure::finish_sequence);

// Points the streamer of `logical_channel` at the MIF base address and
// starts it. Does not wait for the streaming to finish.
int32_t start_mif_streaming(uint32_t logical_channel);

}  // namespace kavrel::brdctl
