/*
 * Turns the host's two lists into field writes on a board record, driven by the rows of a side's
 * key table. initialize_current_session checks its arguments, initialize_session parses the lists
 * and prepares the scratch copy, and apply_pairs runs the matching readers, then the absent
 * defaults, then the derive step. The copy is assigned back only after all of these succeed, so a
 * reader may fail after earlier fields were set.
 */
#include "brdctl/core/board_profile.h"
#include "brdctl/session/key_tables.h"

#include <algorithm>
#include <vector>

#include "brdctl/session/value_text.h"
#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

// A default-built field has two null pointers and stores nothing, which suits rows whose reader
// fills the record itself.
void NumberField::store(BoardRecord& record, uint32_t bits) const {
    if (signed_) record.*signed_ = static_cast<int32_t>(bits);
    if (unsigned_) record.*unsigned_ = bits;
}

int32_t read_decimal(BoardRecord& record, std::string_view value, const KeyRule& rule) {
    // The cast keeps the bit pattern, so "-1" stored in an unsigned field becomes 0xFFFFFFFF.
    rule.field.store(record, static_cast<uint32_t>(decimal_number(value)));
    return KAVREL_OK;
}

int32_t read_automatic_base(BoardRecord& record, std::string_view value, const KeyRule& rule) {
    rule.field.store(record, automatic_base_number(value));
    return KAVREL_OK;
}

int32_t read_nothing(BoardRecord&, std::string_view, const KeyRule&) { return KAVREL_OK; }

int32_t store_text(std::span<char> field, std::string_view value) {
    // An equal size is refused too, because the terminator needs a byte: a field of 8 holds 7
    // characters.
    if (value.size() >= field.size()) return KAVREL_BEYOND_LIMITS;
    std::copy(value.begin(), value.end(), field.begin());
    field[value.size()] = '\0';
    return KAVREL_OK;
}

void store_lane_mapping(const LaneMapping& mapping, const LaneTables& tables) {
    const std::size_t lanes = std::min(mapping.lanes.size(), static_cast<std::size_t>(kLanePairs));
    // A last label without a value is copied but not counted: three lanes and two values give a
    // count of 2. Table entries past the copied ones keep their old contents.
    const std::size_t pairs = std::min(mapping.values.size(), lanes);
    std::copy_n(mapping.lanes.begin(), lanes, tables.lanes);
    std::copy_n(mapping.values.begin(), pairs, tables.values);
    tables.count = static_cast<int32_t>(pairs);
}

void store_bitpack_entries(std::span<const BitpackEntry> entries, const BitpackTables& tables) {
    const std::size_t n = std::min(entries.size(), static_cast<std::size_t>(kBitpackEntries));
    for (std::size_t i = 0; i < n; ++i) {
        tables.channel[i] = entries[i].channel;
        tables.sample[i] = entries[i].sample;
        tables.msb[i] = entries[i].msb;
        tables.lsb[i] = entries[i].lsb;
    }
    tables.count = static_cast<int32_t>(n);
}

namespace {

const KeyRule* find_rule(const SessionSide& side, std::string_view key) {
    // The first matching row wins, and rows of other key sets are passed over, so one key may have
    // a separate row for each set.
    const auto it = std::find_if(side.keys.begin(), side.keys.end(),
                                 [&](const KeyRule& r) { return (r.key_sets & board_profile().key_set) != 0 && r.key == key; });
    return it == side.keys.end() ? nullptr : &*it;
}

bool fits(const KeyRule& rule, std::string_view value) {
    return rule.max_length == 0 || value.size() <= rule.max_length;
}

// Pairs are applied in list order, so when a plain number key occurs twice the later value stands.
int32_t apply_pairs(BoardRecord& record, const std::vector<ParameterPair>& pairs, const SessionSide& side) {
    std::vector<std::string_view> seen;
    for (const ParameterPair& pair : pairs) {
        const KeyRule* rule = find_rule(side, pair.key);
        if (!rule) continue;  // the host's other captions
        if (!fits(*rule, pair.value)) return KAVREL_BEYOND_LIMITS;
        if (const int32_t s = rule->read(record, pair.value, *rule); s != KAVREL_OK) return s;
        if (rule->given) record.*(rule->given) = 1;
        seen.push_back(rule->key);
    }
    // Runs after the list, so a default also replaces what the start values or another key's
    // reader put in that field.
    for (const AbsentDefault& d : side.absent_defaults)
        if (std::find(seen.begin(), seen.end(), d.key) == seen.end()) d.field.store(record, d.value);
    // Comes last because derived fields need the final values of the others.
    return side.derive ? side.derive(record) : KAVREL_OK;
}

int32_t initialize_session(BoardRecord& record, BoardRecord& scratch, char* names, char* values,
                           const SessionSide& side) {
    std::vector<ParameterPair> pairs;
    const int32_t listed = parse_parameter_lists(names, values, board_profile().*side.limits, pairs);
    // The one path that changes the record without going through the scratch copy.
    if (listed == KAVREL_LIST_MISMATCH) side.start(record);
    if (listed != KAVREL_OK) return listed;

    // Start values are laid over a copy of the record, so fields that `start` does not set carry
    // over from before.
    scratch = record;
    side.start(scratch);
    if (const int32_t s = apply_pairs(scratch, pairs, side); s != KAVREL_OK) return s;
    record = scratch;
    return KAVREL_OK;
}

}  // namespace

int32_t initialize_current_session(Context& ctx, BoardRecord& scratch, char* names, char* values,
                                   const SessionSide& side) {
    BoardRecord* board = ctx.current();
    // Tested before the lists, so a missing board is reported even when a list is null.
    if (!board) return KAVREL_NO_BOARD;
    if (!names || !values) return KAVREL_BEYOND_LIMITS;
    return initialize_session(*board, scratch, names, values, side);
}

}  // namespace kavrel::brdctl
