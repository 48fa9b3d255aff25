// The SERDES pattern verifier: when its run control falls from 1 to 0 it
// leaves the four result words the settings give.
#include <string>

#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kRun = 0x940020;
constexpr uint32_t kResults = 0x94002C;  // four consecutive words
constexpr int kResultWords = 4;

class PrbsVerifier final : public Model {
public:
    explicit PrbsVerifier(Board& board) : board_(board) {
        for (int i = 0; i < kResultWords; ++i)
            board.settings.bind("prbs_result" + std::to_string(i), &results_[i], 0);
    }

    void register_written(uint32_t address, uint32_t value) override {
        if (address != kRun) return;
        if (running_ && value == 0)
            for (int i = 0; i < kResultWords; ++i)
                board_.fpga.set_reg(kResults + 4 * i, static_cast<uint32_t>(results_[i]));
        running_ = value == 1;
    }

private:
    Board& board_;
    int64_t results_[kResultWords] = {};
    bool running_ = false;
};

}  // namespace

KAVREL_EMU_MODEL(44, make_revision_d_model<PrbsVerifier>);

}  // namespace kavrel::emu
