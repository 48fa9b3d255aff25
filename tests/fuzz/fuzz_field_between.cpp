// Field extraction and the two number conversions over its result. The
// first two bytes choose the markers.
#include "brdctl/session/value_text.h"
#include "brdctl/session/structured_values.h"
#include "fuzz_input.h"

using namespace kavrel;

// Inputs under two bytes have no markers and are skipped. The conversions also run over the whole
// text; their results are dropped, so there only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view start = fuzz::as_text(data, 1);
    const char end = static_cast<char>(data[1]);
    const std::string_view text = fuzz::as_text(data + 2, size - 2);
    const std::string_view field = brdctl::field_between(text, start, end);
    fuzz::check(field == "0" ||
                (field.data() >= text.data() && field.data() + field.size() <= text.data() + text.size()));
    // With '0' as the end marker, the result "0" contains that marker itself, hence the exception.
    fuzz::check(field.find(end) == field.npos || field == "0");
    brdctl::decimal_number(field);
    brdctl::automatic_base_number(field);
    brdctl::decimal_number(text);
    brdctl::automatic_base_number(text);
    return 0;
}
