// Runs a built program as a host would, in a process of its own: its
// standard output and error, its exit status and how long it took.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kavrel::test {

struct ProgramOutcome {
    int exit_status = -1;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
    double seconds = 0;
};

// Runs `program` with `args` in `folder`. Standard input is /dev/null, or
// with `terminal_input` a pseudo-terminal from which no key ever comes. A
// program still running after a minute is killed (and the test fails).
ProgramOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& folder, bool terminal_input = false);

}  // namespace kavrel::test
