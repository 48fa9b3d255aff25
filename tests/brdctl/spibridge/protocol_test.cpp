// The SPI bridge's three protocol layers one by one, and a transaction over
// a scripted transport: the host's side of the exchange without the pins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "brdctl/spibridge/protocol.h"
#include "brdctl/spibridge/bitbang_transport.h"
#include "brdctl/spibridge/spibridge_state.h"
#include "brdctl/spibridge/transaction.h"
#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"

namespace {

using namespace kavrel::brdctl;
using Bytes = std::vector<uint8_t>;

// The SPI bridge's layers are pinned down against literal byte strings, then run together. A
// request gains its Avalon header, is framed as a packet and is then escaped for the bridge; an
// answer goes back through the bridge layer before the packet layer looks for its start. The
// transaction tests take both paths with encode_spi_request and run_spi_request over
// ScriptedTransport, which stands in for the port and records what it was given. Their fixture
// resets the library first, because encoding works on shared bridge state.
Bytes avalon(const AvalonTransaction& t, const Bytes& data = {}) {
    Bytes out(kAvalonHeaderBytes + data.size());
    EXPECT_EQ(encode_avalon_request(t, data, out), out.size());
    return out;
}

TEST(AvalonRequest, HeaderFieldsGoMostSignificantByteFirst) {
    // The count fills bytes 2 and 3 and the address bytes 4 to 7, so a read of 4 at 0x10 ends in
    // 00 04 and 00 00 00 10. The write below has the same layout with its data straight after the
    // header.
    EXPECT_EQ(avalon({kAvalonRead, 0x10, 4}), (Bytes{0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x10}));
    EXPECT_EQ(avalon({kAvalonWrite, 0xA1B2C3D4, 3}, {0x4A, 0x7B, 0x00}),
              (Bytes{0x04, 0x00, 0x00, 0x03, 0xA1, 0xB2, 0xC3, 0xD4, 0x4A, 0x7B, 0x00}));
    EXPECT_EQ(avalon({kAvalonRead, 0, 0xFFFF})[2], 0xFF);
    // There is room for the header but not for the one data byte, so the encoder must refuse
    // rather than cut the request short.
    Bytes small(kAvalonHeaderBytes);
    const Bytes one{0x01};
    EXPECT_FALSE(encode_avalon_request({kAvalonWrite, 0, 1}, one, small));
}

TEST(AvalonRequest, AReadIsAnsweredWithItsDataAWriteWithFourBytes) {
    EXPECT_EQ(avalon_response_length({kAvalonRead, 0, 123}), 123u);
    EXPECT_EQ(avalon_response_length({kAvalonWrite, 0, 123}), 4u);
}

// One input of the packet encoder and the exact bytes expected for it. `what` becomes part of the
// test's name, so it has to be unique in the suite and made of letters, digits or underscores.
struct EncodeCase {
    const char* what;
    Bytes in;
    Bytes out;
};

class PacketEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PacketEncoding, StartChannelEscapesAndTheEndBeforeTheLastByte) {
    const auto& c = GetParam();
    // The 0xEE fill makes a byte that the encoder counted but did not write show up in the
    // comparison.
    Bytes out(packet_capacity(c.in.size()), 0xEE);
    const auto n = encode_packet(c.in, out);
    ASSERT_TRUE(n);
    out.resize(*n);
    EXPECT_EQ(out, c.out);
    // Exactly the room it needs, not a byte less.
    Bytes exact(*n), short_by_one(*n - 1);
    // The encoder's result is compared as a whole: success with the same length as in the roomy
    // buffer.
    EXPECT_EQ(encode_packet(c.in, exact), n);
    EXPECT_FALSE(encode_packet(c.in, short_by_one));
}

// An escaped value becomes 0x7D followed by the value XOR 0x20, so a count of 0x7B goes out as 7D
// 5B. 0x79 and 0x7E lie just outside the escaped range and stay as they are. The end marker 0x7B
// goes before the whole of the last byte, escape included: 01 7D ends in 7B 7D 5D, not 7D 7B 5D.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketEncoding,
    ::testing::Values(
        EncodeCase{"read4at0x10",
                   {0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x10},
                   {0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x7B, 0x10}},
        EncodeCase{"count123",
                   {0x14, 0x00, 0x00, 0x7B, 0x00, 0x00, 0x00, 0x00},
                   {0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x7D, 0x5B, 0x00, 0x00, 0x00, 0x7B, 0x00}},
        EncodeCase{"everyEscapedValue",
                   {0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E},
                   {0x7A, 0x7C, 0x00, 0x79, 0x7D, 0x5A, 0x7D, 0x5B, 0x7D, 0x5C, 0x7D, 0x5D, 0x7B, 0x7E}},
        EncodeCase{"escapedLastByte", {0x01, 0x7D}, {0x7A, 0x7C, 0x00, 0x01, 0x7B, 0x7D, 0x5D}},
        EncodeCase{"singleByte", {0x7B}, {0x7A, 0x7C, 0x00, 0x7B, 0x7D, 0x5B}},
        // The bridge layer's bytes are no concern of this one.
        EncodeCase{"bridgeBytesUntouched", {0x4A, 0x4D}, {0x7A, 0x7C, 0x00, 0x4A, 0x7B, 0x4D}}),
    [](const auto& info) { return std::string(info.param.what); });

struct DecodeCase {
    const char* what;
    Bytes answer;
    // The number of leading bytes in which the start may lie. It does not bound the packet itself:
    // secondStartIsAnEscape has a window of 1 and still yields two bytes from beyond it.
    size_t window;
    int32_t status;
    Bytes parsed;
};

class AnswerParsing : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AnswerParsing, FindsTheStartInTheWindowAndStopsAfterTheLastByte) {
    const auto& c = GetParam();
    Bytes out(16, 0xEE);
    const ParsedAnswer p = decode_packet(c.answer, c.window, out);
    EXPECT_EQ(p.status, c.status);
    // Cutting to the reported length also checks that length, which has to be 0 in the cases
    // without a start.
    out.resize(p.length);
    EXPECT_EQ(out, c.parsed);
}

// With a window of 3 a start at index 2 is found and one at index 3 is not. The byte after the end
// marker is the last one, even if it is itself 0x7B, and what follows it is ignored, as the 0x99
// shows. Without an end marker the data runs to the end of the answer and the status is still
// KAVREL_OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerParsing,
    ::testing::Values(
        DecodeCase{"plain", {0x7A, 0x01, 0x02, 0x7B, 0x03, 0x04}, 13, KAVREL_OK, {0x01, 0x02, 0x03}},
        DecodeCase{"leadingBytesSkipped", {0x00, 0xFF, 0x7A, 0x11, 0x7B, 0x22}, 13, KAVREL_OK, {0x11, 0x22}},
        DecodeCase{"startOnTheWindowsLastByte", {0x00, 0x00, 0x7A, 0x7B, 0x05}, 3, KAVREL_OK, {0x05}},
        DecodeCase{"startJustPastTheWindow", {0x00, 0x00, 0x00, 0x7A, 0x7B, 0x05}, 3, KAVREL_NO_START_OF_PACKET, {}},
        DecodeCase{"allZero", Bytes(26, 0x00), 13, KAVREL_NO_START_OF_PACKET, {}},
        DecodeCase{"nothing", {}, 13, KAVREL_NO_START_OF_PACKET, {}},
        // After the start 0x7A, 0x7C and 0x7D all escape the next byte.
        DecodeCase{"threeEscapes", {0x7A, 0x7D, 0x5D, 0x7C, 0x5C, 0x7A, 0x5A, 0x7B, 0x09}, 13, KAVREL_OK,
                   {0x7D, 0x7C, 0x7A, 0x09}},
        DecodeCase{"escapedLastByte", {0x7A, 0x01, 0x7B, 0x7D, 0x5B, 0x99}, 13, KAVREL_OK, {0x01, 0x7B}},
        DecodeCase{"endMarkerAsLastByte", {0x7A, 0x01, 0x7B, 0x7B, 0x99}, 13, KAVREL_OK, {0x01, 0x7B}},
        DecodeCase{"noEndMarker", {0x7A, 0x01, 0x02}, 13, KAVREL_OK, {0x01, 0x02}},
        DecodeCase{"secondStartIsAnEscape", {0x7A, 0x7A, 0x5A, 0x7B, 0x00}, 1, KAVREL_OK, {0x7A, 0x00}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(AnswerParsing, StoresNoMoreThanTheCallerHolds) {
    const Bytes answer{0x7A, 0x01, 0x02, 0x03, 0x7B, 0x04};
    Bytes out(3, 0xEE);
    out.push_back(0xEE);  // guard byte
    // The packet carries four bytes but the span offers two. The surplus is dropped without an
    // error, and the length counts what was stored, not what the packet held.
    const ParsedAnswer p = decode_packet(answer, 13, std::span<uint8_t>(out).first(2));
    EXPECT_EQ(p.status, KAVREL_OK);
    EXPECT_EQ(p.length, 2u);
    EXPECT_EQ(out, (Bytes{0x01, 0x02, 0xEE, 0xEE}));
}

TEST(BridgeLayer, EscapesIdleAndEscapeBytesOnly) {
    // 0x6A and 0x6D are what the escaped forms of 0x4A and 0x4D end in; as data of their own they
    // must pass unchanged, and so must the packet layer's 0x7A.
    const Bytes in{0x4A, 0x4D, 0x00, 0x6A, 0x6D, 0x7A, 0xFF};
    Bytes out(2 * in.size());
    const auto n = escape_for_bridge(in, out);
    ASSERT_TRUE(n);
    out.resize(*n);
    EXPECT_EQ(out, (Bytes{0x4D, 0x6A, 0x4D, 0x6D, 0x00, 0x6A, 0x6D, 0x7A, 0xFF}));
    // Both bytes of an escape need room.
    Bytes one(1);
    EXPECT_FALSE(escape_for_bridge(Bytes{0x4A}, one));
}

TEST(BridgeLayer, DropsIdleFillUndoesEscapesInPlace) {
    // Step by step: two idle bytes go, 01 stays, 4D 6A gives 4A, an idle byte goes, 4D 6D gives
    // 4D, and 4D 4A gives 6A, because a byte after an escape is data even when it looks like idle
    // fill. Then 02 stays and the lone 4D at the end yields nothing.
    Bytes b{0x4A, 0x4A, 0x01, 0x4D, 0x6A, 0x4A, 0x4D, 0x6D, 0x4D, 0x4A, 0x02, 0x4D};
    // Source and destination may be the same buffer: decoding does not lengthen the data, so
    // writing need not overtake reading.
    const size_t n = unescape_from_bridge(b, b);
    b.resize(n);
    // An escaped 0x4A is data; a trailing escape has nothing to escape.
    EXPECT_EQ(b, (Bytes{0x01, 0x4A, 0x4D, 0x6A, 0x02}));
}

TEST(BridgeLayer, EveryByteValueSurvivesTheRoundTripAmongIdleFill) {
    Bytes values(256);
    for (int v = 0; v < 256; ++v) values[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    Bytes wire(2 * values.size());
    const auto n = escape_for_bridge(values, wire);
    ASSERT_TRUE(n);
    Bytes padded;
    for (size_t i = 0; i < *n; ++i) {
        // Fill may go between encoded bytes but not inside an escape pair, where 4D 4A would
        // decode to 6A. Checking the previous byte is enough, since on the wire 0x4D appears just
        // as an escape: a 0x4D in the data is sent as 4D 6D.
        if (i % 7 == 0 && (i == 0 || wire[i - 1] != 0x4D)) padded.push_back(0x4A);
        padded.push_back(wire[i]);
    }
    Bytes back(padded.size());
    back.resize(unescape_from_bridge(padded, back));
    EXPECT_EQ(back, values);
}

// A transport that answers from a script: the answer, then idle fill up to
// the bytes clocked in. Records what it was given.
class ScriptedTransport final : public SpiBridgeTransport {
public:
    explicit ScriptedTransport(Bytes answer, size_t limit = SIZE_MAX) : answer_(std::move(answer)), limit_(limit) {}

    // Subtracting after the first comparison keeps the test exact near SIZE_MAX, where request +
    // receive would wrap round. The default limit therefore refuses no ordinary size.
    bool fits(size_t request, size_t receive) const override {
        return request <= limit_ && receive <= limit_ - request;
    }
    // The call is recorded before the status is looked at, so a failing exchange still counts and
    // `received` stays as the caller had it. On success `received` points into buffer_, and the
    // next successful exchange overwrites it. An answer longer than the bytes clocked in is cut,
    // as it would be on the wire.
    int32_t exchange(std::span<const uint8_t> request, size_t receive_bytes, std::span<uint8_t>& received) override {
        ++exchanges;
        sent.assign(request.begin(), request.end());
        clocked = receive_bytes;
        if (status != KAVREL_OK) return status;
        buffer_.assign(receive_bytes, 0x4A);
        std::copy_n(answer_.begin(), std::min(answer_.size(), receive_bytes), buffer_.begin());
        received = buffer_;
        return KAVREL_OK;
    }

    int exchanges = 0;
    Bytes sent;
    size_t clocked = 0;
    // Set by a test to make the following exchanges fail with this status.
    int32_t status = KAVREL_OK;

private:
    Bytes answer_;
    size_t limit_;
    Bytes buffer_;
};

class Transaction : public ::testing::Test {
protected:
    void SetUp() override { reset_library(); }
    SpiBridgeState& state() { return kavrel::brdctl::spibridge_state(); }

    // The size of `out` is the count that goes into the request. EXPECT is used because an ASSERT
    // cannot stand in a function that returns a value.
    int32_t read(ScriptedTransport& t, uint32_t address, Bytes& out) {
        EncodedRequest r{};
        EXPECT_EQ(encode_spi_request(state(), {kAvalonRead, address, static_cast<uint16_t>(out.size())}, {}, r),
                  KAVREL_OK);
        return run_spi_request(t, r, out);
    }
    int32_t write(ScriptedTransport& t, uint32_t address, const Bytes& data) {
        EncodedRequest r{};
        EXPECT_EQ(encode_spi_request(state(), {kAvalonWrite, address, static_cast<uint16_t>(data.size())}, data, r),
                  KAVREL_OK);
        // A write has nowhere to put its answer, so the destination is empty; the result still
        // tells whether a packet came.
        return run_spi_request(t, r, {});
    }
};

TEST_F(Transaction, AReadSendsTheEncodedHeaderAndParsesTheAnswer) {
    // The bridge layer drops 4A and turns 4D 6A into 4A and 4D 6D into 4D. The packet layer then
    // skips 00, starts at 7A, turns 7D 5A into 7A and takes the byte after 7B as the last, leaving
    // 4A 7A 03 4D.
    ScriptedTransport t({0x4A, 0x00, 0x7A, 0x4D, 0x6A, 0x7D, 0x5A, 0x03, 0x7B, 0x4D, 0x6D});
    Bytes out(4, 0xEE);
    EXPECT_EQ(read(t, 0x10, out), KAVREL_OK);
    EXPECT_EQ(t.sent, (Bytes{0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x7B, 0x10}));
    // For four answer bytes the start window is 2 * 4 + 5 = 13 bytes, and twice that number is
    // clocked in.
    EXPECT_EQ(t.clocked, 26u);
    EXPECT_EQ(out, (Bytes{0x4A, 0x7A, 0x03, 0x4D}));
}

TEST_F(Transaction, AWriteEscapesItsPayloadThroughBothLayers) {
    ScriptedTransport t({0x7A, 0x84, 0x00, 0x00, 0x7B, 0x02});
    EXPECT_EQ(write(t, 0x20, {0x4A, 0x4D}), KAVREL_OK);
    // Framing comes first and puts 7B before the last data byte 4D. Bridge escaping then turns 4A
    // into 4D 6A and 4D into 4D 6D, so the marker stands before the pair.
    EXPECT_EQ(t.sent, (Bytes{0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x4D, 0x6A, 0x7B,
                             0x4D, 0x6D}));
    EXPECT_EQ(t.clocked, 26u);
    // Its answer is not examined: any packet will do, none is 123.
    ScriptedTransport odd({0x7A, 0x7B, 0xEE});
    EXPECT_EQ(write(odd, 0x20, {0x01}), KAVREL_OK);
    ScriptedTransport silent({});
    EXPECT_EQ(write(silent, 0x20, {0x01}), KAVREL_NO_START_OF_PACKET);
}

TEST_F(Transaction, IdleOnlyOrALateStartGives123AndZeros) {
    ScriptedTransport idle({});
    Bytes out(3, 0xEE);
    EXPECT_EQ(read(idle, 0, out), KAVREL_NO_START_OF_PACKET);
    EXPECT_EQ(out, (Bytes{0, 0, 0}));
    // r = 1: the start must lie in the first 2r + 5 = 7 decoded bytes;
    // idle fill does not count, other bytes do.
    Bytes late(7, 0x00), in_time(6, 0x00);
    for (Bytes* b : {&late, &in_time}) {
        // With three idle bytes in front, the start of `in_time` is at wire index 9 but at decoded
        // index 6, the last place allowed. In `late` it is at decoded index 7, one too far.
        b->insert(b->begin(), 3, 0x4A);
        b->insert(b->end(), {0x7A, 0x7B, 0x55});
    }
    ScriptedTransport late_answer(late), timely_answer(in_time);
    Bytes one(1, 0xEE);
    EXPECT_EQ(read(late_answer, 0, one), KAVREL_NO_START_OF_PACKET);
    EXPECT_EQ(one, (Bytes{0x00}));
    EXPECT_EQ(read(timely_answer, 0, one), KAVREL_OK);
    EXPECT_EQ(one, (Bytes{0x55}));
}

TEST_F(Transaction, AFailingExchangeEndsItLeavingTheDestination) {
    ScriptedTransport t({0x7A, 0x7B, 0x01});
    t.status = KAVREL_SHORT_WRITE;
    Bytes out(1, 0xEE);
    EXPECT_EQ(read(t, 0, out), KAVREL_SHORT_WRITE);
    // A failed exchange leaves the caller's bytes alone, whereas a missing start of packet
    // overwrites them with zeros.
    EXPECT_EQ(out, (Bytes{0xEE}));
}

TEST_F(Transaction, TheTransportsLimitRefusesBeforeAnythingIsSent) {
    // Read of 4: 12 bytes out, 26 clocked in.
    ScriptedTransport just_fits({0x7A, 0x01, 0x02, 0x03, 0x7B, 0x04}, 38), one_short({}, 37);
    Bytes out(4, 0xEE);
    EXPECT_EQ(read(just_fits, 0x10, out), KAVREL_OK);
    EXPECT_EQ(read(one_short, 0x10, out), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(one_short.exchanges, 0);
    // These are still the bytes of the first read; the refused one neither stored nor zeroed
    // anything.
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
}

TEST_F(Transaction, TheBitbangLimitBelongsToTheBitbangTransportAlone) {
    // A write far beyond one bit-bang frame goes through a transport
    // without that limit.
    const Bytes data(30000, 0x4A);
    EncodedRequest r{};
    // 30000 still fits the 16-bit count, and 0x4A is the worst case because the bridge layer
    // doubles it.
    ASSERT_EQ(encode_spi_request(state(), {kAvalonWrite, 0, static_cast<uint16_t>(data.size())}, data, r), KAVREL_OK);
    EXPECT_FALSE(spi_command_fits(r.wire.size(), r.receive_bytes));
    ScriptedTransport unlimited({0x7A, 0x84, 0x00, 0x75, 0x7B, 0x30});
    EXPECT_EQ(run_spi_request(unlimited, r, {}), KAVREL_OK);
    // Three opening bytes, the 8-byte header, the end marker and 60000 bytes of escaped data make
    // 60012, well above the 40959 that one bit-bang frame holds.
    EXPECT_EQ(unlimited.sent.size(), 3 + 8 + 1 + 2 * data.size());
}

TEST_F(Transaction, DataMustMatchTheCount) {
    EncodedRequest r{};
    const Bytes two{1, 2};
    EXPECT_EQ(encode_spi_request(state(), {kAvalonWrite, 0, 3}, two, r), KAVREL_BEYOND_LIMITS);
    // A read must carry no data at all, even when its size equals the count.
    EXPECT_EQ(encode_spi_request(state(), {kAvalonRead, 0, 2}, two, r), KAVREL_BEYOND_LIMITS);
}

// The largest sum that fits is 40959, for example 12 sent and 40947 received. A plain sum of
// SIZE_MAX and 2 would wrap to 1 and seem to fit, hence the last two checks.
TEST(BitbangLimit, SentPlusReceivedFitOneFrame) {
    EXPECT_TRUE(spi_command_fits(40959, 0));
    EXPECT_TRUE(spi_command_fits(12, 40947));
    EXPECT_FALSE(spi_command_fits(12, 40948));
    EXPECT_FALSE(spi_command_fits(40960, 0));
    EXPECT_FALSE(spi_command_fits(SIZE_MAX, 2));  // no wrap-around
    EXPECT_FALSE(spi_command_fits(2, SIZE_MAX));
}

}  // namespace
