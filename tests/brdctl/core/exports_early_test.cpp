// The functions each board library's shared object exports, as its dynamic
// symbol table lists them: the earlier board's exact set of 48 names, and
// the revision-D library's names that the earlier board leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

// The list is compared with the library in both directions, so adding or removing an export of the
// earlier board means changing this set and the count of 48 in the test together.
const Names kEarlierBoardExports{
    "Config_Register_Write_Read",
    "Set_PortC",
    "KAVREL72BrdCtrl_Clear_Buffer",
    "KAVREL72BrdCtrl_Get_KAVREL72_EVM",
    "KAVREL72BrdCtrl_Get_DLL_Version",
    "KAVREL72BrdCtrl_InitKAVREL72_EVM",
    "KAVREL72BrdCtrl_Open_KAVREL72_Ports",
    "KAVREL72BrdCtrl_Close_KVR_Ports",
    "KAVREL72BrdCtrl_Close_Session",
    "KAVREL72BrdCtrl_Get_Family_ID",
    "KAVREL72BrdCtrl_Get_Firmware_version",
    "KAVREL72BrdCtrl_Deassert_Capture",
    "KAVREL72BrdCtrl_Load_Firmware",
    "KAVREL72BrdCtrl_Configure_PLL",
    "KAVREL72BrdCtrl_Reference_Clock_Frequency",
    "KAVREL72BrdCtrl_Altera_Read_Bytes",
    "KAVREL72BrdCtrl_Altera_Write_Bytes",
    "Altera_SPI_Command",
    "Altera_Streamer_Based_Config",
    "KAVREL72BrdCtrl_Configure_JESD204B_TestPattern",
    "KAVREL72BrdCtrl_Configure_RX_TestPattern",
    "KAVREL72BrdCtrl_Configure_SERDES_TestPattern",
    "KAVREL72BrdCtrl_Exit_JESD204B_TestPattern",
    "KAVREL72BrdCtrl_Exit_SERDES_TestPattern",
    "KAVREL72BrdCtrl_FTDI_DevStatus",
    "KAVREL72BrdCtrl_Read_Register",
    "KAVREL72BrdCtrl_Reset_Board",
    "KAVREL72BrdCtrl_Write_Config2",
    "KAVREL72BrdCtrl_Write_Register",
    "KAVREL72BrdCtrl_Stop_current_operation",
    "KAVREL72BrdCtrl_write_reconfiguration",
    "KAVREL72BrdCtrl_Check_ADC_Busy",
    "KAVREL72BrdCtrl_pattern_checker_EyeQ",
    "KAVREL72BrdCtrl_BERB_EyeQ",
    "KAVREL72BrdCtrl_Initialize_ADC_Session",
    "KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session",
    "KAVREL72BrdCtrl_Start_ADC_to_DDR",
    "KAVREL72BrdCtrl_Read_DDR_to_File",
    "KAVREL72BrdCtrl_Read_DDR_Data",
    "KAVREL72BrdCtrl_Initialize_DAC_Session",
    "KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session",
    "KAVREL72BrdCtrl_Offset_BinRep",
    "KAVREL72BrdCtrl_Twos_Complement",
    "KAVREL72BrdCtrl_Start_DDR_to_DAC",
    "KAVREL72BrdCtrl_Write_DDR_from_File",
    "KAVREL72BrdCtrl_Write_DDR_from_Array",
    "KAVREL72BrdCtrl_Write_to_DAC",
    "KAVREL72BrdCtrl_Write_DDR_Data",
};

// The revision-D functions the earlier board has nothing behind.
const Names kRevisionDOnly{
    "PRBS_Verifier",
    "KAVREL72BrdCtrl_CER_Start_Function",
    "KAVREL72BrdCtrl_CER_Stop_Function",
    "KAVREL72BrdCtrl_CER_ReadErrorCount_Function",
    "KAVREL72BrdCtrl_Read_DDR_to_Memory",
    "KAVREL72BrdCtrl_Read_Register_FX3",
    "KAVREL72BrdCtrl_Write_Register_FX3",
    "KAVREL72BrdCtrl_write_reconfiguration_TX",
    "KAVREL72BrdCtrl_write_reconfiguration_RX",
};

// A stream from popen has to be closed with pclose, which also waits for the child process; fclose
// would not. unique_ptr skips the deleter when popen returned null.
struct FileCloser {
    void operator()(std::FILE* f) const { pclose(f); }
};

// The functions the shared object defines and exports (text symbols, weak
// or indirect ones too); the toolchain's own start-up names begin with "_".
Names exported_functions(const std::string& library) {
    // The -D option reads the dynamic symbol table and --defined-only drops the symbols the
    // library merely imports. The quotes keep a path with spaces in one piece.
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::unique_ptr<std::FILE, FileCloser> pipe(popen(command.c_str(), "r"));
    EXPECT_TRUE(pipe) << command;
    Names out;
    // The check above is an EXPECT, which does not end the function, so a null pipe has to be
    // handled before it is read. If nm itself cannot run, popen still succeeds and the result is
    // an empty set, which both tests report as missing names.
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (!(fields >> address >> type >> name)) continue;
        // T is a global function, W a weak symbol and i an indirect function; data symbols carry
        // other letters and are left out. Mangled C++ names start with "_Z" and are dropped as
        // well, so the comparison covers only plain C names.
        if ((type == "T" || type == "W" || type == "i") && name[0] != '_') out.insert(name);
    }
    return out;
}

// Returns the names in a that b lacks, so the order of the arguments decides whether missing or
// surplus names are found.
Names minus(const Names& a, const Names& b) {
    Names out;
    for (const auto& name : a)
        if (!b.count(name)) out.insert(name);
    return out;
}

TEST(Exports, TheEarlierBoardExportsExactlyItsFortyEightNames) {
    // A set silently merges duplicates, so a name entered twice in place of another would show up
    // here as a size below 48.
    ASSERT_EQ(kEarlierBoardExports.size(), 48u);
    const Names exported = exported_functions(KAVREL_EARLY_LIBRARY);
    // Comparing the difference with an empty set makes a failure print the very names at fault.
    EXPECT_EQ(minus(kEarlierBoardExports, exported), Names{}) << "missing";
    EXPECT_EQ(minus(exported, kEarlierBoardExports), Names{}) << "exported but not the earlier board's";
}

TEST(Exports, TheRevisionDBoardHasWhatTheEarlierOneLeavesOut) {
    const Names exported = exported_functions(KAVREL_REVD_LIBRARY);
    EXPECT_EQ(minus(kRevisionDOnly, exported), Names{});
    // The same interface otherwise, but for the earlier board's one no-op.
    EXPECT_EQ(minus(kEarlierBoardExports, exported), Names{"KAVREL72BrdCtrl_write_reconfiguration"});
}

}  // namespace
