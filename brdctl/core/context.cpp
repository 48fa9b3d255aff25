#include "brdctl/core/context.h"

#include <memory>

namespace kavrel::brdctl {

namespace {
// Zero-filled at load, like the rest of the library's storage.
Context g_context{};
}  // namespace

Context& context() { return g_context; }

void reset_context() {
    std::destroy_at(&g_context);
    std::construct_at(&g_context);  // value-initialised: zeros and the defaults above
}

}  // namespace kavrel::brdctl
