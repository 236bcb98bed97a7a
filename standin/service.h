#pragma once

#include <httplib.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "standin/accounts.h"
#include "standin/faults.h"
#include "standin/store.h"

namespace standin {

// The request handlers: the four API endpoints, the web pages and the fault control endpoint.
class Service {
public:
    Service(httplib::Server& server, Store& store, Accounts& accounts, Faults& faults,
            uint64_t capacity);

    // Ends the requests in flight (their sockets are shut down) so that a stop never waits for a
    // slow or silent client.
    void shutdownConnections();

private:
    struct Answer {
        int status = 200;
        std::string body;
    };

    void handleApi(const std::string& endpoint, const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& reader);
    void drop(const std::string& endpoint, int fd, const httplib::Request& req,
              const httplib::ContentReader& reader);
    Answer authenticate(const std::vector<RecordPart>& parts);
    Answer upload(const std::string& endpoint, std::vector<RecordPart> parts, bool overCapacity,
                  const std::string& incoming);
    Answer uploadLog(std::vector<RecordPart> parts, const std::string& incoming);
    std::string historyText(const std::string& mail, const std::vector<std::string>& gids) const;
    void control(const httplib::Request& req, httplib::Response& res);

    bool registerConnection(int fd);
    void unregisterConnection(int fd);

    Store& m_store;
    Accounts& m_accounts;
    Faults& m_faults;
    const uint64_t m_capacity;
    std::mutex m_connMutex;
    std::set<int> m_connections;
};

// One line on standard error, whole even when several threads log at once.
void logLine(const std::string& text);

}  // namespace standin
