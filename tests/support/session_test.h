// Fixture for the session initialisations: runs one export over parameter
// lists (keeping what it echoed), and the check that every numeric key of a
// table sets its own field and nothing else.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/board_library.h"
#include "support/parameter_lists.h"
#include "support/record_fields.h"

namespace kavrel::test {

// The first `n` entries of a record table, to compare as one value.
template <class T>
std::vector<T> first(const T* table, std::size_t n) {
    return std::vector<T>(table, table + n);
}

// One key alone under a host caption, and what its field holds afterwards.
struct KeyCase {
    const char* caption;
    RecordField field;
    uint32_t expected;
};

using SessionExport = int32_t (*)(char* names, char* values);

template <SessionExport Initialize>
class SessionTest : public BoardLibraryTest {
protected:
    int32_t initialize(ParameterLists lists) {
        ::testing::internal::CaptureStdout();  // bit-packing patterns echo their fields
        const int32_t status = Initialize(lists.names.data(), lists.values.data());
        std::fflush(stdout);
        echo = ::testing::internal::GetCapturedStdout();
        return status;
    }

    // The record after a session with empty lists on a board fresh from load.
    brdctl::BoardRecord fresh_session() {
        brdctl::reset_library();
        EXPECT_EQ(initialize({}), 0);
        return record();
    }

    // Each case's key, given `value` alone, changes its field and no other.
    void expect_each_key_sets_only_its_field(const std::vector<KeyCase>& cases, const char* value) {
        const auto baseline = std::make_unique<brdctl::BoardRecord>(fresh_session());
        const auto expected = std::make_unique<brdctl::BoardRecord>();
        for (const auto& c : cases) {
            brdctl::reset_library();
            ASSERT_EQ(initialize({{c.caption, value}}), 0) << c.caption;
            EXPECT_EQ(c.field.get(record()), c.expected) << c.caption;
            *expected = *baseline;
            c.field.set(*expected, c.expected);
            EXPECT_EQ(record_difference(*expected, record()), "") << c.caption;
        }
    }

    std::string echo;
};

}  // namespace kavrel::test
