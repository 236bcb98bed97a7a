/*
 * Starts a private nginx for the benchmarks and reads back what it logged. The constructor writes
 * a test certificate and a configuration into the given folder, picks a loopback port, spawns
 * nginx in the foreground and polls until that port accepts connections; the destructor sends
 * SIGTERM and reaps the process. accessLog parses the six-field "bench" log format that
 * Configuration declares, so the format string and the parser must name the same fields in the
 * same order. ConnectionCount reduces parsed lines to the number of distinct connection serials.
 */
#include "bench/e2e/nginx_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

// Passed to posix_spawnp so nginx inherits this process's environment unchanged.
extern char** environ;

namespace bench {

namespace {

// A port nobody listens on right now (nginx binds it a moment later).
uint16_t FreePort() {
    // Binding to port 0 lets the kernel choose a port, and getsockname reads the chosen number
    // back. The socket is closed again before returning, so the port is only known to be free at
    // that moment.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // A failure of socket, bind or getsockname all end in the same exception.
        throw std::runtime_error("nginx: no free port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool Accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string Configuration(const std::filesystem::path& folder, uint16_t port, uint16_t upstreamPort,
                          const std::filesystem::path& cert, const std::filesystem::path& key) {
    const std::string f = folder.string();
    std::ostringstream c;
    // Every path nginx writes to (pid, error and access logs, all five temporary folders) lies in
    // folder. The bench format writes six space-separated fields, in the order accessLog reads
    // them; upstream keepalive with HTTP/1.1 and an empty Connection header keeps connections to
    // the sink open, and with both buffering switches off nginx passes the body and the answer
    // through instead of spooling them.
    c << "worker_processes 1;\n"
      << "pid " << f << "/nginx.pid;\n"
      << "error_log " << f << "/error.log warn;\n"
      << "events { worker_connections 256; }\n"
      << "http {\n"
      << "  log_format bench '$connection $connection_requests $ssl_session_reused "
         "$request_length $status $request_uri';\n"
      << "  access_log " << f << "/access.log bench;\n"
      << "  client_body_temp_path " << f << "/client_body;\n"
      << "  proxy_temp_path " << f << "/proxy;\n"
      << "  fastcgi_temp_path " << f << "/fastcgi;\n"
      << "  uwsgi_temp_path " << f << "/uwsgi;\n"
      << "  scgi_temp_path " << f << "/scgi;\n"
      << "  upstream sink { server 127.0.0.1:" << upstreamPort << "; keepalive 8; }\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port << " ssl;\n"
      << "    ssl_certificate " << cert.string() << ";\n"
      << "    ssl_certificate_key " << key.string() << ";\n"
      << "    keepalive_timeout 60s;\n"
      << "    keepalive_requests 10000;\n"
      // Any size; read in small pieces and never kept in a file: the body streams through.
      << "    client_max_body_size 0;\n"
      << "    client_body_buffer_size 64k;\n"
      << "    client_body_in_file_only off;\n"
      << "    location / {\n"
      << "      proxy_pass http://sink;\n"
      << "      proxy_http_version 1.1;\n"
      << "      proxy_set_header Connection \"\";\n"
      << "      proxy_request_buffering off;\n"
      << "      proxy_buffering off;\n"
      << "      proxy_read_timeout 300s;\n"
      << "      proxy_send_timeout 300s;\n"
      << "    }\n"
      << "  }\n"
      << "}\n";
    return c.str();
}

}  // namespace

NginxServer::NginxServer(const std::string& nginx, const std::filesystem::path& folder,
                         uint16_t upstreamPort)
    : m_folder(folder), m_certFile(folder / "cert.pem") {
    std::filesystem::create_directories(folder);
    // Worker processes of an nginx started by root run as an unprivileged user.
    ::chmod(folder.c_str(), 0755);
    const auto key = folder / "key.pem";
    // A non-empty string signals that the certificate could not be written; it becomes the
    // exception text.
    if (const std::string error = testsupport::writeTestCertificate(m_certFile, key);
        !error.empty()) {
        throw std::runtime_error("nginx: " + error);
    }
    // The port is chosen before the configuration is written because the listen line contains it.
    m_port = FreePort();
    const auto conf = folder / "nginx.conf";
    std::ofstream(conf) << Configuration(folder, m_port, upstreamPort, m_certFile, key);

    // -p makes the folder the prefix, -c names the configuration, -e the error log used before the
    // configuration is read, and "daemon off;" keeps nginx in the foreground so m_pid is the
    // master process the destructor signals and reaps.
    std::vector<std::string> args = {nginx,         "-p", folder.string() + "/",           "-c",
                                     conf.string(), "-e", (folder / "error.log").string(), "-g",
                                     "daemon off;"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // The p variant searches PATH, so nginx may be a bare program name.
    if (posix_spawnp(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + nginx);
    }
    // Probes the port every 20 ms; stops with an exception that carries the error log when nginx
    // has already exited (waitpid with WNOHANG returned its pid) or when 10 seconds have passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(m_port)) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid ||
            std::chrono::steady_clock::now() > deadline) {
            m_pid = -1;
            throw std::runtime_error("nginx did not start:\n" +
                                     testsupport::readFile(folder / "error.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

NginxServer::~NginxServer() {
    // Only a started server is stopped; waitpid blocks until nginx has ended, so no zombie is left
    // behind.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::string NginxServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

// Rereads the whole file on every call. A line from which not all six fields can be read is
// skipped.
std::vector<AccessLine> NginxServer::accessLog() const {
    std::vector<AccessLine> lines;
    std::ifstream in(m_folder / "access.log");
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        AccessLine line;
        std::string reused;
        if (fields >> line.connection >> line.connectionRequests >> reused >> line.requestLength >>
            line.status >> line.uri) {
            // nginx writes "r" when the TLS session was reused; anything else counts as a new
            // session.
            line.sessionReused = reused == "r";
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<AccessLine> NginxServer::accessLogWith(size_t count,
                                                   std::chrono::milliseconds timeout) const {
    // Polls every 10 ms, rereading the log each time. After the timeout it returns whatever was
    // read last, which may hold fewer than count lines, so callers must check the size.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto lines = accessLog();
    while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lines = accessLog();
    }
    return lines;
}

size_t ConnectionCount(const std::vector<AccessLine>& lines) {
    // Serials are collected in a set, so requests 1, 1, 2, 1 on connections give a count of 2.
    std::set<uint64_t> connections;
    for (const auto& line : lines) {
        connections.insert(line.connection);
    }
    return connections.size();
}

}  // namespace bench
