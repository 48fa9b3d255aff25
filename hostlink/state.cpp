#include "hostlink/state.h"

namespace kavrel::hostlink {

State& state() {
    static State s;
    return s;
}

}  // namespace kavrel::hostlink
