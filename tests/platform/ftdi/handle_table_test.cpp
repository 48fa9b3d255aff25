// Handles: one per port for the process, usable as listed, kept across a
// close, the newest listing used to reopen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ftdi/handle_table.h"

namespace {

using namespace kavrel::ftdi;

// Tallies that a test shares by reference with the entries and ports built on them, so they can be
// read after a port is gone. `openable` is looked up at each open, which lets a test change the
// answer after listing.
struct Counts {
    int opens = 0;
    int closes = 0;
    bool openable = true;
};

class CountedPort final : public Port {
public:
    explicit CountedPort(Counts& c) : c_(c) {}
    // Counting in the destructor makes `closes` rise when the port object is really destroyed, not
    // merely when a close is asked for.
    ~CountedPort() override { ++c_.closes; }
    FT_STATUS reset() override { return FT_OK; }
    FT_STATUS set_usb_parameters(DWORD, DWORD) override { return FT_OK; }
    FT_STATUS set_chars(UCHAR, UCHAR, UCHAR, UCHAR) override { return FT_OK; }
    FT_STATUS set_timeouts(DWORD, DWORD) override { return FT_OK; }
    FT_STATUS set_latency(UCHAR) override { return FT_OK; }
    FT_STATUS purge(bool, bool) override { return FT_OK; }
    FT_STATUS set_baud_rate(DWORD) override { return FT_OK; }
    FT_STATUS set_bit_mode(UCHAR, UCHAR) override { return FT_OK; }
    FT_STATUS get_bit_mode(UCHAR&) override { return FT_OK; }
    FT_STATUS queue_status(DWORD&) override { return FT_OK; }
    FT_STATUS read(std::span<uint8_t>, DWORD&) override { return FT_OK; }
    FT_STATUS write(std::span<const uint8_t>, DWORD&) override { return FT_OK; }

private:
    Counts& c_;
};

class CountedEntry final : public PortEntry {
public:
    CountedEntry(const std::string& key, Counts& c) : c_(c) { identity_.key = key; }
    const PortIdentity& identity() const override { return identity_; }
    std::unique_ptr<Port> open() override {
        // A refused open returns null before the count, so `opens` equals the number of ports
        // handed out.
        if (!c_.openable) return nullptr;
        ++c_.opens;
        return std::make_unique<CountedPort>(c_);
    }

private:
    Counts& c_;
    PortIdentity identity_;
};

class Handles : public ::testing::Test {
protected:
    // Builds a new entry object on each call. Entering a key twice therefore acts as a second
    // listing of the same port, and the table can only match the two by key.
    FT_HANDLE enter(const std::string& key, Counts& c) { return table.enter(std::make_shared<CountedEntry>(key, c)); }
    HandleTable table;
    Counts a, b;
};

TEST_F(Handles, OnePerPortStableAcrossListings) {
    const FT_HANDLE ha = enter("emu:0:0", a);
    const FT_HANDLE hb = enter("emu:0:1", b);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(enter("emu:0:0", a), ha);
    for (FT_HANDLE h : {ha, hb}) {
        EXPECT_NE(h, 0u);
        EXPECT_NE(h, 0xFFFFFFFFu);
    }
}

TEST_F(Handles, FirstUseOpensAndACloseKeepsTheHandleForTheNextUse) {
    const FT_HANDLE h = enter("p", a);
    EXPECT_FALSE(table.is_open(h));
    Port* port = nullptr;
    ASSERT_EQ(table.use(h, port), FT_OK);
    // The second use must find the port already open, which is why `opens` is still 1 below.
    ASSERT_EQ(table.use(h, port), FT_OK);
    EXPECT_EQ(a.opens, 1);
    EXPECT_TRUE(table.is_open(h));
    EXPECT_EQ(table.close(h), FT_OK);
    EXPECT_EQ(a.closes, 1);
    EXPECT_EQ(table.close(h), FT_OK);  // closing a closed port is harmless
    ASSERT_EQ(table.use(h, port), FT_OK);
    EXPECT_EQ(a.opens, 2);  // a fresh port, in its reset state
}

TEST_F(Handles, TheNewestListingOpensThePort) {
    const FT_HANDLE h = enter("p", a);
    // Same key but other counts: the handle must stay while the entry behind it changes, so the
    // open lands in `b` and `a.opens` stays 0.
    EXPECT_EQ(enter("p", b), h);
    Port* port = nullptr;
    ASSERT_EQ(table.use(h, port), FT_OK);
    EXPECT_EQ(a.opens, 0);
    EXPECT_EQ(b.opens, 1);
}

TEST_F(Handles, APortThatCannotOpenIsReportedAndTriedAgainLater) {
    const FT_HANDLE h = enter("p", a);
    // Takes effect although the entry is already listed, since it holds a reference to `a`.
    a.openable = false;
    Port* port = nullptr;
    EXPECT_EQ(table.use(h, port), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(port, nullptr);
    a.openable = true;
    // No new listing in between: a failed open must leave the handle known and its entry in place
    // for the retry.
    EXPECT_EQ(table.use(h, port), FT_OK);
}

TEST_F(Handles, UnknownHandlesAreInvalid) {
    const FT_HANDLE h = enter("p", a);
    Port* port = nullptr;
    // Only one port is entered, so both neighbours of its handle must be unknown too, along with 0
    // and all ones.
    for (FT_HANDLE bad : {FT_HANDLE{0}, FT_HANDLE{0xFFFFFFFF}, h + 1, h - 1}) {
        EXPECT_FALSE(table.known(bad));
        EXPECT_EQ(table.use(bad, port), FT_INVALID_HANDLE);
        EXPECT_EQ(table.close(bad), FT_INVALID_HANDLE);
    }
}

}  // namespace
