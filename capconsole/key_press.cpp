/*
 * Takes a single key from the terminal and then restores its settings, returning at once when
 * standard input is no terminal or its settings cannot be read or changed.
 */
#include "capconsole/key_press.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace kavrel::capconsole {

void await_key_press() {
    std::fflush(stdout);
    if (!isatty(STDIN_FILENO)) return;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With these two values, read blocks until one byte arrives, with no time limit.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    char key = 0;
    [[maybe_unused]] const ssize_t n = read(STDIN_FILENO, &key, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace kavrel::capconsole
