// What the readback exports of both board builds share between their
// arguments and the readback: the request of a file readback, the earlier
// entry point's call, and the checks before a readback runs on the current
// board.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/staged_readback.h"
#include "brdctl/adc/readback.h"
#include "brdctl/core/exports.h"

namespace kavrel::brdctl {

inline std::span<const int32_t> pattern_of(const int32_t* pattern, int32_t length) {
    if (!pattern || length <= 0) return {};
    return {pattern, static_cast<size_t>(length)};
}

// Read_DDR_to_File's arguments as a request: files always, a preview.
inline ReadbackRequest file_readback_request(const char* capture_path, int32_t* preview, const int32_t* pattern,
                                             int32_t pattern_length, const PostProcessing& post, uint32_t timeout_ms) {
    ReadbackRequest request;
    request.pattern = pattern_of(pattern, pattern_length);
    request.post = post;
    request.timeout_ms = timeout_ms;
    request.capture_path = capture_path ? capture_path : "";
    request.preview = preview;
    return request;
}

// Runs a readback on the current board with the source make_source()
// gives: KAVREL_NO_BOARD without one, KAVREL_BEYOND_LIMITS for arguments or
// a session beyond what the readback holds.
template <class MakeSource>
int32_t read_back(const ReadbackRequest& request, const ReadbackOutputs& outputs, int32_t pattern_length,
                  MakeSource&& make_source) {
    return with_current_board([&](BoardRecord& record) {
        // A length the pattern pointer cannot back, or one beyond the limit.
        if (pattern_length < 0 || (pattern_length > 0 && request.pattern.empty())) return int32_t{KAVREL_BEYOND_LIMITS};
        if (const int32_t s = check_readback(record, request, outputs); s != 0) return s;
        auto source = make_source();
        return run_readback(context(), record, request, outputs, source);
    });
}

// Read_DDR_Data's arguments as the staged readback entry point's call.
inline StagedReadback staged_readback_call(const char* capture_path, int32_t cycle_index, int32_t cycle_count,
                                           int32_t* samples, const int32_t* pattern, int32_t pattern_length,
                                           const PostProcessing& post, int32_t* samples_this_call,
                                           uint32_t* running_total, int32_t* legacy_state, int32_t* more_cycles) {
    StagedReadback call;
    call.path = capture_path;
    call.cycle_index = cycle_index;
    call.cycle_count = cycle_count;
    call.samples = samples;
    call.pattern = pattern_of(pattern, pattern_length);
    call.post = post;
    call.samples_this_call = samples_this_call;
    call.running_total = running_total;
    call.legacy_state = legacy_state;
    call.more_cycles = more_cycles;
    return call;
}

}  // namespace kavrel::brdctl
