// Capture files by format: names, reading and writing.
#pragma once

#include <string>

#include "analysis/files/capture_data.h"
#include "kavrel/analysis.h"

namespace kavrel::analysis {

// The format a path's suffix names (AUTO resolved), or BAD_ARGUMENT.
kavrel_file_format format_of_path(const std::string& path, kavrel_file_format format);
bool format_from_name(std::string_view name, kavrel_file_format& format);

int32_t file_count(kavrel_file_format format, int32_t channels);
// File `index` of a write under `base` (SigMF: 0 meta, 1 data).
std::string file_name(const std::string& base, kavrel_file_format format, int32_t index);

CapturePtr read_capture(const std::string& path, kavrel_file_format format);
void write_capture(const std::string& base, kavrel_file_format format, const kavrel_samples& in,
                   const kavrel_capture_meta& meta);

}  // namespace kavrel::analysis
