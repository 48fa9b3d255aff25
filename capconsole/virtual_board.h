// The board --virtual plugs: the serial the console connects to and a tone
// per channel, laid out in the stream by the console's channel pattern.
#pragma once

#include <string>
#include <vector>

#include "capconsole/options.h"

namespace kavrel::capconsole {

// The capture source description of that board (grammar in kavrel/emu.h).
std::string virtual_source_description();

// Plugs the board and applies the settings; on failure the message says why.
bool plug_virtual_board(const std::vector<VirtualSetting>& settings, std::string& error);

}  // namespace kavrel::capconsole
