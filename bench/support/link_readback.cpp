/*
 * Repeats a readback from cycle 0 until it reports nothing more or a call fails, with chunk times
 * set by a modelled link.
 */
#include "support/link_readback.h"

#include "brdctl/core/context.h"
#include "support/link_model.h"

namespace kavrel::bench {

int32_t read_over_link(const brdctl::ReadbackRequest& request, double bytes_per_second, uint32_t depth) {
    auto& ctx = brdctl::context();
    brdctl::BoardRecord& record = ctx.boards[0];
    record.cycle_index = 0;
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    const brdctl::ReadbackOutputs outputs{&kept, &total, &legacy, &zero, &more};
    while (more == 1) {
        // A new model for each call starts with an idle link and no transfer left from the call
        // before.
        LinkModelChunks link(bytes_per_second, depth);
        if (const int32_t s = brdctl::run_readback(ctx, record, request, outputs, link); s != 0) return s;
    }
    return 0;
}

}  // namespace kavrel::bench
