/*
 * Plugs an emulated board under the serial that the console connects to, gives it a signal source,
 * and applies the user's settings in that order. A build without KAVREL_VIRTUAL_BACKENDS gets a
 * version of plug_virtual_board that just reports this and fails.
 */
#include "capconsole/virtual_board.h"

#include <string>

#include "capconsole/builtin_settings.h"
#ifdef KAVREL_VIRTUAL_BACKENDS
#include "kavrel/emu.h"
#endif

namespace kavrel::capconsole {

std::string virtual_source_description() {
    std::string description = "tones:pattern=";
    // Each entry after the first is preceded by a comma: a pattern of 2 then 0 would give
    // "tones:pattern=2,0".
    for (size_t i = 0; i < kReadbackPattern.size(); ++i)
        description += (i ? "," : "") + std::to_string(kReadbackPattern[i]);
    return description;
}

#ifndef KAVREL_VIRTUAL_BACKENDS
bool plug_virtual_board(const std::vector<VirtualSetting>&, std::string& error) {
    error = "this build has no virtual boards (KAVREL_VIRTUAL_BACKENDS=OFF)";
    return false;
}
#else
bool plug_virtual_board(const std::vector<VirtualSetting>& settings, std::string& error) {
    constexpr int32_t kRevisionD = 1;
    const std::string serial(kBoardSerial, kBoardSerialLength);
    // Zero or above identifies the board in the calls that follow; a negative number means that
    // nothing was plugged.
    const int board = kavrel_emu_plug(serial.c_str(), kRevisionD);
    if (board < 0) {
        error = "cannot plug a virtual board";
        return false;
    }
    const std::string source = virtual_source_description();
    if (kavrel_emu_set_source(board, source.c_str()) != 0) {
        error = "the virtual board does not take the source '" + source + "'";
        return false;
    }
    // Settings apply in the order given, so a repeated name is set again. The first one refused
    // ends the loop, with the earlier ones already applied.
    for (const VirtualSetting& s : settings)
        if (kavrel_emu_set(board, s.name.c_str(), s.value) != 0) {
            error = "the virtual board has no setting '" + s.name + "' that takes " + std::to_string(s.value);
            return false;
        }
    return true;
}
#endif

}  // namespace kavrel::capconsole
