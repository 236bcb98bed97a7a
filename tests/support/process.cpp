/*
 * Builds argv and envp arrays and wraps a posix_spawn child with a polling wait. The constructor
 * merges the environment, turns argument and environment strings into null-terminated pointer
 * arrays, sets up stream redirections and spawns. waitExit polls waitpid every 5 ms and caches the
 * status; once cached, signal and the destructor leave the pid alone, otherwise the destructor
 * kills and reaps the child.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides) {
    // A std::map sorts the result by name and lets an override simply replace an inherited entry.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The split is at the first '=', so "A=b=c" gives name "A" and value "b=c"; entries
        // without '=' are dropped.
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [name, value] : overrides) {
        merged[name] = value;
    }
    std::vector<std::string> entries;
    entries.reserve(merged.size());
    for (const auto& [name, value] : merged) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// Non-const texts are needed because only a non-const string's data() yields char*.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env,
                           const Redirect& redirect) {
    // envStrings and argStrings must outlive posix_spawn, since envp and argv point into them.
    std::vector<std::string> envStrings = MergedEnvironment(env);
    const std::vector<char*> envp = NullTerminated(envStrings);
    // argv[0] is the program path itself.
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    const std::vector<char*> argv = NullTerminated(argStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!redirect.stdinFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, redirect.stdinFile.c_str(), O_RDONLY, 0);
    }
    if (!redirect.stdoutFile.empty()) {
        // Output files are created or truncated with mode 0600, readable only by their owner.
        posix_spawn_file_actions_addopen(&actions, 1, redirect.stdoutFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!redirect.stderrFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, redirect.stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const int rc =
        posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value, not errno.
    if (rc != 0) {
        throw std::runtime_error("posix_spawn failed for " + program);
    }
}

ChildProcess::~ChildProcess() {
    // A cached status means the child was already reaped and its pid may belong to another process
    // now.
    if (!m_status && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_status) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // Even a zero timeout checks once before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Later calls return the cached status without calling waitpid again.
    return m_status;
}

void ChildProcess::signal(int sig) {
    if (!m_status && m_pid > 0) {
        ::kill(m_pid, sig);
    }
}

}  // namespace testsupport
