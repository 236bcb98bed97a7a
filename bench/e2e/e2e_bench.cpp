// End-to-end figures in one run, each against curl in the same run, over loopback TLS:
//   1. the HTTP layer alone (bench_http's one-upload mode) against `curl -F`, to a minimal TLS
//      server and to nginx: throughput and client CPU per MB;
//   2. `velkari-upload send` against `curl -F` making the same three requests (authenticate,
//      transfer, upload log) in one invocation, to nginx: throughput, TLS handshakes per
//      attempt, and whether every byte arrived;
//   3. peak RSS of a small and a large send;
//   4. the GUI timings (progress ticks, start-up) against the stand-in service.
//
//   bench_e2e [MB]      VELKARI_BENCH_NGINX names the nginx program (default: nginx on PATH)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/e2e/body_sink.h"
#include "bench/e2e/nginx_server.h"
#include "bench/e2e/spawn_measure.h"
#include "bench/median.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

using bench::Median;

constexpr const char* kMail = "bench@velkari.example";
constexpr const char* kPassword = "bench-password";
// Handed out in the sink's authentication answer; CurlSend sends it back as axstoken.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// The transfer id the sink's /api/post/ answer gives; the log request in CurlSend asks for it.
constexpr const char* kTransferGid = "benchtransfer";
// Rounds per comparison; the two clients take turns at going first.
constexpr int kRounds = 5;

// The service's answers, for the body sink behind nginx.
const std::map<std::string, std::string> kAnswers = {
    {"/api/userauth/",
     std::string("resp:ok;token:") + kToken + ";myfolderfreecapa:68719476736;myfoldersize:0"},
    {"/api/post/", std::string("resp:ok;transferdate:1765500000;transfergid:") + kTransferGid},
    {"/api/myfolder/post.php", "resp:ok;storedate:1765500000;storegid:benchstore"},
    {"/api/log/uploader.php",
     "Velkari upload history\nAccount: bench\n\nTransfer " + std::string(kTransferGid) + "\n"},
};

// Writes mb MiB of pseudo-random bytes: one 1 MiB block from a fixed seed, so each run writes the
// same file, with its first byte set to the block index so consecutive blocks differ. mb 200 gives
// 209715200 bytes. Returns the path.
std::string MakeFile(const testsupport::TempDir& dir, const std::string& name, size_t mb) {
    std::string block(1 << 20, '\0');
    std::mt19937 gen(7);
    for (auto& c : block) {
        c = static_cast<char>(gen());
    }
    const auto path = dir / name;
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < mb; ++i) {
        block[0] = static_cast<char>(i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return path.string();
}

// Medians of several runs of one client: MB/s and CPU ms per MB.
struct Figures {
    // One entry per round: the client's wall-clock seconds, and its CPU seconds next to it.
    std::vector<double> seconds;
    std::vector<double> cpu;
    void Add(const bench::RunResult& r) {
        seconds.push_back(r.seconds);
        cpu.push_back(r.cpuSeconds);
    }
    // Median over rounds: 2.0, 2.5 and 4.0 s for 200 MB give 200 / 2.5 = 80 MB/s.
    double Throughput(double mb) const { return mb / Median(seconds); }
    // The fastest round: what the client does when nothing else on the machine gets in its way.
    double BestThroughput(double mb) const {
        // Fastest round: 2.0 s for 200 MB gives 100 MB/s.
        return mb / *std::min_element(seconds.begin(), seconds.end());
    }
    // Median CPU seconds as milliseconds per MB: 0.4 s over 200 MB gives 2 ms/MB.
    double CpuPerMb(double mb) const { return Median(cpu) * 1000.0 / mb; }
};

// Prints each client's line, then ours divided by curl's; a throughput ratio above 1 or a CPU
// ratio below 1 means ours did better.
void PrintComparison(const char* ours, const Figures& a, const Figures& curl, double mb) {
    for (const auto& [name, f] : {std::pair{ours, &a}, std::pair{"curl", &curl}}) {
        std::printf("  %-15s %7.1f MB/s (best round %.1f), client CPU %.2f ms/MB\n", name,
                    f->Throughput(mb), f->BestThroughput(mb), f->CpuPerMb(mb));
    }
    std::printf(
        "  ratio throughput %.2f, best rounds %.2f (target >= 1.0); CPU per MB %.2f (target <= "
        "1.0)\n",
        a.Throughput(mb) / curl.Throughput(mb), a.BestThroughput(mb) / curl.BestThroughput(mb),
        a.CpuPerMb(mb) / curl.CpuPerMb(mb));
}

// The HTTP layer alone and curl -F, each sending `file` as one upload to `url`;
// `arrivedWhole` tells whether the server read the last request's body whole.
bool CompareLayer(const char* server, const std::string& url, const std::string& ca,
                  const std::string& file, double mb, const std::function<bool()>& arrivedWhole) {
    std::printf("HTTP layer alone vs curl -F, %.0f MB to %s, %d rounds (median)\n", mb, server,
                kRounds);
    Figures layer, curl;
    // The bench program's path comes from the build; its --upload-once mode takes the URL, the CA
    // file and the file, in that order.
    const std::vector<std::string> ours = {VELKARI_HTTP_BENCH_PATH, "--upload-once", url, ca, file};
    // curl posts the same kind of multipart form: an address field and the file as upfiles[]. The
    // answer goes to /dev/null, and --fail turns an HTTP error into a non-zero status.
    const std::vector<std::string> theirs = {"curl",
                                             "-sS",
                                             "--fail",
                                             "-o",
                                             "/dev/null",
                                             "--cacert",
                                             ca,
                                             "-F",
                                             "ma=bench@example.jp",
                                             "-F",
                                             "upfiles[]=@" + file,
                                             url};
    for (int i = 0; i < kRounds; ++i) {
        bench::RunResult a, b;
        bool aWhole = false, bWhole = false;
        for (int turn = 0; turn < 2; ++turn) {
            // An even (turn + i) runs ours: round 0 runs ours then curl, round 1 runs curl then
            // ours.
            if ((turn + i) % 2 == 0) {
                a = bench::RunMeasured(ours, {});
                // Checked right after each run, since the predicate looks only at the last request
                // the server saw.
                aWhole = arrivedWhole();
            } else {
                b = bench::RunMeasured(theirs, {});
                bWhole = arrivedWhole();
            }
        }
        // A failed run of either client ends the comparison; a body that did not arrive whole is
        // only reported.
        if (a.status != 0 || b.status != 0) {
            std::fprintf(stderr, "layer upload %d, curl %d\n", a.status, b.status);
            return false;
        }
        layer.Add(a);
        curl.Add(b);
        std::printf(
            "  round %d: layer %.2f s (CPU %.2f s), all bytes %s; curl %.2f s (CPU %.2f s), all "
            "bytes %s\n",
            i + 1, a.seconds, a.cpuSeconds, aWhole ? "yes" : "NO", b.seconds, b.cpuSeconds,
            bWhole ? "yes" : "NO");
    }
    PrintComparison("layer", layer, curl, mb);
    return true;
}

// curl doing what `velkari-upload send --to ADDR FILE` does, in one invocation so that it may
// keep its connection: authenticate, transfer, upload log.
std::vector<std::string> CurlSend(const bench::NginxServer& nginx, const std::string& file) {
    const std::string ca = nginx.caFile().string();
    const std::string ma = std::string("ma=") + kMail;
    const std::string token = std::string("axstoken=") + kToken;
    std::vector<std::string> args = {"curl"};
    // One request's options; each after the first starts with --next.
    const auto request = [&](const std::string& path, std::vector<std::string> fields) {
        // args holds only "curl" before the first request, so --next goes in front of the second
        // and third.
        if (args.size() > 1) {
            args.push_back("--next");
        }
        // Every request carries the CA, the address and the token fields and sends its answer to
        // /dev/null.
        args.insert(args.end(),
                    {"-sS", "--fail", "--cacert", ca, "-o", "/dev/null", "-F", ma, "-F", token});
        for (auto& field : fields) {
            args.push_back("-F");
            args.push_back(std::move(field));
        }
        args.push_back(nginx.url(path));
    };
    request("/api/userauth/", {});
    request("/api/post/", {"subject=", "message=", "receiver[]=", "address[]=r@example.jp",
                           "upfiles[]=@" + file});
    request("/api/log/uploader.php", {std::string("gid[]=") + kTransferGid});
    return args;
}

// One attempt of three requests as nginx and the sink saw it.
struct Attempt {
    bench::RunResult run;
    size_t requests = 0;
    size_t connections = 0;
    bool allBytes = false;  // the transfer's body arrived whole, the file in it
};

Attempt RunAttempt(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env, const bench::NginxServer& nginx,
                   const bench::BodySink& sink, uint64_t fileBytes) {
    // Sizes taken before the run, so that only the lines and requests this attempt adds are
    // counted.
    const size_t logBefore = nginx.accessLog().size();
    const size_t sinkBefore = sink.requests().size();
    Attempt attempt;
    attempt.run = bench::RunMeasured(argv, env);
    // Asks for logBefore + 3 lines, the three requests of this attempt, with a 5 s limit.
    const auto log = nginx.accessLogWith(logBefore + 3, std::chrono::seconds(5));
    // Only this attempt's lines are kept.
    const std::vector<bench::AccessLine> lines(log.begin() + static_cast<long>(logBefore),
                                               log.end());
    attempt.requests = lines.size();
    // Counted from the log lines; CompareSend prints it as TLS handshakes per attempt.
    attempt.connections = bench::ConnectionCount(lines);
    const auto seen = sink.requests();
    for (size_t i = sinkBefore; i < seen.size(); ++i) {
        if (seen[i].path == "/api/post/") {
            // Whole means the sink read all of the body and it was larger than the file, the rest
            // being multipart framing. A 200 MB file with Content-Length 209715450 and 209715450
            // bytes read gives yes. The last transfer request seen decides.
            attempt.allBytes =
                seen[i].contentLength > fileBytes && seen[i].bodyBytes == seen[i].contentLength;
        }
    }
    for (const auto& line : lines) {
        // nginx's request length must also exceed the file; otherwise the attempt is marked not
        // whole even when the sink agreed.
        if (line.uri == "/api/post/" && line.requestLength <= fileBytes) {
            attempt.allBytes = false;
        }
    }
    return attempt;
}

bool CompareSend(const std::string& upload, const std::map<std::string, std::string>& env,
                 const bench::NginxServer& nginx, const bench::BodySink& sink,
                 const std::string& file, size_t fileMb) {
    const double mb = static_cast<double>(fileMb);
    // MB to bytes: 200 << 20 gives 209715200.
    const uint64_t bytes = static_cast<uint64_t>(fileMb) << 20;
    std::printf(
        "velkari-upload send vs curl -F making the same three requests (authenticate, transfer, "
        "upload log; curl --next), %zu MB to nginx, %d rounds (median)\n",
        fileMb, kRounds);
    Figures cli, curl;
    size_t cliConnections = 0;
    size_t curlConnections = 0;
    for (int i = 0; i < kRounds; ++i) {
        Attempt a, b;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + i) % 2 == 0) {
                // Only velkari-upload gets env (config folder, service URL, CA file); curl's
                // arguments already name the URL and the CA.
                a = RunAttempt({upload, "send", "--to", "r@example.jp", file}, env, nginx, sink,
                               bytes);
            } else {
                b = RunAttempt(CurlSend(nginx, file), {}, nginx, sink, bytes);
            }
        }
        // Each attempt must end with status 0 and exactly three logged requests, or the comparison
        // stops.
        if (a.run.status != 0 || b.run.status != 0 || a.requests != 3 || b.requests != 3) {
            std::fprintf(stderr, "send: velkari-upload %d (%zu requests), curl %d (%zu requests)\n",
                         a.run.status, a.requests, b.run.status, b.requests);
            return false;
        }
        cli.Add(a.run);
        curl.Add(b.run);
        // The most connections any round used is what gets printed as handshakes per attempt.
        cliConnections = std::max(cliConnections, a.connections);
        curlConnections = std::max(curlConnections, b.connections);
        std::printf(
            "  round %d: velkari-upload %.2f s, %zu connection(s), all bytes %s; curl %.2f s, %zu "
            "connection(s), all bytes %s\n",
            i + 1, a.run.seconds, a.connections, a.allBytes ? "yes" : "NO", b.run.seconds,
            b.connections, b.allBytes ? "yes" : "NO");
    }
    PrintComparison("velkari-upload", cli, curl, mb);
    std::printf(
        "  TLS handshakes per attempt of three requests: velkari-upload %zu, curl %zu (target 1 "
        "where the server keeps the connection)\n",
        cliConnections, curlConnections);
    return true;
}

bool PeakRss(const std::string& upload, const std::map<std::string, std::string>& env,
             const testsupport::TempDir& work) {
    std::printf("peak RSS of velkari-upload send to nginx\n");
    long rss[2] = {0, 0};
    // A small and a large send: the RSS difference shows how much memory grows with file size.
    const size_t sizes[2] = {10, 400};
    for (int i = 0; i < 2; ++i) {
        const std::string file = MakeFile(work, "rss" + std::to_string(i) + ".bin", sizes[i]);
        auto r = bench::RunMeasured({upload, "send", "--to", "r@example.jp", file}, env);
        // Removed right after its send, so the two files do not pile up in the work folder.
        std::filesystem::remove(file);
        if (r.status != 0) {
            std::fprintf(stderr, "send of %zu MB failed: %d\n", sizes[i], r.status);
            return false;
        }
        rss[i] = r.maxRssKiB;
        // maxRssKiB divided by 1024 gives MB: 20480 KiB prints as 20.0 MB.
        std::printf("  %3zu MB: %.1f MB\n", sizes[i], static_cast<double>(rss[i]) / 1024.0);
    }
    std::printf("  difference: %.2f MB (target <= 2 MB)\n",
                static_cast<double>(rss[1] - rss[0]) / 1024.0);
    return true;
}

// The GUI bench against the stand-in service, with an account stored for it.
int GuiFigures(const testsupport::TempDir& work, const std::string& upload,
               const std::string& file) {
#ifdef VELKARI_GUI_BENCH_PATH
    testsupport::Standin::Options options;
    options.accounts = {{kMail, kPassword}};
    // 64 << 30 is 68719476736 bytes, the same free capacity the sink's authentication answer
    // reports.
    options.capacity = 64ull << 30;
    testsupport::Standin standin(options);
    const auto config = work / "config-standin";
    const std::map<std::string, std::string> env = {
        {"XDG_CONFIG_HOME", config.string()},
        {"VELKARI_SERVICE_URL", standin.url()},
        {"VELKARI_CA_FILE", standin.caFile()},
    };
    // The password file, with a trailing newline, is passed to RunMeasured next to
    // --password-stdin.
    const auto pwFile = work.writeFile("pw", std::string(kPassword) + "\n").string();
    if (bench::RunMeasured({upload, "login", kMail, "--password-stdin"}, env, pwFile).status != 0) {
        std::fprintf(stderr, "login to the stand-in failed\n");
        return 1;
    }
    standin.exportEnv();
    // Set in this process so that the GUI bench started by std::system inherits it.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("VELKARI_BENCH_MAIL", kMail, 1);
    const std::string gui = std::string(VELKARI_GUI_BENCH_PATH) + " " + file;
    // Runs the GUI bench on the big file through the shell; any non-zero status makes this return
    // 1.
    return std::system(gui.c_str()) == 0 ? 0 : 1;
#else
    (void)work;
    (void)upload;
    (void)file;
    // Built without the GUI bench: the section is skipped and counts as passed.
    return 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // File size in MB from the first argument, 200 when none is given.
    const size_t bigMb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const char* nginxProgram = std::getenv("VELKARI_BENCH_NGINX");
    testsupport::TempDir work;
    const std::string upload = VELKARI_UPLOAD_PATH;
    const std::string big = MakeFile(work, "big.bin", bigMb);
    const double mb = static_cast<double>(bigMb);
    const uint64_t bigBytes = static_cast<uint64_t>(bigMb) << 20;
    // Line-buffered, so each line shows as soon as it is printed, even when stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    bench::BodySink sink(kAnswers);
    // nginx passes requests to the sink's port and keeps its files under work/nginx.
    bench::NginxServer nginx(nginxProgram ? nginxProgram : "nginx", work / "nginx", sink.port());
    std::printf("nginx on %s, bodies read whole and passed to a sink before each answer\n",
                nginx.url().c_str());
    {
        testsupport::TlsServer::Options options;
        options.keepBodies = false;
        // Scoped so the minimal server is gone before the nginx runs start.
        testsupport::TlsServer minimal(work.path(), options);
        const auto minimalGotAll = [&] {
            const auto seen = minimal.requests();
            // Whole means the last request completed and its body was larger than the file, the
            // rest being multipart framing.
            return !seen.empty() && seen.back().complete && seen.back().bodyLength > bigBytes;
        };
        if (!CompareLayer("the minimal TLS server", minimal.url("/api/post/"),
                          minimal.caFile().string(), big, mb, minimalGotAll)) {
            return 1;
        }
    }
    // Whole for nginx means the sink read the last body's full Content-Length, and that length was
    // larger than the file.
    const auto sinkGotAll = [&] {
        const auto seen = sink.requests();
        return !seen.empty() && seen.back().bodyBytes == seen.back().contentLength &&
               seen.back().contentLength > bigBytes;
    };
    if (!CompareLayer("nginx", nginx.url("/api/post/"), nginx.caFile().string(), big, mb,
                      sinkGotAll)) {
        return 1;
    }

    const std::map<std::string, std::string> env = {
        {"XDG_CONFIG_HOME", (work / "config-nginx").string()},
        {"VELKARI_SERVICE_URL", nginx.url()},
        {"VELKARI_CA_FILE", nginx.caFile().string()},
    };
    const auto pwFile = work.writeFile("pw-nginx", std::string(kPassword) + "\n").string();
    // One login through nginx; the send runs after it use the same env and so the same config
    // folder.
    if (bench::RunMeasured({upload, "login", kMail, "--password-stdin"}, env, pwFile).status != 0) {
        std::fprintf(stderr, "login through nginx failed\n");
        return 1;
    }
    // PeakRss runs only when CompareSend succeeded.
    if (!CompareSend(upload, env, nginx, sink, big, bigMb) || !PeakRss(upload, env, work)) {
        return 1;
    }
    // The GUI section's result becomes the exit status.
    return GuiFigures(work, upload, big);
}
