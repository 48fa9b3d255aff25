// kavrel prbs: the PRBS verifier's result.
#include <cstdio>

#include "cli/commands.h"
#include "cli/numbers.h"

namespace kavrel::cli {

namespace {

struct PrbsOptions {
    std::string lanes = "0", pattern = "0", duration = "1000";
};

// Parses the options, makes one library call that fills four result words and an error flag, and
// reports them as text and JSON.
void run_prbs(Context& context, const PrbsOptions& o) {
    // Both words go to the library as signed integers with their bits unchanged, so 0xFFFFFFFF is
    // passed as -1.
    const auto lanes = static_cast<int32_t>(parse_u32(o.lanes, "--lanes"));
    const auto pattern = static_cast<int32_t>(parse_u32(o.pattern, "--pattern"));
    // The limit is one hour in milliseconds, well within int32.
    const auto duration = static_cast<int32_t>(parse_count(o.duration, "--duration", 3600000));
    const tool::BoardLibrary& lib = context.library();
    // The entry is a function pointer that is null when the library does not offer the verifier,
    // so it must be tested before the call.
    if (lib.prbs == nullptr) throw Failure("prbs: the earlier board has no PRBS verifier");
    int32_t r[4] = {}, flag = 0;
    {
        const auto quiet = context.library_output();
        Context::check(lib.prbs(lanes, pattern, duration, &r[0], &r[1], &r[2], &r[3], &flag), "prbs");
    }
    char text[200];
    // The flag alone decides the verdict; the result words are shown as they come, without being
    // interpreted.
    std::snprintf(text, sizeof text, "PRBS verifier after %d ms: %s\nresult words 0x%08X 0x%08X 0x%08X 0x%08X\n",
                  duration, flag ? "ERRORS" : "no errors", static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]),
                  static_cast<uint32_t>(r[2]), static_cast<uint32_t>(r[3]));
    nlohmann::json words = nlohmann::json::array();
    // The unsigned cast makes JSON show 4294967295 where the signed word would show -1.
    for (int32_t w : r) words.push_back(static_cast<uint32_t>(w));
    // Bit errors are a result and not a failure: the command reports them in the "errors" field
    // and throws nothing.
    context.result({{"duration_ms", duration}, {"results", words}, {"errors", flag != 0}}, text);
}

}  // namespace

void add_prbs_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<PrbsOptions>();
    CLI::App* p = app.add_subcommand("prbs", "run the PRBS verifier and show its result words");
    p->add_option("--lanes", o->lanes, "lane setting word written before the run (default 0)")->type_name("N");
    p->add_option("--pattern", o->pattern, "verifier pattern code (default 0)")->type_name("CODE");
    p->add_option("--duration", o->duration, "milliseconds to run (default 1000)")->type_name("MS");
    p->footer(example("  kavrel prbs --pattern 2 --duration 500 --json"));
    // Stores the run for later; the captured pointer keeps the options alive until then.
    p->callback([&context, &action, o] { action = [&context, o] { run_prbs(context, *o); }; });
}

}  // namespace kavrel::cli
