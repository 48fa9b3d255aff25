// Library-wide state of this room (work buffers, values carried between
// calls); one copy per loaded library, inside the context.
#pragma once

namespace kavrel::brdctl {

struct DacState {};

}  // namespace kavrel::brdctl
