// Opt-in trace of failed platform calls (KAVREL_TRACE=1): one line on
// standard error naming the call and libusb's or libftdi's reason. The
// statuses the layer returns do not change.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kavrel::platform {

inline bool tracing() {
    static const bool on = [] {
        const char* v = std::getenv("KAVREL_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

inline void trace_failure(const char* layer, const char* call, const char* reason) {
    if (tracing()) std::fprintf(stderr, "%s: %s failed: %s\n", layer, call, reason ? reason : "unknown error");
}

}  // namespace kavrel::platform
