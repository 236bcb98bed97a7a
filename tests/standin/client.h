#pragma once

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/standin.h"

namespace standintest {

// An HTTPS client that trusts the stand-in's printed certificate and nothing else.
inline std::unique_ptr<httplib::SSLClient> clientFor(const testsupport::Standin& standin) {
    // cpp-httplib writes TLS through plain socket writes: a server that has hung up must not
    // kill the test process.
    ::signal(SIGPIPE, SIG_IGN);
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", standin.port());
    client->set_ca_cert_path(standin.caFile());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(std::chrono::seconds(10));
    client->set_read_timeout(std::chrono::seconds(60));
    return client;
}

inline httplib::MultipartFormData text(const std::string& name, const std::string& value) {
    return {name, value, "", ""};
}

inline httplib::MultipartFormData file(const std::string& name, const std::string& bytes,
                                       const std::string& path,
                                       const std::string& type = "application/octet-stream") {
    return {name, bytes, path, type};
}

// The answer body, or "status N: body" when the status is not 200, or "no answer".
inline std::string post(const testsupport::Standin& standin, const std::string& path,
                        const httplib::MultipartFormDataItems& items) {
    auto result = clientFor(standin)->Post(path, items);
    if (!result) {
        return "no answer";
    }
    if (result->status != 200) {
        return "status " + std::to_string(result->status) + ": " + result->body;
    }
    return result->body;
}

// The value of `key` ("token:") in a ";"-separated answer, "" when absent.
inline std::string answerValue(const std::string& answer, const std::string& key) {
    size_t start = 0;
    while (start <= answer.size()) {
        size_t end = answer.find(';', start);
        if (end == std::string::npos) {
            end = answer.size();
        }
        if (answer.compare(start, key.size(), key) == 0) {
            return answer.substr(start + key.size(), end - start - key.size());
        }
        start = end + 1;
    }
    return {};
}

}  // namespace standintest
