// Steps the swept flows of both board builds share: connection, the
// console's ADC session, files in a folder of the sweep's own, and the
// check that prints a flow's counts and expects none of the three faults.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "sweep/sweep.h"

namespace kavrel::sweep {

// Discovery, selection of the only board and the FX3 connection; the first
// failing status.
inline int32_t connect_board(std::string* found = nullptr) {
    int32_t count = 0, length = 0, fx3 = 0;
    char list[256] = {};
    if (const int32_t s = KAVREL72BrdCtrl_Get_KAVREL72_EVM(&count, list, &length); s != 0) return s;
    if (const int32_t s = KAVREL72BrdCtrl_Open_KAVREL72_Ports(0, count); s != 0) return s;
    if (const int32_t s = KAVREL72BrdCtrl_InitKAVREL72_EVM(list, nullptr, &fx3); s != 0) return s;
    if (found) *found = std::string(list) + "/" + std::to_string(count) + "/" + std::to_string(fx3);
    return 0;
}

// A parameter list pair, copied into writable storage for the library.
struct Lists {
    std::vector<char> names, values;
    Lists(const char* n, const char* v) : names(n, n + std::char_traits<char>::length(n) + 1),
                                          values(v, v + std::char_traits<char>::length(v) + 1) {}
};

// A folder of its own for a flow's files, emptied when made; all of them
// go when the test program ends.
inline std::filesystem::path work_folder(const std::string& name) {
    struct Root {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("kavrel_sweep_" + std::to_string(::getpid()));
        ~Root() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Root root;
    const auto path = root.path / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// Runs the sweep of one flow, prints its counts and checks them.
inline void expect_sound(const Flow& flow, uint64_t default_samples = 200) {
    const FlowResult r = sweep(flow, sample_limit(default_samples));
    ASSERT_TRUE(r.clean_ok) << flow.name << ": the clean run failed";
    std::printf("%s", report(r).c_str());
    EXPECT_EQ(r.silent(), 0u) << flow.name;
    EXPECT_EQ(r.partial(), 0u) << flow.name;
    EXPECT_EQ(r.unrecovered(), 0u) << flow.name;
}

}  // namespace kavrel::sweep
