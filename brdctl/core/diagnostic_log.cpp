#include "brdctl/core/diagnostic_log.h"

#include <cstdarg>

namespace kavrel::brdctl {

namespace {
// A trace line per sample makes tens of megabytes per call.
constexpr size_t kLogBufferBytes = 1 << 20;
}  // namespace

DiagnosticLog::DiagnosticLog() : file_(std::fopen(kDiagnosticLogName, "a")) {
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, kLogBufferBytes);
}

DiagnosticLog::~DiagnosticLog() {
    if (file_) std::fclose(file_);
}

void DiagnosticLog::write(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
}

}  // namespace kavrel::brdctl
