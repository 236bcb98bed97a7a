// End-to-end figures in one run: velkari-upload against curl -F on the same stand-in service,
// peak RSS of a small and a large send, then the GUI timings (progress ticks, start-up).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/e2e/spawn_measure.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kFixedPauses = 3.0;  // two 1.5 s pauses once every value byte of an upload is out
constexpr const char* kMail = "bench@velkari.example";
constexpr const char* kPassword = "bench-password";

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

std::string StoredToken(const testsupport::TempDir& dir) {
    std::ifstream in(dir / "config/Quillmark/velkariuploader/velkariuploader.ini");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("axstok=", 0) == 0) {
            return line.substr(7);
        }
    }
    return {};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const size_t bigMb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const int rounds = 3;
    testsupport::Standin::Options options;
    options.accounts = {{kMail, kPassword}};
    options.capacity = 64ull << 30;
    testsupport::Standin standin(options);
    testsupport::TempDir work;
    const std::map<std::string, std::string> env = {
        {"XDG_CONFIG_HOME", (work / "config").string()},
        {"VELKARI_SERVICE_URL", standin.url()},
        {"VELKARI_CA_FILE", standin.caFile()},
    };
    const std::string upload = VELKARI_UPLOAD_PATH;
    const auto pwFile = work.writeFile("pw", std::string(kPassword) + "\n").string();
    if (bench::RunMeasured({upload, "login", kMail, "--password-stdin"}, env, pwFile).status != 0) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    const std::string token = StoredToken(work);

    std::printf("upload throughput, %zu MB file, %d rounds each (median)\n", bigMb, rounds);
    const std::string big = MakeFile(work, "big.bin", bigMb);
    std::vector<double> cliTimes, curlTimes;
    for (int i = 0; i < rounds; ++i) {
        auto cli = bench::RunMeasured({upload, "send", "--to", "r <r@example.jp>", big}, env);
        auto curl = bench::RunMeasured({"curl",
                                        "-sS",
                                        "--fail",
                                        "--cacert",
                                        standin.caFile(),
                                        "-o",
                                        "/dev/null",
                                        "-F",
                                        std::string("ma=") + kMail,
                                        "-F",
                                        "axstoken=" + token,
                                        "-F",
                                        "subject=",
                                        "-F",
                                        "message=",
                                        "-F",
                                        "receiver[]=r",
                                        "-F",
                                        "address[]=r@example.jp",
                                        "-F",
                                        "upfiles[]=@" + big,
                                        standin.url() + "/api/post/"},
                                       {});
        if (cli.status != 0 || curl.status != 0) {
            std::fprintf(stderr, "round %d failed: velkari-upload %d, curl %d\n", i, cli.status,
                         curl.status);
            return 1;
        }
        std::printf("  round %d: velkari-upload %.2f s, curl -F %.2f s\n", i + 1, cli.seconds,
                    curl.seconds);
        cliTimes.push_back(cli.seconds);
        curlTimes.push_back(curl.seconds);
    }
    const double cliNet = Median(cliTimes) - kFixedPauses;
    const double mb = static_cast<double>(bigMb);
    std::printf("  fixed pauses of the upload: %.1f s (reported apart)\n", kFixedPauses);
    std::printf("  velkari-upload: %.1f MB/s without the pauses (%.1f MB/s with them)\n",
                mb / cliNet, mb / Median(cliTimes));
    std::printf("  curl -F:        %.1f MB/s\n", mb / Median(curlTimes));
    std::printf("  ratio velkari-upload / curl: %.2f (target >= 0.9)\n",
                (mb / cliNet) / (mb / Median(curlTimes)));

    std::printf("peak RSS of velkari-upload send\n");
    long rss[2] = {0, 0};
    const size_t sizes[2] = {10, 400};
    for (int i = 0; i < 2; ++i) {
        const std::string file = MakeFile(work, "rss" + std::to_string(i) + ".bin", sizes[i]);
        auto r = bench::RunMeasured({upload, "send", "--to", "r@example.jp", file}, env);
        if (r.status != 0) {
            std::fprintf(stderr, "send of %zu MB failed: %d\n", sizes[i], r.status);
            return 1;
        }
        rss[i] = r.maxRssKiB;
        std::printf("  %3zu MB: %.1f MB\n", sizes[i], static_cast<double>(rss[i]) / 1024.0);
        std::filesystem::remove(file);
    }
    std::printf("  difference: %.2f MB (target <= 2 MB)\n",
                static_cast<double>(rss[1] - rss[0]) / 1024.0);
    std::fflush(stdout);

#ifdef VELKARI_GUI_BENCH_PATH
    standin.exportEnv();
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("VELKARI_BENCH_MAIL", kMail, 1);
    const std::string gui = std::string(VELKARI_GUI_BENCH_PATH) + " " + big;
    if (std::system(gui.c_str()) != 0) {
        return 1;
    }
#endif
    return 0;
}
