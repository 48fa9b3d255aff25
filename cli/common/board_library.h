// The board library of one revision, loaded at run time: both libraries
// export the same names, so a program that serves either board cannot link
// both. Each is opened with its own symbol scope; an export the library lacks
// (the earlier board has no code-error counters, for example) is null.
#pragma once

#include <string>

#include "kavrel/brdctl.h"

namespace kavrel::tool {

enum class Revision { revision_d, early };

// X(member, exported name): every export the tool calls.
#define KAVREL_TOOL_BOARD_EXPORTS(X)                                \
    X(get_boards, KAVREL72BrdCtrl_Get_KAVREL72_EVM)                 \
    X(connect, KAVREL72BrdCtrl_InitKAVREL72_EVM)                    \
    X(select, KAVREL72BrdCtrl_Open_KAVREL72_Ports)                  \
    X(close_session, KAVREL72BrdCtrl_Close_Session)                 \
    X(dll_version, KAVREL72BrdCtrl_Get_DLL_Version)                 \
    X(family_id, KAVREL72BrdCtrl_Get_Family_ID)                     \
    X(firmware_version, KAVREL72BrdCtrl_Get_Firmware_version)       \
    X(read_register, KAVREL72BrdCtrl_Read_Register_FX3)             \
    X(write_register, KAVREL72BrdCtrl_Write_Register_FX3)           \
    X(load_firmware, KAVREL72BrdCtrl_Load_Firmware)                 \
    X(init_adc, KAVREL72BrdCtrl_Initialize_ADC_Session)             \
    X(configure_adc, KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session) \
    X(start_capture, KAVREL72BrdCtrl_Start_ADC_to_DDR)              \
    X(software_trigger, KAVREL72BrdCtrl_Write_Config2)              \
    X(check_busy, KAVREL72BrdCtrl_Check_ADC_Busy)                   \
    X(stop, KAVREL72BrdCtrl_Stop_current_operation)                 \
    X(read_to_memory, KAVREL72BrdCtrl_Read_DDR_to_Memory)           \
    X(init_dac, KAVREL72BrdCtrl_Initialize_DAC_Session)             \
    X(configure_dac, KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session) \
    X(offset_binary, KAVREL72BrdCtrl_Offset_BinRep)                 \
    X(twos_complement, KAVREL72BrdCtrl_Twos_Complement)             \
    X(start_playback, KAVREL72BrdCtrl_Start_DDR_to_DAC)             \
    X(upload_file, KAVREL72BrdCtrl_Write_DDR_from_File)             \
    X(upload_array, KAVREL72BrdCtrl_Write_DDR_from_Array)           \
    X(checker_eye, KAVREL72BrdCtrl_pattern_checker_EyeQ)            \
    X(ber_eye, KAVREL72BrdCtrl_BERB_EyeQ)                           \
    X(prbs, PRBS_Verifier)                                          \
    X(cer_start, KAVREL72BrdCtrl_CER_Start_Function)                \
    X(cer_stop, KAVREL72BrdCtrl_CER_Stop_Function)                  \
    X(cer_read, KAVREL72BrdCtrl_CER_ReadErrorCount_Function)        \
    X(configure_pll, KAVREL72BrdCtrl_Configure_PLL)                 \
    X(reference_clock, KAVREL72BrdCtrl_Reference_Clock_Frequency)   \
    X(bus_read, KAVREL72BrdCtrl_Altera_Read_Bytes)                  \
    X(bus_write, KAVREL72BrdCtrl_Altera_Write_Bytes)

struct BoardLibrary {
    Revision revision;
#define KAVREL_TOOL_MEMBER(member, name) decltype(&::name) member = nullptr;
    KAVREL_TOOL_BOARD_EXPORTS(KAVREL_TOOL_MEMBER)
#undef KAVREL_TOOL_MEMBER
};

// The library of that revision, loaded once per process and kept; null with
// `error` set when it cannot be loaded.
const BoardLibrary* board_library(Revision revision, std::string& error);

const char* revision_name(Revision revision);  // "D" or "early"

}  // namespace kavrel::tool
