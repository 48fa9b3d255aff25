// Pattern uploads of 16-bit words to a virtual board through the exports:
// a DAC session configured for them, then every chunk, by file or by array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavrel::bench {

// A pattern of `words` 16-bit words, bytes that repeat rarely.
std::vector<uint8_t> upload_pattern(uint32_t words);
// Configuration, start and a file upload call per chunk; the first failing status.
int32_t upload_by_file(const std::string& path, uint32_t words);
// Configuration and Write_to_DAC of the whole pattern; the first failing status.
int32_t upload_by_array(const std::vector<uint8_t>& pattern);

}  // namespace kavrel::bench
