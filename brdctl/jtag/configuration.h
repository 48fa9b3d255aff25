// FPGA configuration of the earlier board over JTAG: chain check,
// programming with up to three attempts, then the bridge port back to the
// data path's synchronous bit-bang mode.
#pragma once

#include <cstdint>

#include "brdctl/core/context.h"
#include "brdctl/jtag/pins.h"

namespace kavrel::brdctl {

inline constexpr char kJtagExpectedDevice[] = "5AGZME1E2H29";
inline constexpr int kJtagAttempts = 3;

// On the engine: the chain list of the one device `name`, its check and
// the attempts. 0 when every device to configure reports done, else 109,
// 110, 111 or 113.
int32_t configure_chain(Jtag& j, const char* name, const char* path);

// The whole configuration on the current bridge (KAVREL72BrdCtrl_Load_Firmware
// of this build): 20, 101 without a current bridge, the chain's codes, or
// the D2XX status of a reopen or port set-up that failed afterwards.
int32_t load_firmware_over_jtag(Context& ctx, const char* path);

}  // namespace kavrel::brdctl
