// kavrel errors: per-lane code-error counters over a time.
#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/commands.h"
#include "cli/numbers.h"

namespace kavrel::cli {

namespace {

constexpr uint64_t kMaxLanes = 8;
constexpr int32_t kStartWord = 1;

// The values stay text until run_errors parses them; the ranges are applied there, not by CLI11.
struct ErrorOptions {
    std::string lanes = "8", duration = "1000", length = "0", setting = "0";
};

void run_errors(Context& context, const ErrorOptions& o) {
    const auto lanes = static_cast<int32_t>(parse_count(o.lanes, "--lanes", kMaxLanes));
    const auto duration = parse_count(o.duration, "--duration", 3600000);
    // The whole 32-bit word reaches the library as a signed value with the same bits: 4294967295
    // is passed as -1.
    const auto length = static_cast<int32_t>(parse_u32(o.length, "--length"));
    const auto setting = static_cast<int32_t>(parse_u32(o.setting, "--setting"));
    const tool::BoardLibrary& lib = context.library();
    if (lib.cer_start == nullptr) throw Failure("errors: the earlier board has no code-error counters");
    // Both arrays have room for eight lanes whatever --lanes says, so the pointers handed to the
    // library stay usable even for 0 lanes.
    std::vector<int32_t> lane_values(kMaxLanes, 0), counts(kMaxLanes, 0);
    int32_t total = 0;
    {
        // Held only around the library calls: the guard ends with this block, before the result is
        // written.
        const auto quiet = context.library_output();
        Context::check(lib.cer_start(kStartWord, length, lane_values.data(), lanes, 0, setting, 0, 0),
                       "errors: counter start");
        std::this_thread::sleep_for(std::chrono::milliseconds(duration));
        const int32_t read = lib.cer_read(counts.data(), lanes, &total);
        // Stop is called before either status is checked, so a failed read does not skip the stop.
        const int32_t stop = lib.cer_stop();
        Context::check(read, "errors: counter read");
        Context::check(stop, "errors: counter stop");
    }
    // With --lanes 2 the JSON array and the text both show two entries. The total is the library's
    // own figure, not a sum made here.
    counts.resize(static_cast<size_t>(lanes));
    std::string text = "code errors after " + std::to_string(duration) + " ms:\n";
    for (int32_t i = 0; i < lanes; ++i) text += "  lane " + std::to_string(i) + "  " + std::to_string(counts[i]) + "\n";
    text += "  total   " + std::to_string(total) + "\n";
    context.result({{"duration_ms", duration}, {"lanes", counts}, {"total", total}}, text);
}

}  // namespace

void add_errors_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<ErrorOptions>();
    CLI::App* e = app.add_subcommand("errors", "per-lane JESD204B code-error counters over a time");
    e->add_option("--lanes", o->lanes, "lanes to count, 0 to 8 (default 8)")->type_name("N");
    e->add_option("--duration", o->duration, "milliseconds to count (default 1000)")->type_name("MS");
    e->add_option("--length", o->length, "counting length word (default 0)")->type_name("WORD");
    e->add_option("--setting", o->setting, "counter setting word (default 0)")->type_name("WORD");
    e->footer(example("  kavrel errors --lanes 4 --duration 2000\n  kavrel errors --json"));
    // CLI11 runs this callback during parsing, and it only stores the work; main runs that after
    // plugging the virtual boards. The shared pointer keeps the options alive once this function
    // has returned.
    e->callback([&context, &action, o] { action = [&context, o] { run_errors(context, *o); }; });
}

}  // namespace kavrel::cli
