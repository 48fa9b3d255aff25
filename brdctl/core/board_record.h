// The per-board record: identity and side channel, the ADC session, the DAC
// session and the operation state, every field in storage order and width.
// Fields are named after the parameter key they hold; DAC fields carry the
// prefix dac_.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

// These bounds fix the size of the arrays in BoardRecord, so changing one moves the fields that
// follow the affected arrays.
inline constexpr int kBoardTableSize = 100;
inline constexpr int kPatternSlots = 1000;
inline constexpr int kChannelSlots = 100;
inline constexpr int kLanePairs = 100;
inline constexpr int kBitpackEntries = 500;
inline constexpr int kBitpackTextSize = 2000;
inline constexpr int kRegisterConfigSize = 200;
// Leaves room for 15 characters if a terminator is stored.
inline constexpr int kSerialSize = 16;
inline constexpr int kPortsPerBoard = 4;

// A flat record without pointers or default initializers: copying it copies everything, and a
// local one holds indeterminate values unless it is initialized, for example with {}. Where double
// is aligned to eight bytes it takes 39,816 bytes, so a hundred of them need about 4 MB and do not
// belong on the stack. Inserting, reordering or resizing a field shifts the ones behind it.
struct BoardRecord {
    // ---- identity and side channel ----
    char board_serial[kSerialSize];
    // A fixed 32-bit slot, so the layout up to here does not depend on the platform's pointer
    // size.
    uint32_t ftdi_handle[kPortsPerBoard];
    uint32_t ftdi_index[kPortsPerBoard];

    // ---- ADC session ----
    double configure_argument;
    int32_t numberofchannels;
    int32_t numberofbits;
    int32_t numberofwiresperchannel;
    int32_t centre_edgealigned;
    int32_t adcmode;
    int32_t check_fclk;
    int32_t numberofbitclksinafclkperiod;
    int32_t frameclockmappingindex;
    int32_t even_oddbitsatposedge;
    int32_t adcoutputinterface;
    int32_t lsb_msbfirst;
    int32_t channel_pattern[kPatternSlots];
    int32_t channel_slot_index[kPatternSlots];
    // Bounded by kChannelSlots, unlike the two arrays above: index 100 is valid in
    // channel_slot_index but lies outside this array.
    uint32_t channel_slot_count[kChannelSlots];
    int32_t channel_pattern_count;
    int32_t channel_slot_count_total;
    uint32_t chunk_channel_samples[kChannelSlots];
    int32_t invertserdesdata;
    int32_t invertsyncpolarity;
    // ddr_limit_words treats any nonzero mode as transceiver mode, not just 1.
    int32_t transceivermode;
    // Both lane arrays share one bound, so a single index check covers the pair.
    uint32_t lane_map_lane[kLanePairs];
    uint32_t lane_map_value[kLanePairs];
    int32_t lane_map_count;
    int32_t bitpacking;
    int32_t numberofbitspersample;
    int32_t mintailbitssize;
    int32_t transceiverdatalengthmultiplier;
    uint32_t chunk_words;
    uint32_t bitpack_chunk_words;
    uint32_t bitpack_last_chunk_words;
    int32_t active_channel_count;
    int32_t group128bitsflag;
    int32_t iscapturetriggersma;
    int32_t capturetriggerpolarity;
    uint32_t jesdipcore_cs;
    uint32_t jesdipcore_f;
    uint32_t jesdipcore_hd;
    uint32_t jesdipcore_k;
    uint32_t jesdipcore_l;
    uint32_t jesdipcore_m;
    uint32_t jesdipcore_n;
    uint32_t jesdipcore_ntotal;
    uint32_t jesdipcore_s;
    uint32_t jesdipcore_scr;
    uint32_t jesdipcore_enable;
    uint32_t jesdipcore_tailbits;
    uint32_t jesdipcore_lanesync;
    uint32_t jesdipcore_subclass;
    // Lies between jesdipcore_subclass and jesdipcore_jesdv, so the jesdipcore fields are not one
    // contiguous run.
    uint32_t fabricpllcounter;
    uint32_t jesdipcore_jesdv;
    int32_t trigger_mode;
    uint32_t trigger_control_word;
    uint32_t sysrefbasedtrigger;
    char bitpackingchannelpattern[kBitpackTextSize];
    // The four arrays have the same length; an index must stay below 500 for all of them.
    uint32_t bitpack_channel[kBitpackEntries];
    uint32_t bitpack_sample[kBitpackEntries];
    uint32_t bitpack_msb[kBitpackEntries];
    uint32_t bitpack_lsb[kBitpackEntries];
    int32_t bitpack_entry_count;
    uint32_t bitpack_group_bits;
    uint32_t bitpack_data_bits;
    int32_t channel_pattern_uneven;
    uint32_t active_entries;
    // A value of 1 keeps reset_board from writing the LED register, whatever leddebug says.
    int32_t ipselection;
    int32_t useoldmcfirmware;
    int32_t sysrefbasedmasterslavetrigger;
    uint32_t selftriggering;
    // The flag comes before the value here, but after it in the DAC session, which matters to
    // positional initializers.
    int32_t vodvalue_given;
    int32_t vodvalue;
    uint32_t timeaverageenable;
    int32_t timeaveragenumberofcaptures;
    int32_t timeaveragetriggerpulsewidth;
    int32_t timeaveragetriggerdelay;
    int32_t timeaveragecapturedelay;
    int32_t triggeroutputpulsewidth;
    int32_t triggerinputpolarityselection;
    int32_t triggeroutputdefaultstate;
    uint32_t skipreconfig;
    int32_t enableindividuallaneinversion;
    int32_t legacy_cycle_count;
    uint32_t cycle_count;
    uint32_t chunks_per_cycle;
    uint32_t chunks_in_last_cycle;
    uint32_t last_chunk_words;
    uint32_t cycle_index;
    uint32_t capture_words;
    uint32_t requested_samples;
    char register_config[kRegisterConfigSize];
    // Ends at offset 20,164; where double is aligned to eight bytes, four bytes of padding follow
    // before the DAC session starts at 20,168.
    int32_t register_config_given;

    // ---- DAC session ----
    double dac_settings_value;
    int32_t dac_numberofbits;
    int32_t dac_settings_word2;
    int32_t dac_settings_word3;
    int32_t dac_settings_word4;
    // The two single-byte fields are followed by two bytes of padding, which bring the next 32-bit
    // field back to a multiple of four.
    uint8_t dac_settings_byte1;
    uint8_t dac_trigger_flags;
    int32_t dac_invertserdesdata;
    int32_t dac_invertsyncpolarity;
    // Held apart from the ADC session's transceivermode; setting one leaves the other as it was.
    int32_t dac_transceivermode;
    int32_t dac_jesdtxdatadelay;
    int32_t dac_ipselection;
    int32_t dac_useoldmcfirmware;
    // The lane array comes second here, while in the ADC session's pair it comes first, so the two
    // pairs cannot be copied as one block.
    uint32_t dac_lanemapping_target[kLanePairs];
    uint32_t dac_lanemapping_lane[kLanePairs];
    int32_t dac_lanemapping_count;
    uint32_t dac_play_length;
    int32_t dac_transceiverdatalengthmultiplier;
    uint32_t dac_jesdipcore_cs;
    uint32_t dac_jesdipcore_f;
    uint32_t dac_jesdipcore_hd;
    uint32_t dac_jesdipcore_k;
    uint32_t dac_jesdipcore_l;
    uint32_t dac_jesdipcore_m;
    uint32_t dac_jesdipcore_n;
    uint32_t dac_jesdipcore_ntotal;
    uint32_t dac_jesdipcore_s;
    uint32_t dac_jesdipcore_scr;
    uint32_t dac_jesdipcore_enable;
    uint32_t dac_jesdipcore_tailbits;
    uint32_t dac_jesdipcore_lanesync;
    uint32_t dac_jesdipcore_subclass;
    uint32_t dac_fabricpllcounter;
    uint32_t dac_jesdipcore_jesdv;
    int32_t dac_numberofextraclocks;
    int32_t dac_numberofchannels;
    int32_t dac_binarychannelmode;
    int32_t dac_formatpattern_index[kPatternSlots];
    int32_t dac_formatpattern_channel[kPatternSlots];
    int32_t dac_formatpattern_count;
    // Has 100 elements against the 1000 of the two arrays above, so it needs its own index check.
    uint32_t dac_formatpattern_channel_count[kChannelSlots];
    uint32_t dac_sysrefbasedtrigger;
    int32_t dac_trigger_mode;
    uint32_t dac_trigger_word;
    int32_t dac_sysrefbasedmasterslavetrigger;
    // Signed, where the ADC session's selftriggering is unsigned; the same holds for
    // dac_skipreconfig, so mixed comparisons convert to unsigned.
    int32_t dac_selftriggering;
    int32_t dac_vodvalue;
    int32_t dac_vodvalue_given;
    char dac_bitpackingformatpattern[kBitpackTextSize];
    uint32_t dac_bitpack_channel[kBitpackEntries];
    uint32_t dac_bitpack_sample[kBitpackEntries];
    uint32_t dac_bitpack_msb[kBitpackEntries];
    uint32_t dac_bitpack_lsb[kBitpackEntries];
    int32_t dac_bitpack_count;
    int32_t dac_bitpacking;
    int32_t dac_triggeroutputpulsewidth;
    int32_t dac_triggerinputpolarityselection;
    int32_t dac_triggeroutputdefaultstate;
    int32_t dac_singlegeneration;
    int32_t dac_skipreconfig;
    int32_t dac_enableindividuallaneinversion;
    uint32_t dac_chunk_count;
    uint32_t dac_chunk_index;
    uint32_t dac_last_chunk_words;
    uint32_t dac_pattern_words;
    char dac_register_config[kRegisterConfigSize];
    int32_t dac_register_config_given;

    // ---- operation state ----
    uint32_t capture_start_clock;
    // Compared with exactly 1 by reset_board, so other nonzero values do not bring the LED write.
    int32_t leddebug;
    int32_t legacy_read_flag;
    int32_t dac_stream_active;
    int32_t session_mode;
};

}  // namespace kavrel::brdctl
