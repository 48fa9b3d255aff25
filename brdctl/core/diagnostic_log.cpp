#include "brdctl/core/diagnostic_log.h"

#include <cstdarg>

namespace kavrel::brdctl {

namespace {
// A trace line per sample makes tens of megabytes per call.
constexpr size_t kLogBufferBytes = 1 << 20;
}  // namespace

DiagnosticLog::DiagnosticLog() : file_(kDiagnosticLogName, "a") {
    if (file_) std::setvbuf(file_.get(), nullptr, _IOFBF, kLogBufferBytes);
}

void DiagnosticLog::write(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_.get(), format, args);
    va_end(args);
}

}  // namespace kavrel::brdctl
