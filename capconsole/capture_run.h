// The console run: connect, initialise and configure the ADC session and the
// PLL, one software-triggered capture read into memory, one file per
// channel, the timing lines, close.
#pragma once

#include <string>

namespace kavrel::capconsole {

// Writes the capture files into `data_folder` (empty: the current folder);
// the closing "press any key" waits only with `wait_for_key`. Returns the
// process exit status.
int run_capture(const std::string& data_folder, bool wait_for_key);

}  // namespace kavrel::capconsole
