// kavrel pll TABLE: the fabric PLL and transceivers from a table of words.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "cli/numbers.h"

namespace kavrel::cli {

namespace {

constexpr size_t kMaxWords = 500;  // what the MIF memory holds
constexpr int32_t kEarlyClockReady = 1;

// An empty counter means not given. Its default depends on the board's revision, which is unknown
// while the options are parsed.
struct PllOptions {
    std::string table, mode = "2", counter;
};

// Words separated by blanks, commas or line ends; '#' starts a comment.
std::vector<int32_t> read_table(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Failure("pll: cannot read " + path);
    std::vector<int32_t> words;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#' find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        // The stream below splits at white space only, so the other separators become blanks.
        // Several in a row count as one: "1,,2" gives two words.
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        std::istringstream items(line);
        std::string item;
        while (items >> item) {
            try {
                // The cast keeps the 32 bits, so 0xFFFFFFFF is stored as -1.
                words.push_back(static_cast<int32_t>(parse_u32(item, path + ":" + std::to_string(number))));
            } catch (const UsageError& e) {
                throw Failure(std::string("pll: ") + e.what());
            }
            // Tested after the word is added, so 500 words pass and the 501st throws.
            if (words.size() > kMaxWords) throw Failure("pll: " + path + " holds more than 500 words");
        }
    }
    if (words.empty()) throw Failure("pll: " + path + " holds no words");
    return words;
}

void run_pll(Context& context, const PllOptions& o) {
    const auto mode = static_cast<int32_t>(parse_count(o.mode, "--mode", 3));
    // parse_count has already refused values above 3 and below 0, so only 0 is left to catch.
    if (mode < 1) throw UsageError("--mode must be 1, 2 or 3");
    // The table is read in full before the board is asked for, so a faulty table leaves the clocks
    // as they are.
    const std::vector<int32_t> words = read_table(o.table);
    const tool::OpenBoard& board = context.board();
    // On the earlier board the last argument says the clock is ready.
    const auto counter = static_cast<int32_t>(
        o.counter.empty() ? (board.info.revision == tool::Revision::early ? kEarlyClockReady : 0x80808)
                          : parse_u32(o.counter, "--counter"));
    {
        const auto quiet = context.library_output();
        // Only the early revision needs this step, and it has to come before configure_pll.
        if (board.info.revision == tool::Revision::early)
            Context::check(tool::bridge_port_to_bitbang(board.info.serial), "pll: SPI bridge port");
        Context::check(board.library->configure_pll(mode, words.data(), static_cast<int32_t>(words.size()), counter),
                       "pll");
    }
    char text[200];
    std::snprintf(text, sizeof text, "configured the PLL of %s: mode %d, %zu words, counter 0x%X\n",
                  board.info.serial.c_str(), mode, words.size(), static_cast<uint32_t>(counter));
    context.result({{"mode", mode}, {"words", words.size()}, {"counter", counter}, {"serial", board.info.serial}},
                   text);
}

}  // namespace

void add_pll_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<PllOptions>();
    CLI::App* p = app.add_subcommand("pll", "clock configuration from a table file");
    p->add_option("TABLE", o->table, "table of words (decimal or 0x hex, blank, comma or line separated; # comments)")
        ->required();
    p->add_option("--mode", o->mode, "PLL mode 1, 2 or 3 (default 2)")->type_name("M");
    p->add_option("--counter", o->counter,
                  "fabric PLL counter setting (default 0x80808; earlier board: the clock-ready flag, default 1)")->type_name("WORD");
    p->footer(example("  kavrel pll rates/3g.txt --mode 2 --counter 0x080808"));
    // The shared pointer keeps the options alive in the stored action after this function has
    // returned.
    p->callback([&context, &action, o] { action = [&context, o] { run_pll(context, *o); }; });
}

}  // namespace kavrel::cli
