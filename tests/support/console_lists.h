// The console tool's built-in ADC parameter lists, as it hands them to the
// session initialisation (copy them into writable storage first).
#pragma once

#include "capconsole/builtin_settings.h"

namespace kavrel::test {

inline constexpr const auto& kConsoleNames = capconsole::kParameterNames;
inline constexpr const auto& kConsoleValues = capconsole::kParameterValues;

}  // namespace kavrel::test
