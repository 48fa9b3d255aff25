// Argument texts of the module as the kavrel tool's option values.
#pragma once

#include <string>

#include "cli/common/capture_session.h"

namespace kavrel::python {

// "offset" / "twos"; ValueError for another text.
tool::CodeFormat code_format(const std::string& code);

// "software" / "hardware" / "immediate"; ValueError for another text.
tool::TriggerSource trigger_source(const std::string& trigger);

}  // namespace kavrel::python
