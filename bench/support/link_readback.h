// A whole readback of the capture armed on board record 0, call after call,
// each call's chunks fed by a model of the link; and what the readback
// benchmarks over that model share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "brdctl/adc/readback.h"
#include "support/link_model.h"
#include "tests/support/temp_file.h"

namespace kavrel::bench {

// 0, or the status of the call that failed. The link is made once and kept
// across readbacks, as hostlink keeps its transfer buffers while the board
// is open.
int32_t read_over_link(const brdctl::ReadbackRequest& request, LinkModelChunks& link);

// "4 transfers in flight", or "transfers in turn" for depth 0.
std::string depth_label(uint32_t depth);

// The console's readback (pattern and XOR offset binary) into a fresh
// temporary folder's capture files, with a preview of 4 x 65536 samples.
class FileReadback {
public:
    FileReadback();
    const brdctl::ReadbackRequest& request() const { return request_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    // Removes every file below the folder, the capture files' folder kept.
    void empty() const;

private:
    test::TempDir folder_;
    std::string path_;
    std::vector<int32_t> preview_;
    brdctl::ReadbackRequest request_;
};

}  // namespace kavrel::bench
