#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {

// One request as the stand-in stored it: its parts in wire order.
struct StoredPart {
    std::string name;
    std::string value;  // text value, or the filename="..." text of a file part
    bool isFile = false;
    std::string contentType;           // file parts only
    std::filesystem::path storedFile;  // file parts only: the bytes as received
};

struct StoredRequest {
    std::string kind;               // "transfer", "myfolder" or "log"
    std::string id;                 // the identifier the stand-in answered with
    std::vector<StoredPart> parts;  // in wire order
    std::vector<std::string> names() const;
    std::optional<std::string> field(const std::string& name) const;  // first part of that name
};

// Runs the real velkari-standin program on an ephemeral port with a private data folder and
// certificate, and stops it (SIGTERM, then waits) on destruction.
class Standin {
public:
    struct Options {
        std::vector<std::pair<std::string, std::string>> accounts{{"user@example.jp", "secret"}};
        std::optional<uint64_t> capacity;  // my-folder capacity in bytes
        std::string fault;                 // fault switch at start, "" for none
    };

    Standin();
    explicit Standin(Options options);
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    const std::string& url() const { return m_url; }        // https://127.0.0.1:PORT
    const std::string& caFile() const { return m_caFile; }  // PEM of its certificate
    uint16_t port() const { return m_port; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    pid_t pid() const { return m_pid; }

    // Sets VELKARI_SERVICE_URL and VELKARI_CA_FILE in this process's environment.
    void exportEnv() const;

    // Switches a fault on ("500", "garbage", "autherror", "storefail", "stall", "hold", "drop") or
    // off
    // (""), for one endpoint ("auth", "post", "myfolder", "log") or all ("any"; replaces every
    // endpoint's switch). The answer faults and "stall" act once the body has been read whole;
    // "stall" holds the answer until the switch changes, the client hangs up or the stand-in
    // stops, then answers as the switch then says. "hold" reads none of the body until the
    // switch changes, so a body larger than the connection's buffers cannot all be handed over
    // meanwhile. "drop" cuts the connection once half of the
    // body's value bytes are in (a small body: after reading it, before answering).
    // "notoken", "emptytoken" and "badtoken" answer a sign-in as usual but with its "token:"
    // item left out, empty, or not valid UTF-8 (other endpoints answer as usual).
    void setFault(const std::string& fault, const std::string& endpoint = "any");

    // A token for an account, as the stand-in issues it on a successful authentication.
    std::string login(const std::string& mail, const std::string& password);

    // Requests the stand-in has stored, oldest first ("transfer", "myfolder", "log"; "" for all).
    // Only accepted requests are stored: "resp:ok" uploads and answered upload-log requests.
    std::vector<StoredRequest> requests(const std::string& kind = "") const;

    // Number of authentication requests it has received so far, counted when the request
    // arrives (also when it is then refused, faulted or stalled). login() counts too.
    int authCount() const;

    // Stops the process now (SIGTERM and wait); the object stays usable for inspection.
    void stop();

    // Its exit status once stopped (exit code, or 128 + signal); nullopt while it runs.
    std::optional<int> exitStatus() const { return m_exitStatus; }

    // What it has written to standard error so far (one line per request and refusal).
    std::string errorLog() const;

private:
    void start(const Options& options);

    TempDir m_dir;
    std::filesystem::path m_dataDir;
    std::string m_url;
    std::string m_caFile;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
    std::optional<int> m_exitStatus;
};

}  // namespace testsupport
