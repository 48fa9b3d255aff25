// The metrics as JSON (the key names live here only) and as text lines.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

nlohmann::ordered_json result_json(const kavrel_analysis_result& result);
std::string result_text(const kavrel_analysis_result& result);
nlohmann::ordered_json histogram_json(const kavrel_histogram_result& result);

// A copy of `text` in memory a C caller releases with kavrel_analysis_free.
char* c_text(const std::string& text);

}  // namespace kavrel::analysis
