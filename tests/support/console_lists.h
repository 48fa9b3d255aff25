// The console tool's built-in ADC parameter lists, as it hands them to the
// session initialisation (copy them into writable storage first).
#pragma once

namespace kavrel::test {

inline constexpr char kConsoleNames[] =
    "Interface name\nNumber of channels\nChannel Pattern\nData Postprocessing\n\\0\n\\1\n\\2\n\\3\n\\4\n"
    "Number of Bits\nMax sample Rate\nRegister_Config\nDLL Version\nMenu Enable\nRead EVM Setup Procedure\n"
    "JESD IP Core_CS\nJESD IP Core_F\nJESD IP Core_HD\nJESD IP Core_K\nJESD IP Core_L\nJESD IP Core_M\n"
    "JESD IP Core_N\nJESD IP Core_NTotal\nJESD IP Core_S\nJESD IP Core_SCR\nJESD IP Core_Tailbits\n"
    "JESD IP Core_LaneSync\nJESD IP Core_Subclass\nJESD IP Core_JESDV\nMIF Config\nFabric PLL Counter\n"
    "Invert Sync Polarity\nInvert Serdes Data\nTransceiver Mode\nLane Mapping\nIs Capture Trigger SMA";
inline constexpr char kConsoleValues[] =
    "KAVREL72REVD_FIRMWARE\n4\n1,1,2,2,3,3,4,4\n1:32768\nbit shift\nxor\nand\nor\nnot\n16\n245760000\n-\n1.0\n"
    "Trigger Option\nEVM Setup Procedure not available\n0\n2\n0\n10\n4\n4\n16\n16\n1\n0\n0\n1\n1\n1\n"
    "0.611G to 1.5G:RX:RX_PMA_x5,1.5G to 3.125G:RX:RX_PMA_x10,3.125G to 6.5G:RX:RX_PMA_x20\n"
    "0.611G to 1.5G:0x081010,1.5G to 3.125G:0x080808,3.125G to 6.5G:0x080404\n0\n0\n1\n"
    "lane0:0,lane1:1,lane2:2,lane3:3\n0";

}  // namespace kavrel::test
