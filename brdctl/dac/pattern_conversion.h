// Conversion of a pattern text file into the binary pattern "DAC_test.bin"
// that the uploads send: values to codes, codes to rows, block by block.
#pragma once

#include <cstdint>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

inline constexpr size_t kMaxOutputFolderLength = 294;
inline constexpr char kPatternFileName[] = "DAC_test.bin";
// The line store holds this many lines; a block is 512 lines per data byte
// (or per packed cell) of a row.
inline constexpr uint64_t kLineStoreLines = 2621440;
inline constexpr uint64_t kBlockLinesPerEntry = 512;

struct ConversionRequest {
    const char* input_path;
    const char* delimiters;
    const char* output_folder;
    const int32_t* line_multipliers;  // kLineMultipliers entries; read for ".kvr" files only
    const int32_t* byte_channels;     // byte_count entries; read in byte interleaving only
    int32_t byte_count;
    int32_t values_per_line;
    char* names;
    char* values;
    bool offset_binary;
    // The session's bit packing applies where the board has it.
    bool bit_packing_allowed = true;
};

// The number of text lines converted, or a negative KAVREL_CONVERT_ result
// (brdctl.h); on a negative result no "DAC_test.bin" was written and an
// earlier one is left as it was.
int32_t convert_pattern(Context& ctx, const ConversionRequest& request);

}  // namespace kavrel::brdctl
