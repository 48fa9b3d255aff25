// The kavrel program run as a user runs it, on virtual boards: what it
// prints, the files it writes, its exit statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kavrel/analysis.h"
#include "support/program_run.h"
#include "support/temp_file.h"
#include "tests/cli/tone_formula.h"

namespace {

namespace fs = std::filesystem;
using kavrel::test::ProgramOutcome;
using kavrel::test::TempDir;
using nlohmann::json;

// Runs the built program in a temporary folder and judges it from outside, by exit status,
// standard output, standard error and the files left behind. Most tests go through kavrel_json,
// which adds --json, expects success and hands back the parsed document. Capture files are read
// back through the analysis library and compared with the tone formula, while the play and eye
// tests check reported figures against the settings given on the command line. The last test calls
// the plain runner, since its cases must fail.
ProgramOutcome kavrel(const std::vector<std::string>& args, const fs::path& folder) {
    return kavrel::test::run_program(KAVREL_PROGRAM, args, folder);
}

// Runs with --json and parses standard output, which must be one document.
json kavrel_json(std::vector<std::string> args, const fs::path& folder) {
    // The arguments were taken by value, so the caller's list is unchanged. Appending here puts
    // the option after the command, which relies on global options being accepted in that
    // position.
    args.push_back("--json");
    const ProgramOutcome o = kavrel(args, folder);
    EXPECT_EQ(o.exit_status, 0) << o.err;
    json document;
    // Parsing covers the whole output, so a stray line printed before or after the document
    // throws. The document then stays null and the failure message shows the raw text.
    EXPECT_NO_THROW(document = json::parse(o.out)) << "standard output:\n" << o.out;
    return document;
}

// Lets unique_ptr release a capture through the library's own free function, also when an ASSERT
// leaves the test early.
struct CaptureDeleter {
    void operator()(kavrel_capture* c) const { kavrel_capture_free(c); }
};

std::unique_ptr<kavrel_capture, CaptureDeleter> read_capture(const std::string& path,
                                                             kavrel_file_format format = KAVREL_FORMAT_AUTO) {
    // The EXPECT below records a failed read without stopping, so a caller must test the returned
    // pointer before using it.
    kavrel_capture* c = nullptr;
    EXPECT_EQ(kavrel_capture_read(path.c_str(), format, &c), KAVREL_ANALYSIS_OK)
        << path << ": " << kavrel_analysis_last_error();
    return std::unique_ptr<kavrel_capture, CaptureDeleter>(c);
}

// Brings the three sample types to one integer type for exact comparison. Doubles are rounded to
// the nearest integer, so 99.9999999 counts as 100.
int64_t sample_at(const kavrel_samples& s, size_t index) {
    switch (s.type) {
        case KAVREL_SAMPLE_I16: return static_cast<const int16_t*>(s.data)[index];
        case KAVREL_SAMPLE_I32: return static_cast<const int32_t*>(s.data)[index];
        case KAVREL_SAMPLE_F64: return std::llround(static_cast<const double*>(s.data)[index]);
    }
    return 0;
}

TEST(KavrelList, ShowsTheVirtualBoardOfEitherRevisionAndNoneWithout) {
    const TempDir here;
    const json d = kavrel_json({"--virtual", "list"}, here.path());
    // The size is asserted before the element is used, since an index into an empty array would
    // not give a usable board.
    ASSERT_EQ(d["boards"].size(), 1u);
    const json& b = d["boards"][0];
    EXPECT_EQ(b["serial"], "VRTL0001");
    EXPECT_EQ(b["revision"], "D");
    EXPECT_EQ(b["fx3"], true);
    EXPECT_EQ(b["ftdi_ports"], 4);
    // These values need only be numbers; the test does not tie itself to particular ones.
    for (const char* key : {"family", "firmware_version", "firmware_type"}) EXPECT_TRUE(b[key].is_number()) << key;

    const json early = kavrel_json({"--virtual-early", "list"}, here.path());
    ASSERT_EQ(early["boards"].size(), 1u);
    EXPECT_EQ(early["boards"][0]["revision"], "early");
    EXPECT_EQ(early["boards"][0]["fx3"], false);
    // An early board reports null here, which a reader of the JSON can tell apart from a type of
    // 0.
    EXPECT_TRUE(early["boards"][0]["firmware_type"].is_null());

    // Without a virtual board the document still has its key, with an empty array, and the run
    // still exits with 0.
    EXPECT_EQ(kavrel_json({"list"}, here.path()), json::parse(R"({"boards": []})"));
    // The setting is given in hexadecimal and comes back as a plain JSON number, 23.
    const json typed = kavrel_json({"--virtual", "--virtual-set", "firmware_type=0x17", "list"}, here.path());
    EXPECT_EQ(typed["boards"][0]["firmware_type"], 0x17);
}

struct CaptureCase {
    const char* format;
    int channels;
    int bits;
    const char* code;
};

// Every format, every channel count, the usual resolutions and both codes,
// sample by sample against the tones source's formula.
TEST(KavrelCapture, FilesHoldTheConverterValuesOfTheVirtualTones) {
    // The first four rows pair every format with 1, 2, 4 and 8 channels. The last row adds three
    // channels and widths above 16 bits, where samples no longer fit an int16_t.
    const CaptureCase cases[] = {
        {"sigmf", 1, 16, "offset"}, {"sigmf", 2, 12, "twos"},  {"sigmf", 4, 14, "offset"}, {"sigmf", 8, 16, "twos"},
        {"npy", 1, 12, "twos"},     {"npy", 2, 14, "offset"},  {"npy", 4, 16, "twos"},     {"npy", 8, 12, "offset"},
        {"raw", 1, 14, "twos"},     {"raw", 2, 16, "offset"},  {"raw", 4, 12, "twos"},     {"raw", 8, 14, "offset"},
        {"csv", 1, 16, "offset"},   {"csv", 2, 12, "offset"},  {"csv", 4, 14, "twos"},     {"csv", 8, 16, "twos"},
        {"npy", 3, 24, "twos"},     {"sigmf", 2, 32, "offset"}, {"raw", 1, 20, "offset"},
    };
    const uint32_t samples = 3001;  // not a power of two
    for (const CaptureCase& k : cases) {
        // A fresh folder per case keeps files of an earlier case, which uses the same output name,
        // from satisfying this one.
        const TempDir here;
        std::string tones;
        std::vector<double> frequency, amplitude;
        for (int c = 0; c < k.channels; ++c) {
            // Frequencies and amplitudes have at most three decimals, so the six that to_string
            // prints describe the same tone the formula is given below.
            frequency.push_back(0.003 + 0.011 * c);
            amplitude.push_back(c % 2 ? 0.99 : 0.6);
            // Tones are joined by commas; two channels give
            // "0.003000/0.600000/0,0.014000/0.990000/0".
            tones += (c ? "," : "") + std::to_string(frequency.back()) + "/" + std::to_string(amplitude.back()) + "/0";
        }
        const std::string name = std::string(k.format) + ", " + std::to_string(k.channels) + " channels, " +
                                 std::to_string(k.bits) + " bits, " + k.code;
        const json d = kavrel_json({"--virtual", "--virtual-tones", tones, "capture", "-n", std::to_string(samples),
                                    "-c", std::to_string(k.channels), "--bits", std::to_string(k.bits), "--code",
                                    k.code, "--format", k.format, "-o", "cap", "--rate", "1e8"},
                                   here.path());
        ASSERT_EQ(d["samples"], samples) << name;
        ASSERT_EQ(d["channels"], k.channels) << name;
        ASSERT_EQ(d["bits"], k.bits) << name;
        ASSERT_EQ(d["rate_hz"], 1e8) << name;
        ASSERT_TRUE(d["seconds"].is_number()) << name;
        const std::vector<std::string> files = d["files"];
        // The listed names are relative to the folder the program ran in, so they are joined to it
        // before use.
        for (const std::string& f : files) EXPECT_TRUE(fs::exists(here.path() / f)) << name << ": " << f;
        // Raw captures are a file per channel; the others one capture.
        const bool raw = std::string(k.format) == "raw";
        // A sigmf capture is reported as two files, npy and csv as one, raw as one per channel.
        ASSERT_EQ(files.size(), raw ? static_cast<size_t>(k.channels) : std::string(k.format) == "sigmf" ? 2u : 1u)
            << name;
        for (int file = 0; file < (raw ? k.channels : 1); ++file) {
            // A raw file does not say its sample width.
            const kavrel_file_format format = !raw ? KAVREL_FORMAT_AUTO
                                              : k.bits > 16 ? KAVREL_FORMAT_RAW_I32
                                                            : KAVREL_FORMAT_RAW_I16;
            // Outside raw, the first listed file alone is opened; for sigmf it leads the reader to
            // the whole capture.
            const auto capture = read_capture((here.path() / files[static_cast<size_t>(file)]).string(), format);
            ASSERT_TRUE(capture) << name;
            const kavrel_samples& s = capture->samples;
            ASSERT_EQ(s.samples, samples) << name;
            ASSERT_EQ(s.channels, raw ? 1 : k.channels) << name;
            for (int c = 0; c < s.channels; ++c) {
                // A raw file holds a single channel, so its position in the list tells which tone
                // it must match; elsewhere the channel inside the file does.
                const int channel = raw ? file : c;
                for (uint32_t i = 0; i < samples; ++i) {
                    // The reader may return either layout. With 2 channels of 3001 samples, sample
                    // 5 of channel 1 is at 3001 + 5 = 3006 when planar and at 5 * 2 + 1 = 11 when
                    // interleaved.
                    const size_t at = s.layout == KAVREL_LAYOUT_PLANAR
                                          ? static_cast<size_t>(c) * samples + i
                                          : size_t{i} * static_cast<size_t>(s.channels) + static_cast<size_t>(c);
                    // Stops at the first wrong sample; one shifted file would otherwise report
                    // thousands of failures.
                    ASSERT_EQ(sample_at(s, at),
                              kavrel::test::tone_value(frequency[static_cast<size_t>(channel)],
                                                       amplitude[static_cast<size_t>(channel)], k.bits, i))
                        << name << ", channel " << channel << ", sample " << i;
                }
            }
        }
    }
}

TEST(KavrelCapture, AnalyzeOfItsOwnFileReadsBackTheTone) {
    const TempDir here;
    const double rate = 245.76e6, cycles = 801.0 / 65536;  // coherent: 801 cycles in the capture
    const double amplitude = 0.5;
    const std::string tone = std::to_string(cycles) + "/" + std::to_string(amplitude) + "/0.00001";
    kavrel_json({"--virtual", "--virtual-tones", tone, "capture", "--rate", "245.76e6", "--bits", "14", "-o", "t",
                 "--plot", "t.png"},
                here.path());
    const json d = kavrel_json({"analyze", "t.sigmf-meta", "--plot", "s.png"}, here.path());
    ASSERT_EQ(d["channels"].size(), 1u);
    const json& m = d["channels"][0];
    // The program receives the frequency as text with six decimals, so the expected value goes
    // through the same text: 0.012222 * 245.76e6 = 3003678.72 Hz. A bin is 245.76e6 / 65536 = 3750
    // Hz wide and the tolerance a tenth of that, 375 Hz.
    EXPECT_NEAR(m["fundamental_hz"].get<double>(), std::stod(std::to_string(cycles)) * rate, rate / 65536 / 10);
    // The tone source scales by the largest positive code, 8191 at 14 bits, while full scale is
    // 8192. Half amplitude therefore lies at about -6.02 dBFS.
    const double dbfs = 20 * std::log10(amplitude * 8191 / 8192);
    EXPECT_NEAR(m["fundamental_dbfs"].get<double>(), dbfs, 0.05);
    EXPECT_EQ(m["bits"], 14);
    EXPECT_EQ(m["rate_hz"], rate);
    EXPECT_GT(m["snr_db"].get<double>(), 60);
    // A size check alone: it catches a missing or nearly empty picture and says nothing about what
    // is drawn.
    EXPECT_TRUE(fs::file_size(here.path() / "t.png") > 10000);
    EXPECT_TRUE(fs::file_size(here.path() / "s.png") > 10000);
}

TEST(KavrelPlay, SynthesisedTonesAreCoherentWithThePattern) {
    const TempDir here;
    const json d = kavrel_json({"--virtual", "play", "--tone", "10e6,12.5e6", "--rate", "245.76e6", "-n", "65536"},
                               here.path());
    EXPECT_EQ(d["samples"], 65536);
    EXPECT_EQ(d["loop"], true);
    ASSERT_EQ(d["tones_hz"].size(), 2u);
    for (const double hz : d["tones_hz"]) {
        // The number of cycles in the pattern. It must be whole, or the loop would jump where the
        // end meets the start. The request for 10e6 Hz falls at bin 2666.67, so the program has to
        // move it.
        const double bin = hz * 65536 / 245.76e6;
        EXPECT_NEAR(bin, std::round(bin), 1e-6);
        const auto k = static_cast<int64_t>(std::llround(bin));
        // An odd count shares no factor with 65536, so the pattern runs through 65536 different
        // phases and does not repeat a shorter piece.
        EXPECT_EQ(k % 2, 1) << hz;
        EXPECT_EQ(std::gcd(k, int64_t{65536}), 1) << hz;
    }
    // The tone may move by less than one bin, 3750 Hz. That leaves 2667 as the one odd bin
    // allowed, which is 10001250 Hz.
    EXPECT_NEAR(d["tones_hz"][0].get<double>(), 10e6, 245.76e6 / 65536);
}

TEST(KavrelEye, ReportsTheOpeningOfTheVirtualEye) {
    const TempDir here;
    // Both methods look at the same configured eye and must report the same opening and optimum.
    for (const char* method : {"checker", "ber"}) {
        const json d = kavrel_json({"--virtual", "--virtual-set", "eye2_width=10", "--virtual-set",
                                    "eye2_centre_phase=7", "--virtual-set", "eye2_height=20", "--virtual-set",
                                    "eye2_lower_height=16", "eye", "--channel", "2", "--method", method, "--png",
                                    "eye.png", "--csv", "eye.csv"},
                                   here.path());
        EXPECT_EQ(d["opening_phases"], 10) << method;
        // A unit interval is 32 phases here, so ten open phases are 0.3125 UI.
        EXPECT_DOUBLE_EQ(d["opening_ui"].get<double>(), 10.0 / 32) << method;
        // The two configured heights add up: 20 + 16 = 36 steps.
        EXPECT_EQ(d["opening_steps"], 36) << method;
        EXPECT_EQ(d["optimum_phase"], 7) << method;
        EXPECT_GT(fs::file_size(here.path() / "eye.png"), 10000u);
        std::ifstream csv(here.path() / "eye.csv");
        std::string line;
        std::getline(csv, line);
        EXPECT_EQ(line, "phase,step,errors,bits,ber");
        size_t points = 0, open = 0;
        while (std::getline(csv, line)) {
            ++points;
            // The comparison adds 1 for a line whose last column, the error rate, is exactly 0. An
            // eye 10 phases wide and 36 steps high covers at most 360 such points, and the bound
            // of 100 below leaves room for one that narrows.
            open += line.ends_with(",0");
        }
        // One line for each of 32 phases at 127 steps, 4064 in all, with the header already
        // consumed.
        EXPECT_EQ(points, 32u * 127);
        EXPECT_GT(open, 100u) << method;
    }
}

TEST(KavrelEye, TheEarlierBoardsBerScanGivesItsOpening) {
    const TempDir here;
    // No eye settings are given, so 12 and 16 are what the virtual early board has by itself.
    const json d = kavrel_json({"--virtual-early", "eye", "--method", "ber"}, here.path());
    EXPECT_EQ(d["opening_phases"], 12);
    EXPECT_EQ(d["optimum_phase"], 16);
}

// A minimal FX3 boot image: one section of one word, its entry and checksum.
const std::vector<uint8_t> kFx3Image = {'C', 'Y', 0, 0xB0, 1, 0, 0, 0, 0, 0, 0, 0x40, 7, 0, 0, 0,
                                        0,   0,   0, 0,    0, 0, 0, 0x40, 7, 0, 0, 0};

// Every command's --json is one document, library printing included.
TEST(KavrelJson, EveryCommandPrintsOneDocument) {
    const TempDir here;
    here.write("fpga.rbf", std::vector<uint8_t>(5000, 0x5A));
    here.write("fx3.img", kFx3Image);
    here.write("pll.txt", {'6', '5', ' ', '6', '6', '\n', '3', '\n'});
    // This capture must come before the loop, because the play and analyze commands read c.npy.
    // Its 4096 samples are whole blocks of 256, which playback requires.
    kavrel_json({"--virtual", "capture", "-o", "c", "-n", "4096", "--format", "npy"}, here.path());
    // The null device reads as an empty file, so this run covers a session without entries
    // together with the wide samples.
    kavrel_json({"--virtual", "capture", "-o", "wide", "-n", "4096", "--bits", "24", "--session", "/dev/null"},
                here.path());
    const std::vector<std::vector<std::string>> commands = {
        {"--virtual", "info"},
        {"--virtual", "reg", "read", "0x2000010", "3"},
        {"--virtual", "reg", "write", "0x420004", "8"},
        {"--virtual", "prbs", "--duration", "1"},
        {"--virtual", "errors", "--duration", "1"},
        {"--virtual", "pll", "pll.txt"},
        {"--virtual-early", "pll", "pll.txt"},
        {"--virtual", "fpga", "load", "fpga.rbf"},
        {"--virtual-early", "fpga", "load", "fpga.rbf"},
        {"--virtual", "fx3", "load", "fx3.img"},
        {"--virtual", "play", "--tone", "1e6", "--once"},
        {"--virtual", "play", "c.npy"},
        {"analyze", "c.npy"},
        {"--virtual-early", "reg", "read", "0x2000010"},
    };
    for (const auto& args : commands) {
        std::string name;
        for (const auto& a : args) name += a + " ";
        // Puts the command line into every failure message of this iteration, those raised inside
        // kavrel_json included.
        SCOPED_TRACE(name);
        const json d = kavrel_json(args, here.path());
        EXPECT_TRUE(d.is_object());
    }
    // Global options after the command are global options too.
    const json reg = kavrel_json({"reg", "read", "0x2000014", "--virtual", "--virtual-set", "firmware_type=7"},
                                 here.path());
    // JSON has no hexadecimal numbers, so the address arrives as 33554452.
    EXPECT_EQ(reg["address"], 0x2000014);
    // The register returns the value set on the same command line, so the options take effect
    // before the command runs even when they follow it.
    EXPECT_EQ(reg["values"], json::array({7}));
}

// One failing command line. The message is matched as a substring, so surrounding wording may
// change without breaking the case.
struct ExitCase {
    std::vector<std::string> args;
    int status;
    const char* message;  // part of standard error
};

TEST(KavrelExit, BadInputEndsWithAMessageAndNothingHalfWritten) {
    const TempDir here;
    here.write("short.txt", {'1', '\n', '2', '\n'});
    here.write("bad.session", {'n', 'o', ' ', 'e', 'q', 'u', 'a', 'l', 's', '\n'});
    here.write("empty.rbf", {});
    here.write("noise.npy", {'n', 'o', 't', ' ', 'n', 'p', 'y'});
    // Status 2 goes with a command line refused as written, such as an unknown option or a
    // malformed number. Status 1 goes with a well-formed command that a later check, a file or the
    // board refuses, such as zero samples or a missing session.
    const ExitCase cases[] = {
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"--virtual", "frobnicate", "--json"}, 2, "unknown command 'frobnicate'"},
        {{"--virtual", "capture", "--bogus"}, 2, "--bogus"},
        {{"--virtual", "capture", "-n", "many"}, 2, "--samples"},
        {{"--virtual", "capture", "--code", "gray"}, 2, "--code"},
        {{"--virtual", "reg", "read", "0x12345678Z"}, 2, "ADDR"},
        {{"--virtual-set", "x=1", "list"}, 2, "--virtual"},
        {{"--virtual", "--virtual-set", "no_such_setting=1", "list"}, 2, "no_such_setting"},
        {{"--virtual", "capture", "-n", "0"}, 1, "at least one sample"},
        {{"--virtual", "capture", "-n", "3000000000"}, 1, "too large for the DDR"},
        {{"--virtual", "capture", "-c", "33"}, 1, "channels"},
        {{"--virtual", "capture", "--session", "bad.session"}, 1, "bad.session:1"},
        {{"--virtual", "capture", "--session", "missing.session"}, 1, "missing.session"},
        {{"--virtual", "capture", "-o", "absent/cap"}, 1, "does not exist"},
        {{"--virtual", "--virtual-set", "software_trigger_ignored=1", "capture", "--timeout", "0.2"}, 1, "status 102"},
        {{"capture"}, 1, "status 19: board not found"},
        {{"--serial", "NOPE0000", "--virtual", "info"}, 1, "NOPE0000"},
        {{"--virtual-early", "capture"}, 1, "revision-D"},
        {{"--virtual-early", "errors"}, 1, "earlier board"},
        {{"--virtual", "play", "short.txt"}, 1, "256"},
        {{"--virtual", "play", "--tone", "1e6", "-n", "1000"}, 1, "256"},
        {{"--virtual", "play"}, 2, "FILE or --tone"},
        {{"--virtual", "fpga", "load", "empty.rbf"}, 1, "empty, not an FPGA image"},
        {{"--virtual", "fpga", "load", "missing.rbf"}, 1, "no such file"},
        {{"--virtual", "fx3", "load", "empty.rbf"}, 1, "not an FX3 firmware image"},
        {{"analyze", "missing.npy"}, 1, "missing.npy"},
        {{"analyze", "noise.npy"}, 1, "noise.npy"},
        {{"--virtual", "eye", "--method", "ber", "--channel", "9"}, 2, "--channel"},
    };
    for (const ExitCase& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        const ProgramOutcome o = kavrel(c.args, here.path());
        EXPECT_EQ(o.exit_status, c.status) << name << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << name << "\n" << o.err;
        // A failed command leaves standard output empty, even with --json, so a script reading it
        // does not take half a result for a whole one.
        EXPECT_EQ(o.out, "") << name;
    }
    // Only the files the cases wrote themselves.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(here.path())) ++files;
    // These are the four inputs written at the top; a fifth entry would be output left by a failed
    // command. Another input file here means raising this number.
    EXPECT_EQ(files, 4u);
}

}  // namespace
