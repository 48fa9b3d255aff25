// A chunk source that overlaps its transfers with the delivery reads a
// capture into the same files, preview and outputs as one that fetches in
// turn, in one call and in several, with a trimmed last chunk; the call's last chunk
// ends in the first staging area either way, and no transfer is asked for
// while another is in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "brdctl/adc/readback.h"
#include "readback_fixture.h"

namespace kavrel::test {
namespace {

// Chunk k of the capture holds words derived from k; with `overlap` a
// transfer's bytes land when it starts, as a DMA may finish early, so an
// area still being delivered would show the next chunk's words.
class CountingChunks final : public brdctl::ChunkSource {
public:
    explicit CountingChunks(bool overlap, uint32_t& next_chunk) : overlap_(overlap), next_(next_chunk) {}
    int32_t begin_readout(brdctl::BoardRecord&, uint64_t, uint32_t) override { return 0; }
    int32_t fetch(std::span<uint8_t> raw) override {
        fill(raw);
        return 0;
    }
    bool overlaps() const override { return overlap_; }
    int32_t start_fetch(std::span<uint8_t> raw) override {
        EXPECT_FALSE(in_flight_);
        in_flight_ = true;
        fill(raw);
        return 0;
    }
    int32_t finish_fetch() override {
        EXPECT_TRUE(in_flight_);
        in_flight_ = false;
        return 0;
    }
    ~CountingChunks() override { EXPECT_FALSE(in_flight_); }

private:
    // Every 512-byte stretch of chunk k holds its own byte value.
    void fill(std::span<uint8_t> raw) {
        const uint32_t k = next_++;
        for (size_t i = 0; i < raw.size(); i += 512)
            std::memset(raw.data() + i, static_cast<int>(k * 131 + i / 512 * 7), std::min<size_t>(512, raw.size() - i));
    }
    bool overlap_;
    uint32_t& next_;
    bool in_flight_ = false;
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

    Outcome read(uint32_t calls, bool overlap) {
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
            CountingChunks source(overlap, chunk);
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
        SCOPED_TRACE(testing::Message() << calls << " calls");
        const Outcome in_turn = read(calls, false);
        const Outcome overlapped = read(calls, true);
        ASSERT_EQ(in_turn.kept.size(), calls);
        EXPECT_EQ(overlapped.kept, in_turn.kept);
        EXPECT_EQ(overlapped.total, in_turn.total);
        EXPECT_TRUE(overlapped.preview == in_turn.preview);
        EXPECT_TRUE(overlapped.last_chunk == in_turn.last_chunk);
        ASSERT_EQ(overlapped.files.size(), in_turn.files.size());
        ASSERT_LT(in_turn.files[0].size(), in_turn.total / 4);  // the trim reached the files
        for (size_t c = 0; c < in_turn.files.size(); ++c) EXPECT_TRUE(overlapped.files[c] == in_turn.files[c]) << c;
    }
}

}  // namespace
}  // namespace kavrel::test
