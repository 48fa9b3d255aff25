// Pattern conversion: the output file, the block-by-block conversion, and
// the two converter exports (offset-binary and two's-complement codes, in
// both board builds).
#include "brdctl/dac/pattern_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "brdctl/core/board_profile.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/pattern_codes.h"
#include "brdctl/dac/pattern_rows.h"
#include "brdctl/dac/pattern_text.h"
#include "kavrel/brdctl.h"

using namespace kavrel::brdctl;
namespace {
[[nodiscard]] int32_t convert(ConversionRequest request) {
    // The earlier board has no bit packing: it always interleaves bytes (and
    // trims the codes) whatever its session says.
    request.bit_packing_allowed = board_profile().packs_bits;
    return kavrel::c_guard<int32_t>(KAVREL_CONVERT_BEYOND_LIMITS, [&] { return convert_pattern(context(), request); });
}
}  // namespace
extern "C" {
int32_t KAVREL72BrdCtrl_Offset_BinRep(const char* input_path, const char* delimiters, const char* output_folder,
                                      const int32_t* line_multipliers, const int32_t* byte_channels, int32_t byte_count,
                                      int32_t values_per_line, char* names, char* values) {
    return convert({input_path, delimiters, output_folder, line_multipliers, byte_channels, byte_count, values_per_line,
                    names, values, true});
}
int32_t KAVREL72BrdCtrl_Twos_Complement(const char* input_path, const char* delimiters, const char* output_folder,
                                        const int32_t* line_multipliers, const int32_t* byte_channels,
                                        int32_t byte_count, int32_t values_per_line, char* names, char* values) {
    return convert({input_path, delimiters, output_folder, line_multipliers, byte_channels, byte_count, values_per_line,
                    names, values, false});
}
}  // extern "C"

namespace kavrel::brdctl {

namespace {

// The layout of a row and n, its data bytes (byte interleaving) or twice
// its channel-sample cells (bit packing), which sizes blocks and rows.
struct RowLayout {
    bool packed = false;
    InterleavedRows interleaved;
    PackedRows packing;
    uint64_t n = 0;
};

// Bit packing needs both the board build to allow it and the session's setting to be exactly 1;
// anything else falls to byte interleaving. A row's n comes from the board record, while the bytes
// written in a row come from the caller's byte_channels.
[[nodiscard]] int32_t prepare_layout(const BoardRecord& r, const ConversionRequest& q, RowLayout& layout) {
    layout.packed = q.bit_packing_allowed && r.dac_bitpacking == 1;
    if (layout.packed) {
        if (layout.packing.prepare(r) != KAVREL_OK) return KAVREL_CONVERT_BEYOND_LIMITS;
        const BitpackLayout& cells = layout.packing.layout();
        // Held to what a line store can take at all, so that the block size
        // below cannot wrap around; larger layouts are refused there.
        layout.n = 2 * std::min(uint64_t{cells.max_channel} * cells.max_sample, kLineStoreLines);
        return KAVREL_OK;
    }
    // A count of 0 may come with a null pointer, since the span below is then empty.
    if (q.byte_count > 0 && !q.byte_channels) return KAVREL_CONVERT_BEYOND_LIMITS;
    if (r.dac_formatpattern_count < 0 || r.dac_formatpattern_count > kPatternSlots) return KAVREL_CONVERT_BEYOND_LIMITS;
    const std::span<const int32_t> channels(q.byte_channels, static_cast<size_t>(q.byte_count));
    if (layout.interleaved.prepare(r, channels) != KAVREL_OK) return KAVREL_CONVERT_BEYOND_LIMITS;
    // Format pattern entries of channel 0 carry no data and are left out: channels 1, 1, 2, 2, 0,
    // 0 give n = 4.
    for (int32_t i = 0; i < r.dac_formatpattern_count; ++i) layout.n += r.dac_formatpattern_channel[i] != 0;
    return KAVREL_OK;
}

[[nodiscard]] int32_t check_request(const ConversionRequest& q) {
    if (!q.input_path || !q.delimiters || !q.output_folder || !q.names || !q.values)
        return KAVREL_CONVERT_BEYOND_LIMITS;
    // The negative case is tested first, so the cast to unsigned keeps the value.
    if (q.values_per_line < 0 || static_cast<uint32_t>(q.values_per_line) > kMaxValuesPerLine || q.byte_count < 0)
        return KAVREL_CONVERT_BEYOND_LIMITS;
    if (std::strlen(q.output_folder) > kMaxOutputFolderLength) return KAVREL_CONVERT_BEYOND_LIMITS;
    if (std::strstr(q.input_path, ".kvr") && !q.line_multipliers) return KAVREL_CONVERT_BEYOND_LIMITS;
    return KAVREL_OK;
}

}  // namespace

int32_t convert_pattern(Context& ctx, const ConversionRequest& q) {
    if (const int32_t s = check_request(q); s != KAVREL_OK) return s;
    const BoardRecord* r = ctx.current();
    if (!r) return KAVREL_CONVERT_NO_BOARD;
    RowLayout layout;
    if (const int32_t s = prepare_layout(*r, q, layout); s != KAVREL_OK) return s;
    if (layout.n == 0) return KAVREL_CONVERT_NO_LAYOUT;
    if (layout.n > kLineStoreLines / kBlockLinesPerEntry) return KAVREL_CONVERT_BEYOND_LIMITS;
    const uint64_t block_lines = kBlockLinesPerEntry * layout.n;

    CodeRule rule;
    if (scaling_factor(q.names, q.values, rule.factor) != KAVREL_OK) return KAVREL_CONVERT_BEYOND_LIMITS;
    rule.offset_binary = q.offset_binary;
    rule.multipliers = std::strstr(q.input_path, ".kvr") ? q.line_multipliers : nullptr;
    rule.trim_bits = layout.packed ? 0 : trim_bits_for(r->dac_numberofbits);

    const FileHandle input = open_input_file(q.input_path);
    if (!input) return KAVREL_CONVERT_INPUT_ERROR;
    PatternOutput output(std::string(q.output_folder) + "/" + kPatternFileName);
    if (!output.is_open()) return KAVREL_CONVERT_OUTPUT_ERROR;

    const auto a = static_cast<uint32_t>(q.values_per_line);
    std::vector<int32_t>& store = dac_state().line_store;
    store.resize(block_lines * a);
    PatternTextReader reader(input.get(), q.delimiters, a);
    uint64_t total = 0;
    for (;;) {
        const size_t lines = reader.read(store.data(), block_lines);
        if (reader.failed()) return KAVREL_CONVERT_INPUT_ERROR;
        if (lines == 0) break;
        convert_codes(store.data(), lines, a, total, rule);
        const uint64_t rows = uint64_t{lines} * a * 2 / layout.n;  // a part row is dropped
        const LineBlock block{store.data(), lines, a};
        if (layout.packed)
            layout.packing.write(block, rows, output);
        else
            layout.interleaved.write(block, rows, output);
        if (!output.good()) return KAVREL_CONVERT_OUTPUT_ERROR;
        total += lines;
        if (lines < block_lines) break;
    }
    if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return KAVREL_CONVERT_BEYOND_LIMITS;
    if (!output.commit()) return KAVREL_CONVERT_OUTPUT_ERROR;
    return static_cast<int32_t>(total);
}

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
constexpr int kNameAttempts = 100;

}  // namespace

PatternOutput::PatternOutput(std::string path) : path_(std::move(path)), buffer_(kBufferBytes) {
    // A fresh name that no other file has: created exclusively, with the
    // permissions an ordinary new file gets.
    for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
        temporary_ = path_ + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) break;
            continue;
        }
        file_ = FileHandle(::fdopen(fd, "wb"));
        if (!file_) {
            ::close(fd);
            std::remove(temporary_.c_str());
            break;
        }
    }
    if (!file_) temporary_.clear();
}

PatternOutput::~PatternOutput() {
    file_ = FileHandle();  // closed before its temporary name goes
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

void PatternOutput::flush() {
    if (used_ && good_ && std::fwrite(buffer_.data(), 1, used_, file_.get()) != used_) good_ = false;
    used_ = 0;
}

bool PatternOutput::commit() {
    if (!file_) return false;
    flush();
    const bool closed = std::fclose(file_.release()) == 0;
    if (!good_ || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
    temporary_.clear();
    return true;
}

}  // namespace kavrel::brdctl
