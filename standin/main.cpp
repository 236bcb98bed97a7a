// velkari-standin: a local stand-in for the Velkari service, for tests and demonstrations.
// Prints VELKARI_SERVICE_URL and VELKARI_CA_FILE as its first two lines, serves HTTPS on
// 127.0.0.1 until SIGTERM or SIGINT, and writes nothing outside its data folder.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "standin/accounts.h"
#include "standin/certificate.h"
#include "standin/faults.h"
#include "standin/options.h"
#include "standin/service.h"
#include "standin/store.h"

namespace fs = std::filesystem;
using namespace standin;

namespace {

// When a folder is given, creates it and any parents and returns its canonical path. Otherwise
// mkdtemp makes a fresh, uniquely named folder under the system temporary directory, replacing the
// six X's in place.
fs::path prepareDataDir(const fs::path& given) {
    if (!given.empty()) {
        fs::create_directories(given);
        return fs::canonical(given);
    }
    std::string tmpl = (fs::temp_directory_path() / "velkari-standin-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        throw std::runtime_error("cannot create a temporary data folder");
    }
    return fs::canonical(tmpl);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << usageText();
        return 0;
    }
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "velkari-standin: " << error << "\n" << usageText();
        return 2;
    }

    // Signals are taken by one thread with sigtimedwait; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocking before any thread is started makes every later thread inherit the mask, so SIGTERM
    // and SIGINT stay pending until the signal thread collects them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, a write to a closed connection returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    try {
        const fs::path dataDir = prepareDataDir(options->dataDir);
        fs::path certFile = options->certFile;
        fs::path keyFile = options->keyFile;
        // Without --cert, a new certificate and key are written into the data folder on every
        // start. parseOptions ensures that --cert and --key are given together.
        if (certFile.empty()) {
            fs::create_directories(dataDir / "tls");
            certFile = dataDir / "tls" / "cert.pem";
            keyFile = dataDir / "tls" / "key.pem";
            const std::string certError = writeSelfSignedCertificate(certFile, keyFile);
            if (!certError.empty()) {
                std::cerr << "velkari-standin: " << certError << "\n";
                return 1;
            }
        }
        // Made absolute so the printed CA path does not depend on this process's working
        // directory.
        certFile = fs::absolute(certFile);

        Store store(dataDir);
        Accounts accounts(options->accounts, dataDir / "tokens.txt");
        Faults faults;
        // Faults are applied in command-line order, so a later "any" switch clears earlier
        // endpoint switches.
        for (const auto& [fault, endpoint] : options->faults) {
            faults.set(fault, endpoint);
        }

        httplib::SSLServer server(certFile.c_str(), fs::absolute(keyFile).c_str());
        if (!server.is_valid()) {
            std::cerr << "velkari-standin: cannot use the certificate " << certFile << "\n";
            return 1;
        }
        // Stalled requests hold a thread each; keep room for the others.
        server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server.set_read_timeout(options->readTimeoutSeconds, 0);
        server.set_write_timeout(options->readTimeoutSeconds, 0);
        Service service(server, store, accounts, faults, options->capacity);

        // Port 0 asks for any free port and reads back the one chosen. A failed bind to a given
        // port is mapped to -1, so the single check below covers both cases.
        int port = options->port;
        if (port == 0) {
            port = server.bind_to_any_port("127.0.0.1");
        } else if (!server.bind_to_port("127.0.0.1", port)) {
            port = -1;
        }
        if (port <= 0) {
            std::cerr << "velkari-standin: cannot listen on 127.0.0.1:" << options->port << "\n";
            return 1;
        }

        // The explicit flush below sends these lines out before listen blocks, even when standard
        // output is a pipe.
        std::cout << "VELKARI_SERVICE_URL=https://127.0.0.1:" << port << "\n"
                  << "VELKARI_CA_FILE=" << certFile.string() << "\n"
                  << "VELKARI_DATA_DIR=" << dataDir.string() << "\n";
        for (const auto& [mail, password] : options->accounts) {
            std::cout << "account " << mail << " " << password << "\n";
        }
        if (options->demo) {
            std::cout << "demo account: mail address " << kDemoMail << ", password "
                      << kDemoPassword << "\n";
        }
        std::cout << std::flush;

        std::atomic<bool> done{false};
        std::thread signalThread([&] {
            // sigtimedwait returns after at most 100 ms, so the loop sees `done` once the server
            // has stopped for another reason.
            const timespec tick{0, 100'000'000};
            while (!done) {
                const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
                if (sig != SIGTERM && sig != SIGINT) {
                    continue;
                }
                logLine(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
                // Faults are stopped before the server, so stalled waitWhile loops return instead
                // of holding their threads.
                faults.stop();
                service.shutdownConnections();
                // The server may not have started listening yet.
                while (!done && !server.is_running()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                if (!done) {
                    server.stop();
                }
                return;
            }
        });
        const bool listened = server.listen_after_bind();
        done = true;
        signalThread.join();
        logLine("stopped");
        // A listen that ended because of a stop signal still counts as success.
        return listened || faults.stopping() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "velkari-standin: " << e.what() << "\n";
        return 1;
    }
}
