// velk-relay --to PORT [--rate BYTES_PER_SECOND] [--delay MS]
// The tests' slow link as a program of its own, for clients that cannot host the relay in their
// own process (the Windows tests under Wine). Prints "PORT=N" once it listens, then relays until
// it is stopped.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/tcp_relay.h"

int main(int argc, char** argv) {
    long port = 0;
    testsupport::TcpRelay::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--to") {
            port = value;
        } else if (name == "--rate") {
            options.upBytesPerSecond = static_cast<uint64_t>(value);
        } else if (name == "--delay") {
            options.delay = std::chrono::milliseconds(value);
        }
    }
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr,
                     "usage: velk-relay --to PORT [--rate BYTES_PER_SECOND] [--delay MS]\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // the relay's threads leave them to this one
    testsupport::TcpRelay relay(static_cast<uint16_t>(port), options);
    std::printf("PORT=%u\n", relay.port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
