/*
 * Runs one program to its end and measures it. The child's environment is the current one merged
 * with env, standard input comes from stdinFile or /dev/null, and stdout and stderr go to
 * /dev/null. The clock starts just before posix_spawnp, and wait4 both reaps the child and returns
 * resource usage for that child alone.
 */
#include "bench/e2e/spawn_measure.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/process.h"

namespace bench {

RunResult RunMeasured(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env,
                      const std::optional<std::string>& stdinFile) {
    std::vector<std::string> envStrings = testsupport::MergedEnvironment(env);
    const std::vector<char*> envp = testsupport::NullTerminated(envStrings);
    // The copies own the strings whose pointers are collected for posix_spawnp, so they must stay
    // alive until the spawn has returned.
    std::vector<std::string> argCopy = argv;
    const std::vector<char*> args = testsupport::NullTerminated(argCopy);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile ? stdinFile->c_str() : "/dev/null",
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    // The file actions are released right after the spawn, whether it succeeded or not.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    RunResult r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal is reported like a shell would, e.g. SIGKILL (9) gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Seconds and microseconds are summed separately: 1.6 s user plus 0.5 s system gives 1 +
    // 1,100,000 / 1e6 = 2.1.
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // On Linux ru_maxrss is in kilobytes.
    r.maxRssKiB = usage.ru_maxrss;
    return r;
}

}  // namespace bench
