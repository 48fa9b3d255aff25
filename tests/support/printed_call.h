// What one call returned and printed on each standard stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace kavrel::test {

struct Printed {
    int32_t status;
    std::string out;
    std::string err;
};

template <class F>
Printed printed(F&& call) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int32_t status = call();
    std::string out = ::testing::internal::GetCapturedStdout();
    return {status, std::move(out), ::testing::internal::GetCapturedStderr()};
}

}  // namespace kavrel::test
