// kavrel.BoardError: a RuntimeError with the failing board call's status and
// its meaning from the kavrel tool's status table.
#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

namespace kavrel::python {

// Thrown by the module's C++ code; the translator makes it a BoardError.
struct BoardFailure {
    int32_t status;
    std::string message;  // "register read: status 101: no board selected"
};

void bind_board_error(pybind11::module_& m);

// Throws BoardFailure unless status is 0; the message is `what` and the status.
void check_status(int32_t status, const std::string& what);

// Throws BoardFailure for a failed step of the kavrel tool's pieces, whose
// `error` names the step (and the status, which is added when it does not).
[[noreturn]] void throw_tool_failure(int32_t status, const std::string& error);

}  // namespace kavrel::python
