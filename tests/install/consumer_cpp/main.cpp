// An outside C++ program built through find_package(Kavrel): plugs a
// virtual board with one tone, lists the boards, captures and checks that the
// samples swing round mid-scale as the tone does; with the analysis library
// (KAVREL_CONSUMER_ANALYSIS) it also measures the tone. Built for a
// hardware-only install it lists the boards, of which this machine has none.
#include <kavrel/brdctl.h>
#ifndef KAVREL_CONSUMER_HARDWARE_ONLY
#include <kavrel/emu.h>
#endif
#ifdef KAVREL_CONSUMER_ANALYSIS
#include <kavrel/analysis.h>

#include <cmath>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The serials of the boards found; *status is the library's.
std::vector<std::string> list_boards(int32_t* status) {
    int32_t count = 0, length = 0;
    char serials[226] = {};
    *status = KAVREL72BrdCtrl_Get_KAVREL72_EVM(&count, serials, &length);
    std::vector<std::string> boards;
    const std::string all(serials);
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find(',', at), all.size());
        if (end > at) boards.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return boards;
}

#ifndef KAVREL_CONSUMER_HARDWARE_ONLY
void check(int32_t status, const char* step) {
    if (status != KAVREL_OK) throw std::runtime_error(std::string(step) + ": status " + std::to_string(status));
}

constexpr char kSerial[] = "OUTSIDE2";
constexpr uint32_t kSamples = 32768;  // one capture block

std::vector<uint16_t> capture() {
    int32_t fx3_devices = 0;
    check(KAVREL72BrdCtrl_InitKAVREL72_EVM(kSerial, nullptr, &fx3_devices), "connect");
    char names[] = "Number of channels\nChannel Pattern\nNumber of Bits";
    char values[] = "1\n1\n16";
    check(KAVREL72BrdCtrl_Initialize_ADC_Session(names, values), "session");
    const double rate = 1e8;
    check(KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&rate), "configure");
    check(KAVREL72BrdCtrl_Start_ADC_to_DDR(kSamples, nullptr, 2, 0), "start");
    check(KAVREL72BrdCtrl_Write_Config2(132, nullptr), "trigger");

    std::vector<uint16_t> samples(kSamples);
    const int32_t pattern[] = {1};
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    while (more == 1)
        check(KAVREL72BrdCtrl_Read_DDR_to_Memory("ADC Temp.bin", nullptr, nullptr, nullptr, pattern, 1, nullptr,
                                                 nullptr, 0, 1000, &kept, &total, &legacy, &zero, &more, 0,
                                                 samples.data(), static_cast<int32_t>(kSamples)),
              "readback");
    if (total != kSamples) throw std::runtime_error("readback: " + std::to_string(total) + " samples");
    KAVREL72BrdCtrl_Close_Session();
    return samples;
}
#endif

}  // namespace

int main() try {
    int32_t status = 0;
#ifdef KAVREL_CONSUMER_HARDWARE_ONLY
    const std::vector<std::string> none = list_boards(&status);
    std::printf("boards: %zu\n", none.size());
    if (!none.empty()) throw std::runtime_error("list: a board on a machine without one");
#else
    const int board = kavrel_emu_plug(kSerial, 1);
    // A tone of amplitude 0.5 at 1/64 cycles per sample, offset-binary codes.
    if (board < 0 || kavrel_emu_set_source(board, "tones:ch1=0.015625/0.5/0") != 0)
        throw std::runtime_error("cannot plug a virtual board");

    const std::vector<std::string> boards = list_boards(&status);
    check(status, "list");
    for (const std::string& b : boards) std::printf("board %s\n", b.c_str());
    if (boards != std::vector<std::string>{kSerial}) throw std::runtime_error("list: not the virtual board alone");

    const std::vector<uint16_t> x = capture();
    const auto [low, high] = std::minmax_element(x.begin(), x.end());
    std::printf("captured %zu samples, %u .. %u\n", x.size(), unsigned{*low}, unsigned{*high});
    // Half of full scale each side of the offset-binary mid-point 32768.
    if (*low < 16300 || *low > 16450 || *high < 49100 || *high > 49250)
        throw std::runtime_error("the samples are not the tone");
#ifdef KAVREL_CONSUMER_ANALYSIS
    // Offset-binary codes to the signed values the metrics take.
    std::vector<int16_t> values(x.size());
    std::transform(x.begin(), x.end(), values.begin(), [](uint16_t c) { return static_cast<int16_t>(c ^ 0x8000); });
    const kavrel_samples in{values.data(), KAVREL_SAMPLE_I16, static_cast<int64_t>(values.size()), 1,
                            KAVREL_LAYOUT_PLANAR};
    kavrel_analysis_options options;
    kavrel_analysis_options_default(&options);
    kavrel_analysis_result r;
    if (kavrel_analyze(&in, 0, &options, &r) != KAVREL_ANALYSIS_OK)
        throw std::runtime_error(std::string("analysis: ") + kavrel_analysis_last_error());
    std::printf("tone at %.6f cycles/sample, %.2f dBFS, SNR %.1f dB\n", r.fundamental_hz, r.fundamental_dbfs,
                r.snr_db);
    // A noiseless half-scale tone: -6 dBFS, and only quantisation noise.
    if (std::fabs(r.fundamental_hz - 0.015625) > 1e-6 || std::fabs(r.fundamental_dbfs + 6.02) > 0.1 ||
        r.snr_db < 85)
        throw std::runtime_error("the metrics are not those of the tone");
#endif
#endif
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "consumer_cpp: %s\n", e.what());
    return 1;
}
