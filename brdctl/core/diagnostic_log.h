// The fixed diagnostic log file that the staged readback and upload entry
// points append their trace to. One place for its name and for appending.
#pragma once

#include <cstdio>

namespace kavrel::brdctl {

// Relative to the working directory of the host process, like the files a
// host names without a folder; documented in brdctl.h.
inline constexpr const char* kDiagnosticLogName = "KAVREL72BrdCtrl_Diagnostic.log";

// Opens the log for appending for the lifetime of the object and closes it
// on every path. Lines are written with printf formats; when the log cannot
// be opened, nothing is written and the caller carries on.
class DiagnosticLog {
public:
    DiagnosticLog();
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* file_;
};

}  // namespace kavrel::brdctl
