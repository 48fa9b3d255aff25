// The console's capture files: one per iteration and channel, raw 16-bit
// samples in the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kavrel::capconsole {

// folder (empty, or ending in '/' or not) + "Capture<iteration>_Ch<channel>.bin".
std::string capture_file_name(const std::string& folder, int iteration, int channel);
// The capture path handed to the readback (not used in memory mode).
std::string capture_path(const std::string& folder);

// Creates (or replaces) the file with the samples. On failure the message
// names the file and the reason.
bool write_channel_file(const std::string& path, const uint16_t* samples, size_t count, std::string& error);

}  // namespace kavrel::capconsole
