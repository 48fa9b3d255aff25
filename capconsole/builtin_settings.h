// What the console run has built in: the board it connects to, the ADC
// session's parameter lists, the capture and readback arguments and the PLL
// reconfiguration table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavrel::capconsole {

// Only the first 8 characters count when the library pairs it with an FX3.
inline constexpr char kBoardSerial[] = "RE10RARa-KAVREL72revD";
inline constexpr size_t kBoardSerialLength = 8;

inline constexpr int kIterations = 1;
inline constexpr uint32_t kSamplesPerCapture = 262144;
inline constexpr int kChannels = 4;
inline constexpr int32_t kChannelStride = 65536;  // samples of one channel
inline constexpr int32_t kTriggerMode = 2;        // software trigger
inline constexpr uint8_t kTriggerFlags = 0;
inline constexpr int32_t kSoftwareTriggerMode = 2;
inline constexpr int kTriggerWaitSeconds = 5;
inline constexpr uint32_t kReadbackTimeoutMs = 1000;
inline constexpr double kSamplingRate = 122880000.0;
inline constexpr int32_t kPllMode = 2;
inline constexpr int32_t kPllCounter = 0x80808;
inline constexpr int32_t kFileMode = 0;  // samples to memory only

// The readback's channel pattern (the session's, again) and its single
// post-processing step, XOR 0x8000: offset binary to two's complement.
inline constexpr std::array<int32_t, 8> kReadbackPattern{1, 1, 2, 2, 3, 3, 4, 4};
inline constexpr std::array<int32_t, 1> kPostOps{1};
inline constexpr std::array<int32_t, 1> kPostOperands{32768};

// The two lists of the ADC session, 36 entries each, one per line; "\\0" to
// "\\4" are a backslash and a digit.
inline constexpr char kParameterNames[] =
    "Interface name\nNumber of channels\nChannel Pattern\nData Postprocessing\n\\0\n\\1\n\\2\n\\3\n\\4\n"
    "Number of Bits\nMax sample Rate\nRegister_Config\nDLL Version\nMenu Enable\nRead EVM Setup Procedure\n"
    "JESD IP Core_CS\nJESD IP Core_F\nJESD IP Core_HD\nJESD IP Core_K\nJESD IP Core_L\nJESD IP Core_M\n"
    "JESD IP Core_N\nJESD IP Core_NTotal\nJESD IP Core_S\nJESD IP Core_SCR\nJESD IP Core_Tailbits\n"
    "JESD IP Core_LaneSync\nJESD IP Core_Subclass\nJESD IP Core_JESDV\nMIF Config\nFabric PLL Counter\n"
    "Invert Sync Polarity\nInvert Serdes Data\nTransceiver Mode\nLane Mapping\nIs Capture Trigger SMA";
inline constexpr char kParameterValues[] =
    "KAVREL72REVD_FIRMWARE\n4\n1,1,2,2,3,3,4,4\n1:32768\nbit shift\nxor\nand\nor\nnot\n16\n245760000\n-\n1.0\n"
    "Trigger Option\nEVM Setup Procedure not available\n0\n2\n0\n10\n4\n4\n16\n16\n1\n0\n0\n1\n1\n1\n"
    "0.611G to 1.5G:RX:RX_PMA_x5,1.5G to 3.125G:RX:RX_PMA_x10,3.125G to 6.5G:RX:RX_PMA_x20\n"
    "0.611G to 1.5G:0x081010,1.5G to 3.125G:0x080808,3.125G to 6.5G:0x080404\n0\n0\n1\n"
    "lane0:0,lane1:1,lane2:2,lane3:3\n0";

// The PLL table as written down: runs of one value, so that "eighteen
// zeros" is one entry and the count can be checked where it is built.
struct WordRun {
    int32_t value;
    size_t count = 1;
};

inline constexpr WordRun kPllWordRuns[] = {
    {65},    {66},    {3},     {10252}, {22016},   {0},     {3424},  {70},   {16384},    {16406}, {662},
    {16401}, {0},     {16392}, {19456}, {387},     {16655}, {4463},  {2096}, {0},        {2502},  {0},
    {6602},  {0},     {0},     {450},   {55456},   {24640}, {2560},  {0},    {380},      {8070},  {2561},
    {4446},  {0, 4},  {384},   {24593}, {4096},    {0, 8},  {2048},  {0},    {8192},     {4112},  {16352},
    {10458}, {0, 5},  {6398},  {0, 3},  {20740},   {0, 10}, {37214}, {0, 18}, {37252},   {0, 18}, {2152},
    {0},     {4204},  {16384}, {0},     {31},
};

constexpr size_t word_count(const auto& runs) {
    size_t n = 0;
    for (const WordRun& r : runs) n += r.count;
    return n;
}

inline constexpr size_t kPllWordCount = 119;
static_assert(word_count(kPllWordRuns) == kPllWordCount);

constexpr std::array<int32_t, kPllWordCount> expand_pll_words() {
    std::array<int32_t, kPllWordCount> words{};
    size_t at = 0;
    for (const WordRun& r : kPllWordRuns)
        for (size_t i = 0; i < r.count; ++i) words[at++] = r.value;
    return words;
}

inline constexpr std::array<int32_t, kPllWordCount> kPllWords = expand_pll_words();

}  // namespace kavrel::capconsole
