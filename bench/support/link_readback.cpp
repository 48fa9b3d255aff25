#include "support/link_readback.h"

#include "brdctl/core/context.h"
#include "tests/brdctl/adc/adc_session.h"

namespace kavrel::bench {

int32_t read_over_link(const brdctl::ReadbackRequest& request, LinkModelChunks& link) {
    auto& ctx = brdctl::context();
    brdctl::BoardRecord& record = ctx.boards[0];
    record.cycle_index = 0;
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    const brdctl::ReadbackOutputs outputs{&kept, &total, &legacy, &zero, &more};
    while (more == 1) {
        if (const int32_t s = brdctl::run_readback(ctx, record, request, outputs, link); s != 0) return s;
    }
    return 0;
}

std::string depth_label(uint32_t depth) {
    return depth ? std::to_string(depth) + " transfers in flight" : "transfers in turn";
}

namespace {

constexpr char kDataFolder[] = "Quorvex Data";

}  // namespace

FileReadback::FileReadback()
    : path_((folder_.path() / "ADC Temp.bin").string()), preview_(4 * 65536) {
    std::filesystem::create_directories(folder_.path() / kDataFolder);
    request_.pattern = test::kConsolePattern;
    request_.post = {test::kXorOp, test::kXorOffsetBinary, 1};
    request_.capture_path = path_.c_str();
    request_.preview = preview_.data();
}

void FileReadback::empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) std::filesystem::remove_all(entry);
    std::filesystem::create_directories(folder_.path() / kDataFolder);
}

}  // namespace kavrel::bench
