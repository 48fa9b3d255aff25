// Conversion of a pattern text file into the binary pattern "DAC_test.bin"
// that the uploads send: values to codes, codes to rows, block by block. The
// output file is written under a temporary name in the output folder and
// renamed to its own name only when it is complete, so a failed conversion
// leaves neither a partial file nor a damaged earlier one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "brdctl/core/context.h"
#include "common/file_handle.h"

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
[[nodiscard]] int32_t convert_pattern(Context& ctx, const ConversionRequest& request);

class PatternOutput {
public:
    // `path` is the final name; the temporary file is created beside it.
    explicit PatternOutput(std::string path);
    ~PatternOutput();  // removes the temporary file unless committed
    PatternOutput(const PatternOutput&) = delete;
    PatternOutput& operator=(const PatternOutput&) = delete;

    bool is_open() const { return static_cast<bool>(file_); }
    void put(uint8_t byte) {
        if (used_ == buffer_.size()) flush();
        buffer_[used_++] = byte;
    }
    // Room for n bytes (at most 1 MiB) after what is buffered; the caller
    // fills all of them.
    uint8_t* append(size_t n) {
        if (buffer_.size() - used_ < n) flush();
        uint8_t* at = buffer_.data() + used_;
        used_ += n;
        return at;
    }
    // Room for n bytes (at most 1 MiB) after what is buffered, to be taken
    // by advance(); a writer may fill more of it than it takes.
    uint8_t* room(size_t n) {
        if (buffer_.size() - used_ < n) flush();
        return buffer_.data() + used_;
    }
    void advance(size_t n) { used_ += n; }
    // False once a write failed.
    bool good() const { return good_; }
    // Writes what is buffered, closes and renames; false when any of it failed.
    bool commit();

private:
    void flush();

    std::string path_;
    std::string temporary_;
    FileHandle file_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool good_ = true;
};

}  // namespace kavrel::brdctl
