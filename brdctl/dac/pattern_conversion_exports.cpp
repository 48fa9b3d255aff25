// The two pattern converters: offset-binary and two's-complement codes, in
// both board builds.
#include "brdctl/core/board_profile.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/pattern_conversion.h"

using namespace kavrel::brdctl;

namespace {

int32_t convert(ConversionRequest request) {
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
