/*
 * Turns bytes already lying in the context's two staging areas into de-interleaved samples. Byte
 * pairs from both areas alternate into one word stream, deinterleave_chunk sorts it into channel
 * blocks, and the values go first to the caller's array and then to the file. Successive calls are
 * tied together by the caller's cycle index and running total, and by the pattern phase kept in
 * adc_state(). The delivery buffer serves twice, for the merged bytes and later for the file's
 * halves, so de-interleaving must be finished before split_values runs.
 */
#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/staged_readback.h"

#include <cstdio>

#include "brdctl/adc/capture_files.h"
#include "brdctl/adc/delivery.h"
#include "brdctl/adc/readback.h"
#include "brdctl/adc/unpack.h"
#include "brdctl/core/diagnostic_log.h"
#include "brdctl/core/file_handle.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

bool valid(const StagedReadback& q) {
    if (!q.path || !q.samples || !q.samples_this_call || !q.running_total || !q.legacy_state || !q.more_cycles)
        return false;
    if (q.pattern.empty() || !readback_pattern_fits(q.pattern)) return false;
    // The arrays are required only for a positive count; with zero or less there are no operations
    // to read from them.
    return q.post.count <= 0 || (q.post.ops && q.post.operands);
}

uint16_t le_word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

int32_t read_staged_data(Context& ctx, const StagedReadback& q, uint32_t m) {
    // m is both the bytes taken from each port and the words produced by both together: m = 4
    // gives 8 merged bytes, which are 4 words.
    if (!valid(q) || m > kStagingAreaBytes) return KAVREL_BEYOND_LIMITS;
    ctx.side_channel_select = 0;
    BoardRecord* r = ctx.current();
    if (r) {
        r->cycle_index = static_cast<uint32_t>(q.cycle_index);
        r->legacy_cycle_count = q.cycle_count;
    }
    DiagnosticLog log;
    log.write("\nRead DDR to Data Started...");
    log.write("\nCurrent Cycle Count = %d", q.cycle_index);

    // Cycle 0 creates or empties the file and any other index appends, so a readback has to begin
    // with index 0.
    FileHandle file(std::fopen(q.path, q.cycle_index == 0 ? "wb" : "ab"));
    if (!file) {
        log.write("\nFile Open Error!");
        *q.legacy_state = r ? r->legacy_read_flag : 0;
        *q.more_cycles = 1;
        *q.running_total = 0;
        *q.samples_this_call = 0;
        if (r) r->cycle_index = 0;
        return KAVREL_FILE_ERROR;
    }
    *q.samples_this_call = 0;
    // The check follows the open, so a call without a board at cycle 0 has already created or
    // emptied the file.
    if (!r) return KAVREL_NO_BOARD;

    r->legacy_read_flag = 1;
    log.write("\nNumber of Samples to be obtained in this iteration : %d", static_cast<int>(m));
    log.write("\nGetting Data from two ports...");
    const uint8_t* port1 = ctx.staging[0];
    const uint8_t* port2 = ctx.staging[1];
    log.write("\n\nActual data from two ports..");
    for (uint32_t i = 0; i + 1 < m; i += 2) {
        log.write("\nPort1[%d] = %d", static_cast<int>(i), port1[i]);
        log.write("\nPort1[%d] = %d", static_cast<int>(i + 1), port1[i + 1]);
        log.write("\nPort2[%d] = %d", static_cast<int>(i), port2[i]);
        log.write("\nPort2[%d] = %d", static_cast<int>(i + 1), port2[i + 1]);
    }

    // The merged words, little-endian, in the delivery area (the staging
    // areas are the source and stay as they are).
    auto* merged = reinterpret_cast<uint8_t*>(adc_state().delivery);
    log.write("\n\nMerging two Bytes from each port to form sample..");
    // Each pass moves one word per port: i = 0 fills merged[0..3] from port1[0..1] and
    // port2[0..1], i = 2 fills merged[4..7].
    for (uint32_t i = 0; i + 1 < m; i += 2) {
        const uint16_t w1 = le_word(port1 + i), w2 = le_word(port2 + i);
        merged[2 * i] = port1[i];
        merged[2 * i + 1] = port1[i + 1];
        merged[2 * i + 2] = port2[i];
        merged[2 * i + 3] = port2[i + 1];
        log.write("\nPort Data1[%d] = %d", static_cast<int>(i), w1);
        log.write("\nPort Data2[%d] = %d", static_cast<int>(i + 1), w2);
    }

    const auto unpacked = std::span(adc_state().unpacked);
    deinterleave_chunk(*r, std::span<const uint8_t>(merged, 2 * size_t{m}), q.pattern, session_step(*r, q.post),
                       adc_state().readback_pattern_phase, unpacked);
    // Only what de-interleaving produced is handed on: channel-0 slots have
    // no values, so this may be fewer than m.
    uint32_t values = 0;
    // The block lengths are summed instead of using the returned count of placed values, because a
    // block may hold zero-filled positions that belong to the output too.
    for (uint32_t n : r->chunk_channel_samples) values += n;
    *q.samples_this_call += static_cast<int32_t>(values);
    *q.running_total += values;
    for (uint32_t i = 0; i < values; ++i) {
        q.samples[i] = static_cast<int32_t>(unpacked[i]);
        log.write("\nFormatted Data[%d] = %d", static_cast<int>(i), q.samples[i]);
    }

    ++r->cycle_index;
    *q.legacy_state = r->legacy_read_flag;
    *q.more_cycles = *q.running_total == 0 ? 0 : 1;
    const bool wide = wide_samples(*r);
    uint16_t* halves = adc_state().delivery;  // the merged words are no longer needed
    split_values(unpacked.data(), values, halves, wide);
    const bool written = write_samples(file.get(), halves, values, wide ? 4 : 2);
    // fclose stands first so that it runs even after a failed write, and its result counts because
    // buffered data may reach the disk only then. An error here comes after the samples and totals
    // were already handed to the caller.
    return std::fclose(file.release()) == 0 && written ? KAVREL_OK : KAVREL_FILE_ERROR;
}

}  // namespace kavrel::brdctl
