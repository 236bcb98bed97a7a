// An upload that lasts a minute or more over a slow link, against curl over the same link in the
// same run: `velkari-upload send` and `curl -F` making the same three requests (authenticate,
// transfer, upload log) to the stand-in service, through a relay that passes the client's bytes
// at a fixed rate and delays every chunk each way. Prints wall time and client CPU per second of
// each, and their ratios.
//
//   bench_slow_link [MB] [KB/s] [delay ms] [rounds]    defaults: 60 MB at 1000 KB/s, 20 ms, 1
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/e2e/spawn_measure.h"
#include "bench/median.h"
#include "tests/support/standin.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kMail = "bench@velkari.example";
constexpr const char* kPassword = "bench-password";

std::string MakeFile(const testsupport::TempDir& dir, size_t mb) {
    std::string block(1 << 20, '\0');
    std::mt19937 gen(11);
    for (auto& c : block) {
        c = static_cast<char>(gen());
    }
    const auto path = dir / "slow.bin";
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < mb; ++i) {
        block[0] = static_cast<char>(i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return path.string();
}

// curl doing what `velkari-upload send --to ADDR FILE` does, in one invocation so that it keeps
// its connection: authenticate, transfer, upload log.
std::vector<std::string> CurlSend(const std::string& url, const std::string& ca,
                                  const std::string& token, const std::string& file) {
    std::vector<std::string> args = {"curl"};
    const auto request = [&](const std::string& path, std::vector<std::string> fields) {
        if (args.size() > 1) {
            args.push_back("--next");
        }
        args.insert(args.end(), {"-sS", "--fail", "--cacert", ca, "-o", "/dev/null", "-F",
                                 std::string("ma=") + kMail});
        for (auto& field : fields) {
            args.push_back("-F");
            args.push_back(std::move(field));
        }
        args.push_back(url + path);
    };
    request("/api/userauth/", {"axstoken=" + token});
    request("/api/post/", {"axstoken=" + token, "subject=", "message=", "receiver[]=",
                           "address[]=r@example.jp", "upfiles[]=@" + file});
    request("/api/log/uploader.php", {"axstoken=" + token});
    return args;
}

struct Side {
    std::vector<double> seconds;
    std::vector<double> cpuPerSecond;  // client CPU seconds per second of wall time
    void Add(const bench::RunResult& r) {
        seconds.push_back(r.seconds);
        cpuPerSecond.push_back(r.cpuSeconds / r.seconds);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 60;
    const uint64_t kbPerSecond = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000;
    const long delayMs = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 20;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    testsupport::TempDir work;
    const std::string file = MakeFile(work, mb);
    testsupport::Standin::Options options;
    options.accounts = {{kMail, kPassword}};
    options.capacity = 64ull << 30;
    testsupport::Standin standin(options);
    testsupport::TcpRelay relay(standin.port(), {.upBytesPerSecond = kbPerSecond * 1000,
                                                 .delay = std::chrono::milliseconds(delayMs)});
    const std::map<std::string, std::string> env = {
        {"XDG_CONFIG_HOME", (work / "config").string()},
        {"VELKARI_SERVICE_URL", relay.url()},
        {"VELKARI_CA_FILE", standin.caFile()},
    };
    const std::string upload = VELKARI_UPLOAD_PATH;
    const auto pwFile = work.writeFile("pw", std::string(kPassword) + "\n").string();
    if (bench::RunMeasured({upload, "login", kMail, "--password-stdin"}, env, pwFile).status != 0) {
        std::fprintf(stderr, "login through the relay failed\n");
        return 1;
    }
    const std::string token = standin.login(kMail, kPassword);
    std::printf(
        "%zu MB through a link of %llu KB/s up with %ld ms delay each way, to the stand-in; "
        "%d round(s), the clients taking turns at going first\n",
        mb, static_cast<unsigned long long>(kbPerSecond), delayMs, rounds);

    Side ours, curl;
    for (int i = 0; i < rounds; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn + i) % 2 == 0;
            const auto r =
                oursNow
                    ? bench::RunMeasured({upload, "send", "--to", "r@example.jp", file}, env)
                    : bench::RunMeasured(CurlSend(relay.url(), standin.caFile(), token, file), {});
            if (r.status != 0) {
                std::fprintf(stderr, "%s exited %d\n", oursNow ? "velkari-upload" : "curl",
                             r.status);
                return 1;
            }
            std::printf("  round %d: %-14s %7.2f s, CPU %.3f s\n", i + 1,
                        oursNow ? "velkari-upload" : "curl", r.seconds, r.cpuSeconds);
            (oursNow ? ours : curl).Add(r);
        }
    }
    const double wallOurs = bench::Median(ours.seconds);
    const double wallCurl = bench::Median(curl.seconds);
    const double cpuOurs = bench::Median(ours.cpuPerSecond);
    const double cpuCurl = bench::Median(curl.cpuPerSecond);
    std::printf("  velkari-upload %.2f s, CPU %.2f ms per second\n", wallOurs, cpuOurs * 1000);
    std::printf("  curl           %.2f s, CPU %.2f ms per second\n", wallCurl, cpuCurl * 1000);
    std::printf("  ratio wall time %.3f (target <= 1.05); CPU per second %.2f (target <= 1.0)\n",
                wallOurs / wallCurl, cpuOurs / cpuCurl);
    return 0;
}
