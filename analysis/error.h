// Failures inside the library carry a status and a message; the C exports
// turn them into a return code and the thread's last error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

class Failure : public std::runtime_error {
public:
    Failure(int32_t status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int32_t status() const { return status_; }

private:
    int32_t status_;
};

[[noreturn]] inline void fail(int32_t status, const std::string& message) { throw Failure(status, message); }

inline void require(bool condition, const std::string& message) {
    if (!condition) fail(KAVREL_ANALYSIS_BAD_ARGUMENT, message);
}

void set_last_error(const std::string& message);

// Runs `work` for a C caller: no exception leaves, the status comes back.
template <class Work>
int32_t guarded(Work&& work) noexcept {
    try {
        work();
        set_last_error("");
        return KAVREL_ANALYSIS_OK;
    } catch (const Failure& failure) {
        set_last_error(failure.what());
        return failure.status();
    } catch (const std::bad_alloc&) {
        set_last_error("out of memory");
        return KAVREL_ANALYSIS_NO_MEMORY;
    } catch (const std::exception& error) {
        set_last_error(std::string("internal error: ") + error.what());
        return KAVREL_ANALYSIS_INTERNAL;
    } catch (...) {
        set_last_error("internal error");
        return KAVREL_ANALYSIS_INTERNAL;
    }
}

const char* last_error();

}  // namespace kavrel::analysis
