/*
 * Turns a sample count into a DDR size, a chunk plan and a play length, then prepares the playback
 * registers for the upload. The results go into the board record and the DAC state, where the
 * upload calls find them: check_upload_order tests a call against the plan and chunk_words gives
 * the size of a chunk. Playback is only rewound here; its start bit is left to start_playback.
 */
#include "brdctl/dac/playback_start.h"

#include "brdctl/core/board_profile.h"
#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/pattern_plan.h"
#include "brdctl/dac/playback_control.h"
#include "brdctl/dac/playback_registers.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kPlayUnit = 256;          // playback plays whole multiples of this
constexpr uint32_t kAlignmentTest = 8192;    // sizes already a multiple of this stay
constexpr uint32_t kAlignmentWords = 16384;  // others are rounded up to a multiple of this
constexpr uint32_t kReadControllerProgram = 2;
constexpr uint32_t kReadControllerTransceiver = 4;

struct PatternSize {
    uint32_t words;       // in DDR, after rounding
    uint32_t play_words;  // what playback plays
    bool too_large;
};

// Play words are rounded down to the play unit and DDR words up from there: 10000 source words
// play 9984 and take 16384, while 24576 stays as it is, being a multiple of 8192. Fewer than 256
// words give 0 for both. The limit itself is allowed, and neither rounded size passes it, so both
// fit 32 bits.
PatternSize round_for_ddr(uint64_t source_words) {
    PatternSize size{};
    size.too_large = source_words > kPatternLimitWords;
    const uint64_t s = size.too_large ? kPatternLimitWords : source_words;
    const uint64_t play = s / kPlayUnit * kPlayUnit;
    size.play_words = static_cast<uint32_t>(play);
    const uint64_t aligned = play % kAlignmentTest == 0 ? play : (play / kAlignmentWords + 1) * kAlignmentWords;
    size.words = static_cast<uint32_t>(aligned);
    return size;
}

[[nodiscard]] int32_t program_read_controller(const BoardRecord& r) {
    WriteSequence w;
    w(kReadControllerReset, 0);
    if (w.status() != 0) return w.status();
    uint32_t information = 0;
    // A failed read counts as type 0 (the controller is programmed) and
    // its status is the result.
    const int32_t read = read_firmware_information(information);
    const uint32_t type = firmware_type(information);
    if (type == 3 || type == 7) return read;
    const uint32_t mode = r.dac_transceivermode > 0 ? kReadControllerTransceiver : 0;
    w(kReadControllerLength, r.dac_pattern_words / 2);
    if (mode) w(kReadControllerCommand, mode);
    // The program bit is raised and lowered around a steady mode: the commands are 4, 6, 4 with
    // the transceiver, otherwise 2, 0.
    w(kReadControllerCommand, mode + kReadControllerProgram)(kReadControllerCommand, mode);
    return w.status() != 0 ? w.status() : read;
}

}  // namespace

int32_t start_ddr_to_dac(Context& ctx, uint32_t samples) {
    if (const int32_t s = write_register(kTriggerControl, 0); s != 0) return s;
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    const bool configured = r->session_mode == kDacSessionMode;
    uint64_t source_words = 0;
    if (pattern_source_words(*r, samples, r->dac_bitpacking == 1, source_words) != KAVREL_OK)
        return configured ? KAVREL_BEYOND_LIMITS : KAVREL_NO_DAC_SESSION;
    const PatternSize size = round_for_ddr(source_words);
    r->dac_pattern_words = size.words;
    // Without a session the size is still recorded, and an oversized pattern is reported in
    // preference to the missing session.
    if (!configured) return size.too_large ? kPatternTooLarge : KAVREL_NO_DAC_SESSION;

    const ChunkPlan plan = plan_chunks(size.words, board_profile().upload_chunk_words);
    r->dac_chunk_count = plan.chunk_count;
    r->dac_last_chunk_words = plan.last_chunk_words;
    r->dac_stream_active = 1;
    r->dac_chunk_index = 1;
    dac_state().source_words = source_words;
    dac_state().play_words = size.play_words;

    const uint32_t mode = r->dac_transceivermode > 0 ? kPlaybackTransceiver : 0;
    WriteSequence w;
    // The rewind bit is written low and then high; start_playback later writes the control word
    // without it.
    w(kPlaybackControl, mode)(kPlaybackControl, mode + kPlaybackRewind);
    if (w.status() != 0) return w.status();
    if (const int32_t s = program_trigger(*r); s != 0) return s;
    // Counted in units of 16 words, which start_playback multiplies back: 9984 words give 624, or
    // 1248 with a transceiver multiplier of 2.
    r->dac_play_length = r->dac_transceivermode == 0
                             ? size.play_words / 16
                             : static_cast<uint32_t>(r->dac_transceiverdatalengthmultiplier) * size.play_words / 16;
    if (size.too_large) {
        // Nothing of this pattern may be uploaded.
        r->dac_stream_active = 0;
        return kPatternTooLarge;
    }
    return program_read_controller(*r);
}

int32_t check_upload_order(const BoardRecord& r, const DacState& dac) {
    if (r.dac_stream_active != 1) return KAVREL_UPLOAD_ORDER;
    // An index past the count means that no chunk is left, and a count of 0 lets no index through.
    if (r.dac_chunk_index < 1 || r.dac_chunk_index > r.dac_chunk_count) return KAVREL_UPLOAD_ORDER;
    if (r.dac_chunk_index == 1 && dac.dac_upload_position != 0) return KAVREL_UPLOAD_ORDER;
    return KAVREL_OK;
}

uint32_t chunk_words(const BoardRecord& r, uint32_t index) {
    // The index is not range-checked: one outside the plan gets the full chunk size, so
    // check_upload_order has to come first.
    return index == r.dac_chunk_count ? r.dac_last_chunk_words : board_profile().upload_chunk_words;
}

uint32_t current_chunk_words(const BoardRecord& r) { return chunk_words(r, r.dac_chunk_index); }

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Start_DDR_to_DAC(uint32_t samples, int32_t) {
    return guarded([&] { return start_ddr_to_dac(context(), samples); });
}
