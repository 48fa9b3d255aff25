// A chunk source that keeps transfers in flight while the readback
// delivers reads a capture into the same files, preview and outputs as one
// that fetches in turn, whatever its depth, in one call and in several,
// with a trimmed last chunk; the call's last chunk ends in the first
// staging area either way; and a call that fails takes back what is in
// flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "brdctl/adc/readback.h"
#include "readback_fixture.h"

namespace kavrel::test {
namespace {

// Chunk k of the capture holds words derived from k. With a depth, the
// source has that many areas in turn, and a transfer's bytes land when it
// starts, as a DMA may finish early: an area still being delivered would
// show a later chunk's words.
class CountingChunks final : public brdctl::ChunkSource {
public:
    CountingChunks(uint32_t depth, uint32_t& next_chunk)
        : depth_(depth), next_(next_chunk), areas_(std::max(depth, 1u) * size_t{2 * brdctl::kMaxChunkWords}) {}
    int32_t begin_readout(brdctl::BoardRecord&, uint64_t, uint32_t) override { return 0; }
    int32_t fetch(std::span<uint8_t> raw) override {
        fill(raw);
        return 0;
    }
    uint32_t fetch_depth() const override { return depth_; }
    int32_t start_fetch(size_t bytes) override {
        EXPECT_LT(in_flight_.size(), depth_);
        const auto area = std::span(areas_).subspan(started_++ % depth_ * 2 * brdctl::kMaxChunkWords, bytes);
        fill(area);
        in_flight_.push_back(area);
        return 0;
    }
    int32_t finish_fetch(std::span<const uint8_t>& chunk) override {
        if (in_flight_.empty()) {
            ADD_FAILURE() << "nothing in flight";
            return -1;
        }
        if (--finishes_left_ == 0) return kFailed;
        chunk = in_flight_.front();
        in_flight_.pop_front();
        return 0;
    }
    void cancel_fetches() override {
        ++cancels_;
        in_flight_.clear();
    }
    ~CountingChunks() override { EXPECT_TRUE(in_flight_.empty()); }

    static constexpr int32_t kFailed = 6008;
    int64_t finishes_left_ = -1;  // the finish that fails, counted down
    int cancels_ = 0;

private:
    // Every 512-byte stretch of chunk k holds its own byte value.
    void fill(std::span<uint8_t> raw) {
        const uint32_t k = next_++;
        for (size_t i = 0; i < raw.size(); i += 512)
            std::memset(raw.data() + i, static_cast<int>(k * 131 + i / 512 * 7), std::min<size_t>(512, raw.size() - i));
    }
    uint32_t depth_;
    uint32_t& next_;
    std::vector<uint8_t> areas_;
    uint64_t started_ = 0;
    std::deque<std::span<uint8_t>> in_flight_;
};

struct Outcome {
    std::vector<std::vector<uint16_t>> files;
    std::vector<int32_t> preview;
    std::vector<int32_t> kept;
    std::vector<uint8_t> last_chunk;
    uint32_t total = 0;
};

class ReadbackOverlap : public ReadbackTest {
protected:
    // The capture's plan cut into `calls` cycles of three chunks of 4096
    // words, the last cycle two chunks, its last chunk 4000 words with 10
    // samples trimmed off.
    void plan_small_chunks(uint32_t calls) {
        arm(262144);
        brdctl::BoardRecord& r = record();
        r.chunk_words = 4096;
        r.last_chunk_words = 4000;
        r.cycle_count = calls;
        r.chunks_per_cycle = 3;
        r.chunks_in_last_cycle = 2;
        r.capture_words = 4096 * (3 * (calls - 1) + 1) + 4000;
        r.requested_samples = r.capture_words - 10;
    }

    Outcome read(uint32_t calls, uint32_t depth) {
        plan_small_chunks(calls);
        Outcome o;
        o.preview.assign(4 * 65536, -1);
        brdctl::ReadbackRequest q;
        q.pattern = kConsolePattern;
        q.post = {kXorOp, kXorOffsetBinary, 1};
        q.capture_path = path_.c_str();
        q.preview = o.preview.data();
        int32_t kept = 0, legacy = 0, zero = 0, more = 1;
        const brdctl::ReadbackOutputs outputs{&kept, &o.total, &legacy, &zero, &more};
        uint32_t chunk = 0;
        while (more == 1) {
            CountingChunks source(depth, chunk);
            EXPECT_EQ(brdctl::run_readback(ctx(), record(), q, outputs, source), 0);
            o.kept.push_back(kept);
        }
        for (int c = 0; c < 4; ++c) o.files.push_back(channel_samples(c));
        const uint8_t* staging = ctx().raw_chunk();
        o.last_chunk.assign(staging, staging + 2 * record().last_chunk_words);
        return o;
    }
};

TEST_F(ReadbackOverlap, DeliversWhatTheReadInTurnDelivers) {
    for (const uint32_t calls : {1u, 4u}) {
        const Outcome in_turn = read(calls, 0);
        ASSERT_EQ(in_turn.kept.size(), calls);
        ASSERT_LT(in_turn.files[0].size(), in_turn.total / 4);  // the trim reached the files
        for (const uint32_t depth : {1u, 2u, 4u}) {
            SCOPED_TRACE(testing::Message() << calls << " calls, depth " << depth);
            const Outcome overlapped = read(calls, depth);
            EXPECT_EQ(overlapped.kept, in_turn.kept);
            EXPECT_EQ(overlapped.total, in_turn.total);
            EXPECT_TRUE(overlapped.preview == in_turn.preview);
            EXPECT_TRUE(overlapped.last_chunk == in_turn.last_chunk);
            ASSERT_EQ(overlapped.files.size(), in_turn.files.size());
            for (size_t c = 0; c < in_turn.files.size(); ++c)
                EXPECT_TRUE(overlapped.files[c] == in_turn.files[c]) << c;
        }
    }
}

// The wait for the second chunk fails with three more behind it: the call
// ends with its status and takes them back.
TEST_F(ReadbackOverlap, AFailedTransferEndsTheCallWithNothingInFlight) {
    plan_small_chunks(1);
    record().chunks_in_last_cycle = 5;
    record().capture_words = 4096 * 4 + 4000;
    record().requested_samples = record().capture_words;
    std::vector<int32_t> preview(4 * 65536);
    brdctl::ReadbackRequest q;
    q.pattern = kConsolePattern;
    q.capture_path = path_.c_str();
    q.preview = preview.data();
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    const brdctl::ReadbackOutputs outputs{&kept, &total, &legacy, &zero, &more};
    uint32_t chunk = 0;
    CountingChunks source(4, chunk);
    source.finishes_left_ = 2;
    EXPECT_EQ(brdctl::run_readback(ctx(), record(), q, outputs, source), CountingChunks::kFailed);
    EXPECT_EQ(source.cancels_, 1);
    EXPECT_EQ(chunk, 5u);  // the fifth started once the first was delivered
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(more, 0);
}

}  // namespace
}  // namespace kavrel::test
