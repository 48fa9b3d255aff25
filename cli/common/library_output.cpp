/*
 * Redirects descriptor 1 by keeping a duplicate of it in saved_, which the destructor puts back.
 */
#include "cli/common/library_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kavrel::tool {

LibraryOutput::LibraryOutput(To to) {
    // Text buffered earlier must reach the real standard output before the descriptor changes.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    if (saved_ < 0) return;
    const int target = to == To::standard_error ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (target < 0 || dup2(target, STDOUT_FILENO) < 0) {
        if (target >= 0) close(target);
        close(saved_);
        // -1 tells the destructor that there is nothing to restore.
        saved_ = -1;
        return;
    }
    close(target);
}

LibraryOutput::~LibraryOutput() {
    if (saved_ < 0) return;
    // What the library left in stdio's buffer belongs to the redirection.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
}

}  // namespace kavrel::tool
