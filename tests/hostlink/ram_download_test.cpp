// FX3 boot image parsing and the RAM download through the boot loader.
#include <vector>

#include "hostlink/fx3_image.h"
#include "support/temp_file.h"
#include "support/virtual_board.h"

namespace {

using kavrel::hostlink::parse_fx3_image;
using kavrel::test::control_log;
using kavrel::test::setting;
using kavrel::test::TempDir;
using kavrel::test::VirtualBoardTest;

// Appends v low byte first whatever the host's byte order: 0x40003000 becomes 00 30 00 40.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length written ahead of a section counts 32-bit words, not bytes, which is why the data is
// held as words here.
struct Section {
    uint32_t address;
    std::vector<uint32_t> words;
};

// A boot image with the given sections; `checksum_delta` spoils the checksum.
std::vector<uint8_t> boot_image(const std::vector<Section>& sections, uint32_t entry, uint8_t control = 0,
                                uint32_t checksum_delta = 0) {
    // The third header byte carries the control flags. With bit 0 set the parser reports the image
    // as not executable.
    std::vector<uint8_t> out{'C', 'Y', control, 0xB0};
    uint32_t checksum = 0;
    for (const auto& s : sections) {
        put32(out, static_cast<uint32_t>(s.words.size()));
        put32(out, s.address);
        for (uint32_t w : s.words) {
            put32(out, w);
            // Only data words enter the sum, which wraps modulo 2^32. Counts, addresses and the
            // entry point are left out.
            checksum += w;
        }
    }
    // A word count of zero ends the section list, so the word after it is taken as the entry point
    // and not as a section address.
    put32(out, 0);
    put32(out, entry);
    put32(out, checksum + checksum_delta);
    return out;
}

// Gives n words that count up from a start depending on the seed, so two sections made with
// different seeds hold different data. The arithmetic is unsigned and may wrap.
std::vector<uint32_t> words(size_t n, uint32_t seed) {
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = seed * 2654435761u + static_cast<uint32_t>(i);
    return out;
}

TEST(Fx3Image, ParsesSectionsEntryAndControlBit) {
    const auto bytes = boot_image({{0x40000000, {1, 2}}, {0x100, {3}}}, 0x40000100, 1);
    const auto image = parse_fx3_image(bytes);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->executable);
    EXPECT_EQ(image->entry, 0x40000100u);
    ASSERT_EQ(image->sections.size(), 2u);
    EXPECT_EQ(image->sections[0].address, 0x40000000u);
    EXPECT_EQ(image->sections[0].data.size(), 8u);
    EXPECT_EQ(image->sections[1].data, (std::vector<uint8_t>{3, 0, 0, 0}));
}

TEST(Fx3Image, RejectsDamagedImages) {
    const auto good = boot_image({{0x40000000, {1, 2, 3}}}, 0x40000000);
    auto bad_signature = good;
    bad_signature[1] = 'X';
    auto bad_type = good;
    bad_type[3] = 0xB2;
    // The good image has 4 header bytes, 8 for count and address, 12 of data and 12 for
    // terminator, entry and checksum: 36 in all. Cutting one byte leaves the checksum incomplete,
    // and keeping 14 stops two bytes into the first data word.
    const std::vector<std::vector<uint8_t>> cases{
        {},
        bad_signature,
        bad_type,
        boot_image({{0x40000000, {1, 2, 3}}}, 0x40000000, 0, 1),
        std::vector<uint8_t>(good.begin(), good.end() - 1),   // checksum cut
        std::vector<uint8_t>(good.begin(), good.begin() + 14),  // section cut
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(parse_fx3_image(cases[i])) << "case " << i;
}

class RamDownload : public VirtualBoardTest {
protected:
    // Belongs to the fixture, so the image files last for the whole test and separate tests do not
    // share a directory.
    TempDir dir;
};

TEST_F(RamDownload, WritesSectionsInPiecesAndStartsTheProgram) {
    const int board = kavrel_emu_plug("RE10RARa", 1);
    const auto big = words(2500, 1);  // 10000 bytes: three requests
    const auto small = words(3, 2);
    const auto path = dir.write("fw.img", boot_image({{0x40003000, big}, {0x10, small}}, 0x40003000));
    ASSERT_EQ(Dwld_Fw_To_FX3_RAM(path.c_str()), HOSTLINK_OK);

    // The log can hold other control requests, so only the outgoing 0xA0 ones are kept before
    // counting.
    std::vector<kavrel_emu_control> writes;
    for (const auto& c : control_log(board))
        if (c.request == 0xA0 && !c.device_to_host) writes.push_back(c);
    ASSERT_EQ(writes.size(), 5u);  // 4096 + 4096 + 1808, 12, jump
    // Pieces of one section follow on from each other: 0x40003000 + 4096 = 0x40004000. The last
    // entry is the jump, a write of length 0 to the entry point.
    const uint32_t expected_addresses[] = {0x40003000, 0x40004000, 0x40005000, 0x10, 0x40003000};
    const uint16_t expected_lengths[] = {4096, 4096, 1808, 12, 0};
    for (size_t i = 0; i < writes.size(); ++i) {
        // The high half of the address travels in index and the low half in value, the reverse of
        // the register requests. The cast keeps the shift unsigned.
        EXPECT_EQ(static_cast<uint32_t>(writes[i].index) << 16 | writes[i].value, expected_addresses[i]) << i;
        EXPECT_EQ(writes[i].length, expected_lengths[i]) << i;
    }
    uint32_t checksum = 0;
    for (uint32_t w : big) checksum += w;
    for (uint32_t w : small) checksum += w;
    // 10000 bytes of the big section plus 12 of the small one; the jump adds none.
    EXPECT_EQ(setting(board, "fx3_ram_bytes"), 10012);
    EXPECT_EQ(setting(board, "fx3_ram_checksum"), checksum);
    EXPECT_EQ(setting(board, "fx3_ram_entry"), 0x40003000);
}

TEST_F(RamDownload, DataImageIsLoadedButNotStarted) {
    const int board = kavrel_emu_plug("RE10RARa", 1);
    const auto path = dir.write("fw.img", boot_image({{0x40000000, {7}}}, 0x40000000, 1));
    ASSERT_EQ(Dwld_Fw_To_FX3_RAM(path.c_str()), HOSTLINK_OK);
    EXPECT_EQ(setting(board, "fx3_ram_bytes"), 4);
    // An entry of -1 means no jump was made, although the section's four bytes did arrive.
    EXPECT_EQ(setting(board, "fx3_ram_entry"), -1);
}

TEST_F(RamDownload, FailureCodes) {
    const auto good = dir.write("fw.img", boot_image({{0x40000000, {7}}}, 0x40000000));
    const auto damaged = dir.write("bad.img", boot_image({{0x40000000, {7}}}, 0x40000000, 0, 5));
    // Has to come before the plug below, as it needs a bench without a device.
    EXPECT_EQ(Dwld_Fw_To_FX3_RAM(good.c_str()), HOSTLINK_FAILED);  // no device

    const int board = kavrel_emu_plug("RE10RARa", 1);
    EXPECT_EQ(Dwld_Fw_To_FX3_RAM((dir.path() / "missing.img").c_str()), HOSTLINK_FILE_ERROR);
    EXPECT_EQ(Dwld_Fw_To_FX3_RAM(damaged.c_str()), HOSTLINK_BAD_IMAGE);
    EXPECT_EQ(setting(board, "fx3_ram_bytes"), 0);  // nothing written from a damaged image

    // The third argument is how many requests pass before the fault and the fourth how many then
    // fail. One control request therefore precedes the first write.
    kavrel_emu_fault(board, "control", 1, 1);  // the first RAM write
    EXPECT_EQ(Dwld_Fw_To_FX3_RAM(good.c_str()), HOSTLINK_RAM_WRITE_FAILED);

    kavrel_emu_set(board, "bootloader_absent", 1);
    EXPECT_EQ(Dwld_Fw_To_FX3_RAM(good.c_str()), HOSTLINK_FAILED);
}

TEST_F(RamDownload, LeavesTheOpenDeviceAlone) {
    const int board = plug_and_open();
    const auto path = dir.write("fw.img", boot_image({{0x40000000, {7}}}, 0x40000000));
    ASSERT_EQ(Dwld_Fw_To_FX3_RAM(path.c_str()), HOSTLINK_OK);
    uint8_t bytes[4] = {};
    // The register read uses the session opened before the download, with no new open in between,
    // so it fails if the download closed or replaced that session.
    EXPECT_EQ(Read_U32_register(0x420000, bytes, 4), HOSTLINK_OK);
    EXPECT_EQ(setting(board, "fx3_ram_entry"), 0x40000000);
}

}  // namespace
