/*
 * Registers the HTTP handlers on a cpp-httplib server and answers them. Four API endpoints stream
 * a multipart body through a FormReader into a Store incoming folder, check fields and tokens with
 * Accounts, and reply with a one-line resp: answer or a history text. A fault switch held in
 * Faults and set through /control/fault can make an endpoint drop, hold, stall or answer wrongly.
 * Each API request registers its socket while it runs, so shutdownConnections can end requests in
 * flight. Refusals ask for the connection to close, and a logger hook then shuts its read side.
 */
#include "standin/service.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <charconv>
#include <ctime>
#include <iostream>

#include "standin/form_reader.h"
#include "standin/pages.h"

namespace standin {

void logLine(const std::string& text) {
    // The mutex is a function-local static, so all callers share one lock, and std::endl flushes
    // each line before the lock is released.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << "velkari-standin: " << text << std::endl;
}

namespace {

constexpr const char* kTextType = "text/plain; charset=UTF-8";
// The body that the garbage fault returns with status 200; it does not follow the resp: form the
// other answers use.
constexpr const char* kGarbage = "%%garbage%% 0x7f<>{};;not an answer at all\n";

// The socket is taken from the TLS session. A request without an SSL object gives -1, which the
// helpers below treat as an unknown socket.
int connectionFd(const httplib::Request& req) {
    return req.ssl ? SSL_get_fd(req.ssl) : -1;
}

// Checks without waiting (timeout 0) whether the peer has hung up. An unknown socket (-1) always
// counts as connected.
bool clientConnected(int fd) {
    if (fd < 0) {
        return true;
    }
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    const int r = ::poll(&p, 1, 0);
    // Pending data alone (POLLIN) still counts as connected; only the hang-up or error bits mean
    // the client is gone.
    return !(r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)));
}

// Ends the connection at once; the socket itself stays with cpp-httplib, which closes it (a zero
// linger makes that close a reset, as a crashed server would leave it).
void cutConnection(int fd) {
    if (fd < 0) {
        return;
    }
    // l_onoff 1 with l_linger 0 makes the later close discard unsent data and send a reset, and
    // shutdown ends both directions right away.
    linger lg{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    ::shutdown(fd, SHUT_RDWR);
}

// Returns the text up to the first newline, or all of it when there is none, because npos as the
// length takes the rest. Keeps log lines to one line.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Formats seconds since 1970 in UTC as year-month-day hour:minute:second followed by UTC. gmtime_r
// writes into the local tm rather than a shared buffer.
std::string utcDate(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char buf[64];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return buf;
}

// Keeps only the part after the last / or backslash, so a client-sent path shows as a bare name;
// for example, a\b/c.txt gives c.txt.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops carriage returns and adds two spaces after each newline, so a multi-line value stays
// indented under its label. For example, "x\r\ny" becomes "x\n  y".
std::string indented(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        out += c;
        if (c == '\n') {
            out += "  ";
        }
    }
    return out;
}

// Runs `release` when the scope ends, however it ends.
class ScopeExit {
public:
    // The release function runs in the destructor, so it runs exactly once and copying is deleted;
    // a throw from it would end the program.
    explicit ScopeExit(std::function<void()> release) : m_release(std::move(release)) {}
    ~ScopeExit() { m_release(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> m_release;
};

}  // namespace

// Each API path gets a content-reader handler, so handleApi reads the body itself. The endpoint
// name is copied into each lambda because the table is local to this constructor.
Service::Service(httplib::Server& server, Store& store, Accounts& accounts, Faults& faults,
                 uint64_t capacity)
    : m_store(store), m_accounts(accounts), m_faults(faults), m_capacity(capacity) {
    const std::pair<const char*, const char*> endpoints[] = {
        {"/api/userauth/", "auth"},
        {"/api/post/", "post"},
        {"/api/myfolder/post.php", "myfolder"},
        {"/api/log/uploader.php", "log"},
    };
    for (const auto& [path, endpoint] : endpoints) {
        const std::string name = endpoint;
        server.Post(path, [this, name](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
            handleApi(name, req, res, reader);
        });
    }
    server.Post("/control/fault",
                [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    // The my-folder page is served only when both query values match exactly, as in
    // /?action_login=true&go=4. Any other query gets the top page.
    server.Get("/", [](const httplib::Request& req, httplib::Response& res) {
        const bool myFolder =
            req.get_param_value("action_login") == "true" && req.get_param_value("go") == "4";
        res.set_content(myFolder ? myFolderPage() : topPage(), "text/html; charset=UTF-8");
    });
    server.Get("/id/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(accountPage(), "text/html; charset=UTF-8");
    });
    // Runs after the response is written: after a refusal, whatever the client still sends is
    // not read as a next request.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Only responses marked Connection: close, which refuse sets, are touched. Shutting the
        // read side makes any further read on that socket see end of stream.
        const int fd = connectionFd(req);
        if (fd >= 0 && res.get_header_value("Connection") == "close") {
            ::shutdown(fd, SHUT_RD);
        }
    });
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            // Any handler exception becomes a logged 500 with a short body. A non-std exception
            // keeps the default text.
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            logLine("error in " + req.method + " " + req.path + ": " + what);
            res.status = 500;
            res.set_content("internal error\n", kTextType);
        });
}

bool Service::registerConnection(int fd) {
    std::lock_guard lock(m_connMutex);
    // The stopping check and the insert share the lock that shutdownConnections holds while it
    // walks the set. A socket of -1 passes but is not recorded.
    if (m_faults.stopping()) {
        return false;
    }
    if (fd >= 0) {
        m_connections.insert(fd);
    }
    return true;
}

void Service::unregisterConnection(int fd) {
    std::lock_guard lock(m_connMutex);
    m_connections.erase(fd);
}

// Shuts both directions without closing, so the descriptors stay valid for cpp-httplib to close,
// while blocked reads and writes in the handlers fail.
void Service::shutdownConnections() {
    std::lock_guard lock(m_connMutex);
    for (int fd : m_connections) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

void Service::handleApi(const std::string& endpoint, const httplib::Request& req,
                        httplib::Response& res, const httplib::ContentReader& reader) {
    const int fd = connectionFd(req);
    // Once stopping, a new API request is cut at once instead of being read.
    if (!registerConnection(fd)) {
        cutConnection(fd);
        return;
    }
    // Unregisters the socket on every return path below.
    ScopeExit scope([this, fd] { unregisterConnection(fd); });

    // Every refusal asks for the connection to close; the logger hook then shuts its read side, so
    // an unread rest of the body is never parsed as a next request.
    auto refuse = [&](int status, const std::string& why) {
        logLine("refused " + req.method + " " + req.path + ": " + why);
        res.status = status;
        res.set_header("Connection", "close");
        res.set_content("refused: " + why + "\n", kTextType);
    };

    if (endpoint == "auth") {
        // Counted before the fault switch is read, so dropped or faulted sign-ins are counted too.
        m_store.countAuthentication();
    }
    // The switch is read once here; only a stall reads it again, after its wait.
    std::string fault = m_faults.faultFor(endpoint);
    if (fault == "drop") {
        // A drop comes before any header check, so even a malformed request is cut rather than
        // refused.
        drop(endpoint, fd, req, reader);
        return;
    }

    // The body must be announced by Content-Length and be multipart/form-data.
    if (req.has_header("Transfer-Encoding")) {
        refuse(411, "Transfer-Encoding instead of Content-Length");
        return;
    }
    const std::string lengthText = req.get_header_value("Content-Length");
    uint64_t contentLength = 0;
    // from_chars takes no sign or space and must consume the whole header. For example, "12abc"
    // stops at 'a' and is refused, and so is a value above 2^64-1, which gives
    // result_out_of_range.
    auto [ptr, ec] =
        std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), contentLength);
    if (lengthText.empty() || ec != std::errc() || ptr != lengthText.data() + lengthText.size()) {
        refuse(411, "no valid Content-Length");
        return;
    }
    if (!req.is_multipart_form_data()) {
        refuse(400, "Content-Type is not multipart/form-data: \"" +
                        req.get_header_value("Content-Type") + "\"");
        return;
    }

    // Accepted requests are moved out of the incoming folder; whatever is left there goes.
    const auto incoming = m_store.newIncoming();
    // The folder is removed on every return. After commit has renamed it away, removal finds
    // nothing and its error is ignored.
    ScopeExit cleanup([&] { m_store.discard(incoming); });
    FormReader form(incoming);
    if (endpoint == "myfolder") {
        // For my-folder uploads, the file byte limit is the free capacity of the form's "ma"
        // account, with an empty mail if absent. For example, capacity 1024 with 1000 used leaves
        // 24, and 2000 used leaves 0 instead of wrapping.
        form.fileByteLimit = [this](const FormReader& f) -> uint64_t {
            const uint64_t used = m_store.myFolderBytes(f.field("ma").value_or(""));
            return used < m_capacity ? m_capacity - used : 0;
        };
    }
    if (fault == "hold") {
        // Reads nothing of the body until the switch changes: the client's writes back up, so
        // a body larger than the connection's buffers cannot all be handed over meanwhile.
        logLine("holding the body of " + req.path);
        // When waitWhile returns false, the connection is cut without any answer and the body is
        // never read.
        if (!m_faults.waitWhile("hold", endpoint, [fd] { return clientConnected(fd); })) {
            cutConnection(fd);
            return;
        }
    }
    // The header callback opens each part and the data callback streams its bytes into the form;
    // either returning false stops the reading.
    const bool read =
        reader([&](const httplib::MultipartFormData& head) { return form.onHeader(head); },
               [&](const char* data, size_t size) { return form.onData(data, size); });
    // finish runs first, even after a failed read. Its error text is preferred over the generic
    // length message.
    if (!form.finish() || !read) {
        refuse(400, !form.error().empty() ? form.error()
                                          : "body shorter than its Content-Length of " +
                                                lengthText + " bytes, or broken multipart framing");
        return;
    }

    // A stall comes after the whole body is read and before any answer, so the client is left
    // waiting for its reply.
    if (fault == "stall") {
        logLine("stalling " + req.path);
        if (!m_faults.waitWhile("stall", endpoint, [fd] { return clientConnected(fd); })) {
            logLine("stalled " + req.path +
                    " ended: " + (m_faults.stopping() ? "stopping" : "client gone"));
            cutConnection(fd);
            return;
        }
        // Re-read so that a drop set during the stall cuts the connection; any other new value
        // selects the answer below.
        fault = m_faults.faultFor(endpoint);
        logLine("stall lifted for " + req.path);
        if (fault == "drop") {
            logLine("dropped the connection of " + req.path + " after its stall");
            cutConnection(fd);
            return;
        }
    }

    Answer answer;
    // These four faults replace the endpoint's own work entirely: nothing is checked or stored,
    // and the incoming folder is discarded.
    if (fault == "500") {
        answer = {500, "Internal Server Error\n"};
    } else if (fault == "garbage") {
        answer = {200, kGarbage};
    } else if (fault == "autherror") {
        answer = {200, "resp:autherror"};
    } else if (fault == "storefail") {
        answer = {200, "resp:storefail"};
    } else {
        if (endpoint == "auth") {
            answer = authenticate(form.parts());
            // Token faults alter only a successful sign-in answer.
            if (answer.status == 200 && Faults::altersToken(fault)) {
                answer.body = Faults::withTokenFault(fault, answer.body);
            }
        } else if (endpoint == "log") {
            answer = uploadLog(form.parts(), incoming.string());
        } else {
            answer = upload(endpoint, form.parts(), form.overLimit(), incoming.string());
        }
    }
    // A 400 from the endpoint logic goes through refuse, so it also closes the connection.
    if (answer.status == 400) {
        refuse(400, answer.body);
        return;
    }
    logLine(req.method + " " + req.path + " -> " + std::to_string(answer.status) + " " +
            (fault.empty() ? "" : "(fault " + fault + ") ") + firstLine(answer.body));
    res.status = answer.status;
    res.set_content(answer.body, kTextType);
}

void Service::drop(const std::string& endpoint, int fd, const httplib::Request& req,
                   const httplib::ContentReader& reader) {
    // An absent or unparsable length gives 0. In that case, the first data chunk already meets
    // seen * 2 >= length and cuts.
    const uint64_t length =
        std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
    uint64_t seen = 0;
    bool cut = false;
    if (req.is_multipart_form_data()) {
        // Cut once half of the body's value bytes are in; a small body is read whole first.
        reader([](const httplib::MultipartFormData&) { return true; },
               [&](const char*, size_t size) {
                   seen += size;
                   // Only part value bytes are counted, not multipart framing. For example, with
                   // Content-Length 1000 the cut comes once 500 value bytes are in.
                   if (seen * 2 >= length) {
                       cutConnection(fd);
                       cut = true;
                       return false;
                   }
                   return true;
               });
    }
    // Reached when the body ends before half its length or is not multipart; a non-multipart body
    // is not read at all.
    if (!cut) {
        cutConnection(fd);
    }
    logLine("dropped the connection of " + req.path + " (" + endpoint + ") after " +
            std::to_string(seen) + " value bytes");
}

Service::Answer Service::authenticate(const std::vector<RecordPart>& parts) {
    // Wrapped in a Record only to use its field lookup, which returns the first text part of a
    // name.
    Record form;
    form.parts = parts;
    const auto mail = form.field("ma");
    const auto password = form.field("pw");
    const auto token = form.field("axstoken");
    if (!mail) {
        return {400, "missing field \"ma\""};
    }
    if (!password && !token) {
        return {400, "missing field \"pw\" or \"axstoken\""};
    }
    // When both pw and axstoken are sent, the password is used. A failed sign-in is a 200
    // autherror, not a 400.
    const auto issued = password ? m_accounts.signInWithPassword(*mail, *password)
                                 : m_accounts.signInWithToken(*mail, *token);
    if (!issued) {
        return {200, "resp:autherror"};
    }
    const uint64_t used = m_store.myFolderBytes(*mail);
    const uint64_t free = used < m_capacity ? m_capacity - used : 0;
    // For example, capacity 1000 with 300 used answers
    // resp:ok;token:...;myfolderfreecapa:700;myfoldersize:300.
    return {200, "resp:ok;token:" + *issued + ";myfolderfreecapa:" + std::to_string(free) +
                     ";myfoldersize:" + std::to_string(used)};
}

Service::Answer Service::upload(const std::string& endpoint, std::vector<RecordPart> parts,
                                bool overCapacity, const std::string& incoming) {
    Record record;
    // Any endpoint other than post is stored as myfolder.
    record.kind = endpoint == "post" ? "transfer" : "myfolder";
    record.parts = std::move(parts);
    // Only presence is checked; an empty value passes.
    for (const char* name : {"ma", "axstoken", "subject", "message"}) {
        if (!record.field(name)) {
            return {400, std::string("missing field \"") + name + "\""};
        }
    }
    if (record.kind == "transfer") {
        // Receivers and addresses pair by position, so their counts must match. For example, two
        // address[] with one receiver[] is refused.
        const auto receivers = record.values("receiver[]").size();
        const auto addresses = record.values("address[]").size();
        if (addresses == 0) {
            return {400, "a transfer without \"address[]\""};
        }
        if (receivers != addresses) {
            return {400, std::to_string(receivers) + " \"receiver[]\" but " +
                             std::to_string(addresses) + " \"address[]\""};
        }
    }
    size_t files = 0;
    // Only file parts named upfiles[] are counted; other file parts are still stored with the
    // record.
    for (const auto* file : record.files()) {
        files += file->name == "upfiles[]" ? 1 : 0;
    }
    if (files == 0) {
        return {400, "no \"upfiles[]\" file part"};
    }
    record.mail = *record.field("ma");
    // The token is checked after all shape checks, so a malformed request gets a 400 before any
    // autherror.
    if (!m_accounts.tokenValid(record.mail, *record.field("axstoken"))) {
        return {200, "resp:autherror"};
    }
    // overCapacity comes from the form reader's byte limit. commit checks capacity again under the
    // store lock against the totals it keeps.
    if (overCapacity) {
        return {200, "resp:storefail"};
    }
    // A capacity is passed only for my-folder records; commit fills record.id and record.date,
    // which the answer below uses.
    const auto id = m_store.commit(
        record, incoming, record.kind == "myfolder" ? std::optional(m_capacity) : std::nullopt);
    if (!id) {
        return {200, "resp:storefail"};
    }
    const std::string date = std::to_string(record.date);
    return {200, record.kind == "transfer" ? "resp:ok;transferdate:" + date + ";transfergid:" + *id
                                           : "resp:ok;storedate:" + date + ";storegid:" + *id};
}

Service::Answer Service::uploadLog(std::vector<RecordPart> parts, const std::string& incoming) {
    Record record;
    record.kind = "log";
    record.parts = std::move(parts);
    // No file part is required here, and up to two gid[] values are looked up for the history.
    for (const char* name : {"ma", "axstoken"}) {
        if (!record.field(name)) {
            return {400, std::string("missing field \"") + name + "\""};
        }
    }
    const auto gids = record.values("gid[]");
    if (gids.size() > 2) {
        return {400, "more than two \"gid[]\""};
    }
    record.mail = *record.field("ma");
    if (!m_accounts.tokenValid(record.mail, *record.field("axstoken"))) {
        return {200, "resp:autherror"};
    }
    // The history is built before this log record is committed.
    std::string text = historyText(record.mail, gids);
    // The result is not read; with no capacity given, commit skips its capacity check.
    m_store.commit(record, incoming, std::nullopt);
    return {200, std::move(text)};
}

std::string Service::historyText(const std::string& mail,
                                 const std::vector<std::string>& gids) const {
    std::string text = "Velkari upload history\nAccount: " + mail + "\n";
    if (gids.empty()) {
        text += "\nNo upload named.\n";
    }
    for (const auto& gid : gids) {
        const auto record = m_store.find(gid);
        // A gid of another account reads the same as an unknown one, and log records are never
        // listed.
        if (!record || record->mail != mail || record->kind == "log") {
            text += "\nUpload " + gid + ": unknown\n";
            continue;
        }
        const bool transfer = record->kind == "transfer";
        text += "\n" + std::string(transfer ? "Transfer " : "My folder ") + record->id + "\n";
        text += std::string(transfer ? "Sent: " : "Stored: ") + utcDate(record->date) + "\n";
        if (transfer) {
            const auto names = record->values("receiver[]");
            const auto addresses = record->values("address[]");
            // One To line per address; a missing name at that position is left empty.
            for (size_t i = 0; i < addresses.size(); ++i) {
                text += "To: " + (i < names.size() ? names[i] : "") + " <" + addresses[i] + ">\n";
            }
        }
        text += std::string(transfer ? "Subject: " : "Title: ") +
                record->field("subject").value_or("") + "\n";
        text += std::string(transfer ? "Message: " : "Memo: ") +
                indented(record->field("message").value_or("")) + "\n";
        if (transfer) {
            // Only whether a download password was given is shown, never its value.
            text += std::string("Download password: ") +
                    (record->field("downloadpw").value_or("").empty() ? "none" : "set") + "\n";
        }
        text += "Files:\n";
        for (const auto* file : record->files()) {
            // Each stored file shows its sent filename without folders and its size.
            text += "  " + baseName(file->value) + " (" + std::to_string(file->size) + " bytes)\n";
        }
    }
    return text;
}

void Service::control(const httplib::Request& req, httplib::Response& res) {
    std::string fault = req.body;
    std::string endpoint = "any";
    // The body is a fault name, optionally followed by a space and an endpoint (default any), with
    // trailing line ends dropped. For example, "stall post\r\n" sets stall for post.
    while (!fault.empty() && (fault.back() == '\n' || fault.back() == '\r')) {
        fault.pop_back();
    }
    // Split at the first space, so everything after it forms the endpoint and is judged by
    // validEndpoint.
    const auto space = fault.find(' ');
    if (space != std::string::npos) {
        endpoint = fault.substr(space + 1);
        fault.resize(space);
    }
    if (!Faults::validFault(fault) || !Faults::validEndpoint(endpoint)) {
        res.status = 400;
        res.set_content("bad fault switch: " + req.body + "\n", kTextType);
        return;
    }
    m_faults.set(fault, endpoint);
    // An empty fault name is logged as (none).
    logLine("fault " + (fault.empty() ? std::string("(none)") : fault) + " for " + endpoint);
    res.set_content("ok\n", kTextType);
}

}  // namespace standin
