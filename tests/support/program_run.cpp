/*
 * Runs a program as a child process in a chosen folder and returns its exit status, run time and
 * both output streams. Output goes to temporary files rather than pipes, so a child that prints a
 * lot can't block while the parent polls for its end. Problems are recorded as non-fatal test
 * failures, and the caller still gets an outcome.
 */
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "support/temp_file.h"

extern char** environ;

namespace kavrel::test {

ProgramOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& folder, bool terminal_input) {
    const TempDir streams;
    const std::string out_path = (streams.path() / "out").string();
    const std::string err_path = (streams.path() / "err").string();
    std::string input = "/dev/null";
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
    const int terminal = terminal_input ? posix_openpt(O_RDWR | O_NOCTTY) : -1;
    if (terminal_input) {
        EXPECT_GE(terminal, 0);
        // The other side of the terminal can be opened only after the grant and the unlock.
        EXPECT_EQ(grantpt(terminal), 0);
        EXPECT_EQ(unlockpt(terminal), 0);
        input = ptsname(terminal);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in order in the child, so the streams open before the folder changes, and a
    // relative program path is looked up from `folder`.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into `argv_text`, which must not change until the spawn.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    ProgramOutcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    if (spawned != 0) return o;
    int status = 0;
    // A program left waiting (for a key, say) is stopped, not waited for.
    pid_t ended = 0;
    // WNOHANG gives 0 while the child runs; an error gives -1, which also ends the loop and fails
    // the pid check below.
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        usleep(10000);
    if (ended == 0) {
        ADD_FAILURE() << program << " did not end within a minute";
        kill(pid, SIGKILL);
        // Collects the killed child; its status is then a signal, reported as -1.
        ended = waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Kept open until the child has ended, since closing this side hangs up its input.
    if (terminal >= 0) close(terminal);
    const auto out = read_file(out_path), err = read_file(err_path);
    o.out.assign(out.begin(), out.end());
    o.err.assign(err.begin(), err.end());
    return o;
}

}  // namespace kavrel::test
