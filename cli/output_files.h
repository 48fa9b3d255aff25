// Capture files the tool writes: the analysis library's formats by their
// option names, the folder checked before a board is touched, and the names
// a write makes.
#pragma once

#include <string>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::cli {

// "sigmf", "npy", "raw", "csv"; raw is int16 up to 16 bits, int32 above.
kavrel_file_format capture_format(const std::string& name, int bits);

// Throws Failure when the folder of `path` does not exist or cannot be written.
void check_output_folder(const std::string& path, const std::string& option);

std::vector<std::string> capture_file_names(const std::string& base, kavrel_file_format format, int channels);

// Throws Failure with the analysis library's message.
void check_analysis(int32_t status, const std::string& what);

}  // namespace kavrel::cli
