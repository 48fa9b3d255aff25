// Board control and identification registers: board reset, firmware
// identification (family, version) and firmware information (type).
#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kBoardReset = 0x02000000;
constexpr uint32_t kIdentification = 0x02000010;
constexpr uint32_t kFirmwareInformation = 0x02000014;

// The identification values are settings, copied into their registers at each read, so a changed
// setting shows at the next read. Resets are only counted, and the count can be read but not set
// through the settings.
class Identity final : public Model {
public:
    explicit Identity(Board& board) : board_(board) {
        board.settings.bind("family", &family_, 0);
        board.settings.bind("firmware_version", &version_, 0);
        board.settings.bind("firmware_type", &type_, 0);
        board.settings.bind_read_only("board_resets", [this] { return resets_; });
    }

    void register_written(uint32_t address, uint32_t value) override {
        if (address != kBoardReset) return;
        // The reset pulse is the falling edge after a 1.
        if (reset_high_ && value == 0) ++resets_;
        // Any non-zero value arms the next count, and repeated zeros count once: writing 1, 0, 0
        // adds one reset.
        reset_high_ = value != 0;
    }

    void register_reading(uint32_t address) override {
        // Family fills bits 3..0 and version bits 11..4; higher bits of either setting are
        // dropped. Family 2 with version 0x15 reads 0x152.
        if (address == kIdentification)
            board_.fpga.set_reg(address, static_cast<uint32_t>((family_ & 0xF) | (version_ & 0xFF) << 4));
        else if (address == kFirmwareInformation)
            board_.fpga.set_reg(address, static_cast<uint32_t>(type_));
    }

private:
    Board& board_;
    int64_t family_ = 0;
    int64_t version_ = 0;
    int64_t type_ = 0;
    int64_t resets_ = 0;
    bool reset_high_ = false;
};

}  // namespace

KAVREL_EMU_MODEL(10, make_model<Identity>);

}  // namespace kavrel::emu
