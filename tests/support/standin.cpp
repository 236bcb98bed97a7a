#include "tests/support/standin.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "standin/record_format.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/standin_client.h"

extern char** environ;

namespace testsupport {

namespace {

// Each deadline bounds a loop that polls every 5 ms.
constexpr auto kStartDeadline = std::chrono::seconds(20);
constexpr auto kStopDeadline = std::chrono::seconds(20);

std::string valueAfter(const std::string& text, const std::string& key) {
    // Searching for "\n" + key matches the key only at a line's start; the value runs to the next
    // newline or the text's end, e.g. "\nA=1\nB=2" with "B=" gives "2".
    const auto pos = text.find("\n" + key);
    if (pos == std::string::npos) {
        return {};
    }
    const auto start = pos + 1 + key.size();
    return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

std::vector<std::string> StoredRequest::names() const {
    std::vector<std::string> out;
    for (const auto& part : parts) {
        out.push_back(part.name);
    }
    return out;
}

std::optional<std::string> StoredRequest::field(const std::string& name) const {
    for (const auto& part : parts) {
        // The first part of that name wins, and an empty value still counts as found.
        if (part.name == name) {
            return part.value;
        }
    }
    return std::nullopt;
}

Standin::Standin() : Standin(Options{}) {}

Standin::Standin(Options options) {
    start(options);
}

Standin::~Standin() {
    stop();
}

void Standin::start(const Options& options) {
    m_dataDir = m_dir / "data";
    std::vector<std::string> args{ProgramPath(VELKARI_STANDIN_PATH), "--port", "0", "--data",
                                  m_dataDir.string()};
    for (const auto& [mail, password] : options.accounts) {
        args.push_back("--account");
        // Each account is passed as "mail:password".
        args.push_back(mail + ":" + password);
    }
    if (options.capacity) {
        args.push_back("--capacity");
        args.push_back(std::to_string(*options.capacity));
    }
    if (!options.fault.empty()) {
        args.push_back("--fault");
        args.push_back(options.fault);
    }
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const auto outFile = m_dir / "stdout.txt";
    const auto errFile = m_dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The environment is passed as it is now, so values set earlier with exportEnv are inherited.
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // Resetting the pid keeps stop from signalling a process that never started.
        m_pid = -1;
        throw std::runtime_error(std::string("cannot start ") + VELKARI_STANDIN_PATH);
    }

    // Its first two lines name the URL and the certificate.
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    for (;;) {
        // The whole file is reread on each pass; the leading "\n" lets valueAfter match the first
        // line too.
        const std::string out = "\n" + readFile(outFile);
        m_url = valueAfter(out, "VELKARI_SERVICE_URL=");
        m_caFile = valueAfter(out, "VELKARI_CA_FILE=");
        if (!m_url.empty() && !m_caFile.empty() &&
            out.find('\n', out.find(m_caFile)) != std::string::npos) {
            break;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Recording the status here makes stop return at once instead of signalling a reaped
            // pid.
            m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            throw std::runtime_error("velkari-standin ended at start: " + readFile(errFile));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // A throwing constructor runs no destructor of its own class, so the process is
            // stopped here before throwing.
            stop();
            throw std::runtime_error("velkari-standin printed no address: " + readFile(errFile));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_port = static_cast<uint16_t>(std::stoi(m_url.substr(m_url.rfind(':') + 1)));
}

void Standin::stop() {
    // Calling stop a second time, or after a failed start, does nothing.
    if (m_pid <= 0 || m_exitStatus) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
        // After 20 s without an exit, SIGKILL is sent and the wait then blocks.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A clean exit gives 0; a SIGKILL gives 137.
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Standin::errorLog() const {
    return readFile(m_dir / "stderr.txt");
}

void Standin::exportEnv() const {
    setenv("VELKARI_SERVICE_URL", m_url.c_str(), 1);
    setenv("VELKARI_CA_FILE", m_caFile.c_str(), 1);
}

void Standin::setFault(const std::string& fault, const std::string& endpoint) {
    auto client = clientFor(*this);
    // The body is the fault and endpoint separated by a space, e.g. "stall post"; switching off
    // sends " post".
    auto result = client->Post("/control/fault", fault + " " + endpoint, "text/plain");
    if (!result || result->status != 200) {
        throw std::runtime_error("setting the fault \"" + fault + " " + endpoint + "\" failed");
    }
}

std::string Standin::login(const std::string& mail, const std::string& password) {
    auto client = clientFor(*this);
    auto result = client->Post(
        "/api/userauth/",
        httplib::MultipartFormDataItems{{"ma", mail, "", ""}, {"pw", password, "", ""}});
    const std::string body = result ? result->body : std::string();
    const std::string key = ";token:";
    const auto pos = body.find(key);
    // Success needs status 200, a body starting with "resp:ok;", and a ";token:" item; the token
    // runs to the next ';' or the end, e.g. "resp:ok;token:abc;x" gives "abc".
    if (!result || result->status != 200 || body.rfind("resp:ok;", 0) != 0 ||
        pos == std::string::npos) {
        throw std::runtime_error("login of " + mail + " failed: " + body);
    }
    const auto start = pos + key.size();
    return body.substr(start, body.find(';', start) - start);
}

std::vector<StoredRequest> Standin::requests(const std::string& kind) const {
    std::vector<StoredRequest> out;
    // A missing index file leaves the stream failed, so the result is empty.
    std::ifstream index(m_dataDir / "index.txt");
    std::string line;
    while (std::getline(index, line)) {
        const auto entry = standin::decodeLine(line);
        // Only index lines that decode to exactly a kind and an id are used, filtered by kind when
        // one is given.
        if (entry.size() != 2 || (!kind.empty() && entry[0] != kind)) {
            continue;
        }
        const auto folder =
            m_dataDir / (entry[0] == "transfer" ? "transfers" : entry[0]) / entry[1];
        StoredRequest request;
        request.kind = entry[0];
        request.id = entry[1];
        std::ifstream record(folder / "request.txt", std::ios::binary);
        std::string item;
        while (std::getline(record, item)) {
            const auto t = standin::decodeLine(item);
            if (t.size() == 3 && t[0] == "text") {
                request.parts.push_back({t[1], t[2], false, {}, {}});
            } else if (t.size() == 6 && t[0] == "file") {
                // A file line carries name, value, content type and, in t[4], the stored file's
                // name relative to the record folder.
                request.parts.push_back({t[1], t[2], true, t[3], folder / t[4]});
            }
        }
        out.push_back(std::move(request));
    }
    return out;
}

int Standin::authCount() const {
    std::ifstream in(m_dataDir / "authcount");
    int count = 0;
    in >> count;
    // A missing or unreadable file gives 0.
    return count;
}

}  // namespace testsupport
