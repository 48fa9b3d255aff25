/*
 * Holds one message per thread; the returned pointer lasts until that thread's next set.
 */
#include "analysis/error.h"

namespace kavrel::analysis {

namespace {
thread_local std::string last_message;
}

void set_last_error(const std::string& message) { last_message = message; }

const char* last_error() { return last_message.c_str(); }

}  // namespace kavrel::analysis
