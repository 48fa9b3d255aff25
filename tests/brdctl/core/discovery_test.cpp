// Board discovery among the FTDI devices: port groups, descriptions, the
// serial list, the records it fills and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/discovered_board.h"
#include "support/ftdi_listing.h"
#include "support/usbfs_face.h"

namespace {

using kavrel::test::BoardLibraryTest;
using kavrel::test::discover;
using kavrel::test::ftdi_listing;

// By default a board has four ports with their usual descriptions, so a case spells out only what
// differs.
struct PluggedBoard {
    const char* serial;
    int64_t ports = 4;
    // port index -> description, for ports that get another one
    std::vector<std::pair<int, const char*>> descriptions = {};
};

struct DiscoveryCase {
    // The name becomes the suffix of the generated test's name, so it must be unique in the list
    // and use only letters, digits and underscores.
    const char* name;
    std::vector<PluggedBoard> boards;
    int32_t count;
    std::string list;
};

class Discovery : public BoardLibraryTest, public ::testing::WithParamInterface<DiscoveryCase> {
protected:
    // Port counts and descriptions have to be in place before discovery runs, since it judges the
    // groups by them. The function returns void because the ASSERT macros inside it require that.
    void plug(const std::vector<PluggedBoard>& boards) {
        for (const auto& b : boards) {
            const int id = kavrel_emu_plug(b.serial, 1);
            ASSERT_EQ(kavrel_emu_set(id, "ftdi_ports", b.ports), 0);
            for (const auto& [port, text] : b.descriptions)
                ASSERT_EQ(kavrel_emu_ftdi_set_description(id, port, text), 0);
        }
    }
};

TEST_P(Discovery, FindsTheBoardsAndListsTheirSerials) {
    const auto& c = GetParam();
    // This check comes before any board is plugged, so a case that needs altered ports is held
    // back before it changes the setup.
    for (const auto& b : c.boards)
        if (b.ports != 4 || !b.descriptions.empty()) KAVREL_VIRTUAL_FACE_ONLY("other port counts and descriptions");
    plug(c.boards);
    const auto d = discover();
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.count, c.count);
    EXPECT_EQ(d.list, c.list);
    // The length includes the comma after each serial, the last one too: two boards give 2 * 9 =
    // 18.
    EXPECT_EQ(d.length, static_cast<int32_t>(c.list.size()));
}

// A group counts as a board when its first four ports carry the board's description. Three ports
// are too few, and a fifth is passed over without starting another board. Text after the name is
// accepted, but one port with a foreign or shortened description rules out the whole group, and
// groups after a rejected one are still found.
INSTANTIATE_TEST_SUITE_P(
    Groups, Discovery,
    ::testing::Values(
        DiscoveryCase{"one_board", {{"RE10RARa"}}, 1, "RE10RARa,"},
        DiscoveryCase{"two_boards", {{"RE10RARa"}, {"BOARD002"}}, 2, "RE10RARa,BOARD002,"},
        DiscoveryCase{"three_ports", {{"RE10RARa", 3}}, 0, ""},
        DiscoveryCase{"five_ports", {{"RE10RARa", 5}}, 1, "RE10RARa,"},
        DiscoveryCase{"three_then_four", {{"SHORTGRP", 3}, {"RE10RARa"}}, 1, "RE10RARa,"},
        DiscoveryCase{"foreign_board", {{"OTHERBRD", 4, {{0, "Quad RS232-HS A"}, {1, "Quad RS232-HS B"},
                                                          {2, "Quad RS232-HS C"}, {3, "Quad RS232-HS D"}}},
                                        {"RE10RARa"}},
                      1, "RE10RARa,"},
        DiscoveryCase{"one_foreign_port", {{"RE10RARa", 4, {{1, "Other B"}}}}, 0, ""},
        DiscoveryCase{"description_with_more_after_the_name", {{"RE10RARa", 4, {{0, "KAVREL72-revD A"}}}}, 1,
                      "RE10RARa,"},
        DiscoveryCase{"description_shorter_than_the_name", {{"RE10RARa", 4, {{3, "KAVREL7"}}}}, 0, ""},
        // Eight ports sharing the prefix: one board from the first four, the
        // second group's prefix is already taken.
        DiscoveryCase{"same_serial_twice", {{"SAMESAME"}, {"SAMESAME"}}, 1, "SAMESAME,"}),
    [](const auto& info) { return std::string(info.param.name); });

class DiscoveryRecords : public BoardLibraryTest {};

TEST_F(DiscoveryRecords, HoldTheFirstFourPortsOfEachGroup) {
    KAVREL_VIRTUAL_FACE_ONLY("a group of five ports");
    const int first = kavrel_emu_plug("RE10RARa", 1);
    kavrel_emu_set(first, "ftdi_ports", 5);
    kavrel_emu_plug("BOARD002", 0);
    record(0).numberofchannels = 7;
    std::strcpy(record(2).board_serial, "OLDBOARD");
    ctx().side_channel_select = 1;
    ASSERT_EQ(discover().count, 2);

    const auto listing = ftdi_listing();
    // Looking ports up by serial keeps the test independent of the listing's order. A missing
    // serial yields listing.size(), which the ASSERT_LT below catches before the listing is
    // indexed.
    auto index_of = [&](const std::string& serial) {
        for (size_t i = 0; i < listing.size(); ++i)
            if (listing[i].serial == serial) return i;
        return listing.size();
    };
    const char* serials[] = {"RE10RARa", "BOARD002"};
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(std::string(record(b).board_serial), serials[b]);
        for (size_t i = 8; i < sizeof record(b).board_serial; ++i) EXPECT_EQ(record(b).board_serial[i], 0);
        for (int port = 0; port < 4; ++port) {
            // A port's serial is the board's serial plus a letter, so ports 0 to 3 must be A to D
            // in that order. The first board's fifth port belongs in no record.
            const size_t i = index_of(std::string(serials[b]) + static_cast<char>('A' + port));
            ASSERT_LT(i, listing.size());
            EXPECT_EQ(record(b).ftdi_index[port], i);
            EXPECT_EQ(record(b).ftdi_handle[port], listing[i].handle);
        }
    }
    EXPECT_EQ(record(0).numberofchannels, 7);                // session blocks stay
    EXPECT_EQ(std::string(record(2).board_serial), "OLDBOARD");  // records beyond the boards stay
    EXPECT_EQ(ctx().side_channel_select, 0);
}

TEST_F(DiscoveryRecords, TheHandlesWorkAsTheListingReportedThem) {
    kavrel_emu_plug("RE10RARa", 1);
    ASSERT_EQ(discover().count, 1);
    // The test opens nothing itself, so these calls succeed only if discovery leaves all four
    // recorded handles open and usable.
    for (uint32_t h : record(0).ftdi_handle) EXPECT_EQ(FT_SetLatencyTimer(h, 2), FT_OK);
}

TEST_F(DiscoveryRecords, NoFtdiDeviceIsNotFoundAndLeavesTheCount) {
    if (!ftdi_listing().empty()) GTEST_SKIP() << "real FTDI devices are attached";
    // Having no FTDI device at all is an error that leaves the count as it was. Devices that form
    // no board are not: the three_ports case expects status 0 and a count of 0.
    const auto d = discover();
    EXPECT_EQ(d.status, KAVREL_NOT_FOUND);
    EXPECT_EQ(d.count, -7);
    EXPECT_EQ(d.list, "");
    EXPECT_EQ(d.length, 0);
}

TEST_F(DiscoveryRecords, OnlyTheFirstHundredDevicesAreConsidered) {
    // 26 boards show 104 ports; the last board's ports lie beyond the first 100.
    std::string expected;
    for (int b = 0; b < 26; ++b) {
        char serial[9];
        std::snprintf(serial, sizeof serial, "BOARD%03d", b);
        kavrel_emu_plug(serial, 0);
        // The first 25 boards use up the limit exactly, 25 * 4 = 100 ports, so only their serials
        // are expected. At nine characters each they make the length of 225 checked below.
        if (b < 25) (expected += serial) += ',';
    }
    // Any further device could shift which ports fall within the first hundred, so the test runs
    // only when the listing holds exactly its own 26 * 4 = 104 ports.
    if (ftdi_listing().size() != 104) GTEST_SKIP() << "real FTDI devices are attached";
    const auto d = discover();
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.count, 25);
    EXPECT_EQ(d.list, expected);
    EXPECT_EQ(d.length, 225);
}

TEST_F(DiscoveryRecords, PointersItMustWriteAreRequired) {
    int32_t count = 0, length = 0;
    char list[8];
    // Each call passes a single null pointer, so a missing check on one cannot hide behind the
    // check on another.
    EXPECT_EQ(KAVREL72BrdCtrl_Get_KAVREL72_EVM(nullptr, list, &length), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_KAVREL72_EVM(&count, nullptr, &length), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_KAVREL72_EVM(&count, list, nullptr), KAVREL_BEYOND_LIMITS);
}

}  // namespace
