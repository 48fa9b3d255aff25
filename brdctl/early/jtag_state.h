// State the JTAG engine keeps for the library's lifetime.
#pragma once

namespace kavrel::brdctl {

struct JtagState {};

}  // namespace kavrel::brdctl
