/*
 * Turns the words of Python arguments into the tool's enums by exact comparison, so "Twos" is
 * refused with a ValueError that quotes it. A new enum value needs a line here and a place in the
 * message.
 */
#include "tool_options.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace kavrel::python {

tool::CodeFormat code_format(const std::string& code) {
    if (code == "offset") return tool::CodeFormat::offset;
    if (code == "twos") return tool::CodeFormat::twos;
    throw py::value_error("code must be \"offset\" or \"twos\", not \"" + code + "\"");
}

tool::TriggerSource trigger_source(const std::string& trigger) {
    if (trigger == "software") return tool::TriggerSource::software;
    if (trigger == "hardware") return tool::TriggerSource::hardware;
    if (trigger == "immediate") return tool::TriggerSource::immediate;
    throw py::value_error("trigger must be \"software\", \"hardware\" or \"immediate\", not \"" + trigger + "\"");
}

}  // namespace kavrel::python
