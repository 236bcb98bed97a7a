#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// This process's environment with `overrides` added or replacing entries, as "NAME=value".
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides);

// Pointers to `texts` followed by a null pointer, as posix_spawn and exec take argv and envp.
// They point into `texts`, which must outlive them unchanged.
std::vector<char*> NullTerminated(std::vector<std::string>& texts);

// A child process started with posix_spawn; killed (SIGKILL) and reaped on destruction if it
// still runs.
class ChildProcess {
public:
    // Where the child's standard streams go; empty keeps this process's.
    struct Redirect {
        std::string stdinFile;
        std::string stdoutFile;
        std::string stderrFile;
    };

    // `env` entries are added to (or replace those of) this process's environment.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {}, const Redirect& redirect = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The exit status once the process has ended within `timeout`; nullopt if it still runs.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    void signal(int sig);

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace testsupport
