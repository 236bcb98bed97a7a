#pragma once

#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <memory>

#include "tests/support/standin.h"

namespace testsupport {

// An HTTPS client that trusts the stand-in's printed certificate and nothing else.
inline std::unique_ptr<httplib::SSLClient> clientFor(const Standin& standin) {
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

}  // namespace testsupport
