/*
 * Hands out the one process-wide mutex, built on first use.
 */
#include "board_call.h"

namespace kavrel::python {

std::mutex& board_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace kavrel::python
