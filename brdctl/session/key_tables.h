// Applying a parameter list to a board record through a side's key table.
// A key table is data: key, how its value is read, and the field it sets.
// Each session side (ADC, DAC, and the earlier board's shorter variants) is
// one SessionSide; the flow around it is the same for all.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "brdctl/session/parameter_lists.h"
#include "brdctl/session/structured_values.h"
#include "brdctl/core/board_profile.h"
#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

// A 32-bit record field of either signedness; a converted value is stored
// with its bit pattern.
class NumberField {
public:
    constexpr NumberField() = default;
    constexpr NumberField(int32_t BoardRecord::*field) : signed_(field) {}
    constexpr NumberField(uint32_t BoardRecord::*field) : unsigned_(field) {}
    void store(BoardRecord& record, uint32_t bits) const;

private:
    int32_t BoardRecord::*signed_ = nullptr;
    uint32_t BoardRecord::*unsigned_ = nullptr;
};

struct KeyRule;
// Reads one value into the record; 0, or KAVREL_BEYOND_LIMITS.
using ValueReader = int32_t (*)(BoardRecord&, std::string_view value, const KeyRule&);

struct KeyRule {
    std::string_view key;
    ValueReader read;
    NumberField field{};
    int32_t BoardRecord::*given = nullptr;  // set to 1 when the key occurs
    std::size_t max_length = 0;             // longest value the side holds; 0: the list's own limit
    uint8_t key_sets = kBothKeySets;  // the boards that know the key (BoardProfile::key_set)
};

// The readers of plain numbers, and of keys that are accepted but not used.
int32_t read_decimal(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_automatic_base(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_nothing(BoardRecord& record, std::string_view value, const KeyRule& rule);

// Table rows.
constexpr KeyRule decimal_key(std::string_view key, NumberField field, int32_t BoardRecord::*given = nullptr) {
    return {key, read_decimal, field, given};
}
constexpr KeyRule automatic_key(std::string_view key, NumberField field) { return {key, read_automatic_base, field}; }
constexpr KeyRule structured_key(std::string_view key, ValueReader read, std::size_t max_length,
                                 int32_t BoardRecord::*given = nullptr) {
    return {key, read, {}, given, max_length};
}
constexpr KeyRule ignored_key(std::string_view key) { return {key, read_nothing}; }
// A row only the boards of the given key set know.
constexpr KeyRule only_in(KeySet key_sets, KeyRule rule) {
    rule.key_sets = key_sets;
    return rule;
}

// Longest texts the record's text fields hold, terminator aside.
inline constexpr std::size_t kRegisterConfigLength = kRegisterConfigSize - 1;
inline constexpr std::size_t kBitpackTextLength = kBitpackTextSize - 1;

// Copies a value into a text field with its terminator; KAVREL_BEYOND_LIMITS
// when it does not fit.
int32_t store_text(std::span<char> field, std::string_view value);

// The text a field holds: up to its terminator, or the whole field without one.
template <std::size_t N>
std::string_view stored_text(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}

// Copies a parsed lane mapping into a side's two tables and pair count.
struct LaneTables {
    uint32_t (&lanes)[kLanePairs];
    uint32_t (&values)[kLanePairs];
    int32_t& count;
};
void store_lane_mapping(const LaneMapping& mapping, const LaneTables& tables);

// Copies parsed bit-packing entries into a side's four tables and count.
struct BitpackTables {
    uint32_t (&channel)[kBitpackEntries];
    uint32_t (&sample)[kBitpackEntries];
    uint32_t (&msb)[kBitpackEntries];
    uint32_t (&lsb)[kBitpackEntries];
    int32_t& count;
};
void store_bitpack_entries(std::span<const BitpackEntry> entries, const BitpackTables& tables);

// Value a field takes after the list when its key did not occur in it.
struct AbsentDefault {
    std::string_view key;
    NumberField field;
    uint32_t value;
};

struct SessionSide {
    ListLimits BoardProfile::*limits;  // this side's lists on the board of this build
    std::span<const KeyRule> keys;     // rows outside the board's key set are unknown keys
    std::span<const AbsentDefault> absent_defaults;
    void (*start)(BoardRecord&);      // session-start values, also in force after a list mismatch
    int32_t (*derive)(BoardRecord&);  // after the list: derived fields; 0 or KAVREL_BEYOND_LIMITS
};

// Runs one session initialisation on the current board's record: 0;
// KAVREL_NO_BOARD without one; KAVREL_LIST_MISMATCH with only the start
// values applied; or KAVREL_BEYOND_LIMITS, for a null list or a value beyond
// the side's limits, with nothing changed. `scratch` is working storage: the
// list is applied to a copy, and the record takes it only when every value
// fitted.
struct Context;
int32_t initialize_current_session(Context& ctx, BoardRecord& scratch, char* names, char* values,
                                   const SessionSide& side);

}  // namespace kavrel::brdctl
