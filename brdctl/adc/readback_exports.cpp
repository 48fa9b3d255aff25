// DDR readback exports: to memory (optionally also to the capture files), to
// files with a preview, and the staged readback entry point.
#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/capture_readout.h"
#include "brdctl/adc/readback_entry.h"
#include "brdctl/core/board_profile.h"

using namespace kavrel::brdctl;

extern "C" {

// Packs the raw arguments into a request and leaves the board lookup, the limit checks and the run
// to read_back. The unnamed pointers hold their places in the exported signature and are ignored.
// The request keeps pointers into the caller's pattern and post-processing arrays, so these must
// stay valid until the call returns.
int32_t KAVREL72BrdCtrl_Read_DDR_to_Memory(const char* capture_path, const void*, const void*, const void*,
                                           const int32_t* readback_pattern, int32_t readback_pattern_length,
                                           const int32_t* post_ops, const int32_t* post_operands, int32_t post_count,
                                           uint32_t timeout_ms, int32_t* kept_samples, uint32_t* delivered_total,
                                           int32_t* legacy_state, int32_t* open_failure_zero, int32_t* more_cycles,
                                           int32_t file_mode, uint16_t* buffer, int32_t channel_stride) {
    ReadbackRequest request;
    request.pattern = pattern_of(readback_pattern, readback_pattern_length);
    request.post = {post_ops, post_operands, post_count};
    request.timeout_ms = timeout_ms;
    request.buffer = buffer;
    request.channel_stride = channel_stride;
    // A set capture_path is what asks for files. In any other file_mode it stays null and the path
    // argument has no effect; in mode 1 a null path becomes an empty string, so the file request
    // itself is kept.
    if (file_mode == 1) request.capture_path = capture_path ? capture_path : "";
    // Refused ahead of the board lookup, so a null buffer gives this status even when no board is
    // current.
    if (!buffer) return KAVREL_BEYOND_LIMITS;
    const ReadbackOutputs outputs{kept_samples, delivered_total, legacy_state, open_failure_zero, more_cycles};
    // The length goes along separately because pattern_of turns both a null pointer and a
    // non-positive length into an empty span. With the raw value, read_back can accept length 0 at
    // this step yet refuse length 5 with a null pointer.
    return read_back(request, outputs, readback_pattern_length, [] { return BulkChunks(); });
}

int32_t KAVREL72BrdCtrl_Read_DDR_to_File(const char* capture_path, const void*, const void*, int32_t* preview,
                                         const int32_t* readback_pattern, int32_t readback_pattern_length,
                                         const int32_t* post_ops, const int32_t* post_operands, int32_t post_count,
                                         uint32_t timeout_ms, int32_t* kept_samples, uint32_t* delivered_total,
                                         int32_t* legacy_state, int32_t* open_failure_zero, int32_t* more_cycles) {
    const ReadbackRequest request =
        file_readback_request(capture_path, preview, readback_pattern, readback_pattern_length,
                              {post_ops, post_operands, post_count}, timeout_ms);
    if (!preview) return KAVREL_BEYOND_LIMITS;
    const ReadbackOutputs outputs{kept_samples, delivered_total, legacy_state, open_failure_zero, more_cycles};
    // The lambda runs after the checks have passed and with a current board, so the window setting
    // is read at that moment and not when the request is built.
    return read_back(request, outputs, readback_pattern_length,
                     [] { return FileReadbackChunks(adc_state().readback_through_window); });
}

int32_t KAVREL72BrdCtrl_Read_DDR_Data(const char* capture_path, int32_t cycle_index, int32_t cycle_count,
                                     int32_t* samples, const int32_t* readback_pattern, int32_t readback_pattern_length,
                                     const int32_t* post_ops, const int32_t* post_operands, int32_t post_count,
                                     const void*, int32_t* samples_this_call, uint32_t* running_total,
                                     int32_t* legacy_state, int32_t* more_cycles) {
    const StagedReadback call =
        staged_readback_call(capture_path, cycle_index, cycle_count, samples, readback_pattern, readback_pattern_length,
                             {post_ops, post_operands, post_count}, samples_this_call, running_total, legacy_state,
                             more_cycles);
    // This path bypasses read_back: the call is handed over as built, and the words per call come
    // from the board profile rather than from the caller.
    return guarded([&] { return read_staged_data(context(), call, board_profile().staged_words_per_call); });
}

}  // extern "C"
