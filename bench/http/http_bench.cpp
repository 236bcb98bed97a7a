// Uploads a 200 MB file through CHttpClientT in 10,240-byte steps and with `curl -F` to the
// same local HTTPS server (the tests' minimal TLS server, in this process), in five alternating
// rounds, and prints the median throughput and client CPU per MB of both and their ratios; then
// the peak RSS of a 10 MB and a 400 MB upload, each measured in a child process of its own.
// bench/run-e2e measures the layer against nginx through the one-upload mode.
//
//   bench_http [work folder]
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "http/client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kMiB = 1024 * 1024;

// Repeats one 1 MiB block and shortens the last write, so the file is exactly size bytes: 2.5 MiB
// is written as 1, 1 and 0.5 MiB.
void WriteFile(const std::filesystem::path& path, uint64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block = testsupport::makeBytes(kMiB, 11);
    for (uint64_t done = 0; done < size; done += block.size()) {
        out.write(block.data(),
                  static_cast<std::streamsize>(std::min<uint64_t>(block.size(), size - done)));
    }
}

// One upload through the layer; returns the status.
uint32_t UploadWithClient(const std::string& url, const std::string& file) {
    // Builds a multipart POST with the field ma and the file as upfiles[], then calls
    // ProceedContext in 10240-byte steps, querying the post statistics before each step, until it
    // returns a response.
    Tavon::CHttpClientT client;
    client.SetSessionParams("127.0.0.1 uploader Core.1.02");
    client.SetUseUtf8(true);
    client.AddParam("ma", "bench@example.jp");
    client.AddParam("upfiles[]", file.c_str(), Tavon::ParamFile);
    client.BeginUploadContext(url.c_str(), 0x84400F00);
    Tavon::CHttpPostStatT stat;
    std::unique_ptr<Tavon::CHttpResponseT> response;
    while (!response) {
        client.QueryPostStat(stat);
        response = client.ProceedContext(10240);
    }
    uint8_t buffer[10240];
    // The response body is read to its end before the status is returned.
    while (response->ReadContent(buffer) > 0) {
    }
    return response->GetStatus();
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// RUSAGE_THREAD counts only the calling thread, so CPU used by other threads of this process is
// left out of the client figure.
double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return CpuSeconds(u);
}

// Runs a program and waits for it; its CPU time goes to *cpu when given.
int Run(const std::vector<std::string>& args, double* cpu = nullptr) {
    pid_t pid = -1;
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // Returns -1 when the spawn fails and also, below, when the child ended by a signal.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (cpu) {
        *cpu = CpuSeconds(usage);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Child mode: one upload, then the peak RSS in KiB on stdout.
int UploadOnce(const std::string& url, const std::string& ca, const std::string& file) {
    // The child sets the CA path itself from its arguments; ru_maxrss then covers the whole upload
    // in this fresh process, and the exit status is 0 only for HTTP 200.
    setenv("VELKARI_CA_FILE", ca.c_str(), 1);
    const uint32_t status = UploadWithClient(url, file);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return status == 200 ? 0 : 1;
}

long PeakRssOfUpload(const std::string& self, const std::string& url, const std::string& ca,
                     const std::string& file) {
    // A separate process keeps memory from the throughput rounds out of the measurement, since a
    // process's peak RSS never drops. The shell redirects the child's stdout to rss.txt, and the
    // single quotes keep each path one word. The result is -1 when the child fails or the file
    // holds no number.
    const std::filesystem::path out = std::filesystem::path(file).parent_path() / "rss.txt";
    const std::string command = "'" + self + "' --upload-once '" + url + "' '" + ca + "' '" + file +
                                "' > '" + out.string() + "'";
    if (Run({"/bin/sh", "-c", command}) != 0) {
        return -1;
    }
    std::ifstream in(out);
    long kib = -1;
    in >> kib;
    return kib;
}

using bench::Median;

constexpr int kRounds = 5;
constexpr uint64_t kMegabytes = 200;

}  // namespace

int main(int argc, char** argv) {
    // Child mode, started by PeakRssOfUpload.
    if (argc == 5 && std::string(argv[1]) == "--upload-once") {
        return UploadOnce(argv[2], argv[3], argv[4]);
    }
    testsupport::TempDir temp;
    const std::filesystem::path work = argc > 1 ? std::filesystem::path(argv[1]) : temp.path();
    // /proc/self/exe gives this binary's absolute path for the child command.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    testsupport::TlsServer::Options serverOptions;
    serverOptions.keepBodies = false;
    testsupport::TlsServer server(work, serverOptions);
    const std::string url = server.url("/api/post/");
    const std::string caFile = server.caFile().string();
    // Set for this process so CHttpClientT finds the CA in the rounds; curl receives it through
    // --cacert.
    setenv("VELKARI_CA_FILE", caFile.c_str(), 1);

    const auto big = work / "upload-bench.bin";
    WriteFile(big, kMegabytes * kMiB);
    const double megabytes = static_cast<double>(kMegabytes);

    std::vector<double> ours, theirs, ourCpu, theirCpu;
    // Each round runs the layer first, then curl. Throughput is 200 MB divided by wall time (4 s
    // gives 50 MB/s); CPU per MB is CPU seconds × 1000 / 200 (0.3 s gives 1.5 ms/MB).
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        const double cpuBefore = ThreadCpuSeconds();
        if (UploadWithClient(url, big.string()) != 200) {
            std::fprintf(stderr, "CHttpClientT upload failed\n");
            return 1;
        }
        ours.push_back(megabytes / Seconds(start));
        ourCpu.push_back((ThreadCpuSeconds() - cpuBefore) * 1000 / megabytes);

        start = Clock::now();
        double curlCpu = 0;
        // curl's CPU time comes from wait4 on that child alone, matching the thread-only figure
        // for the layer.
        const int rc = Run({"curl", "-sS", "-o", "/dev/null", "--cacert", caFile, "-F",
                            "ma=bench@example.jp", "-F", "upfiles[]=@" + big.string(), url},
                           &curlCpu);
        if (rc != 0) {
            std::fprintf(stderr, "curl upload failed (%d)\n", rc);
            return 1;
        }
        theirs.push_back(megabytes / Seconds(start));
        theirCpu.push_back(curlCpu * 1000 / megabytes);
        std::printf(
            "round %d: CHttpClientT %.1f MB/s (client CPU %.2f ms/MB), curl -F %.1f MB/s (CPU "
            "%.2f ms/MB)\n",
            round + 1, ours.back(), ourCpu.back(), theirs.back(), theirCpu.back());
    }
    // With five rounds each median is the third of the sorted values; the ratios divide the
    // medians.
    const double rate = Median(ours), curlRate = Median(theirs);
    const double cpu = Median(ourCpu), curlCpuPerMb = Median(theirCpu);
    std::printf(
        "median of %d: CHttpClientT %.1f MB/s, curl -F %.1f MB/s, ratio %.2f (target >= 1.0); "
        "client CPU %.2f ms/MB, curl -F %.2f ms/MB, ratio %.2f (target <= 1.0)\n",
        kRounds, rate, curlRate, rate / curlRate, cpu, curlCpuPerMb, cpu / curlCpuPerMb);
    // The 200 MB file is removed before the two RSS test files are written.
    std::filesystem::remove(big);

    const auto small = work / "upload-10m.bin";
    const auto large = work / "upload-400m.bin";
    WriteFile(small, 10 * kMiB);
    WriteFile(large, 400 * kMiB);
    const long rssSmall = PeakRssOfUpload(self, url, caFile, small.string());
    // The difference between the 400 MB and 10 MB peaks shows how memory grows with file size.
    const long rssLarge = PeakRssOfUpload(self, url, caFile, large.string());
    std::filesystem::remove(small);
    std::filesystem::remove(large);
    if (rssSmall < 0 || rssLarge < 0) {
        std::fprintf(stderr, "peak RSS measurement failed\n");
        return 1;
    }
    std::printf(
        "peak RSS: 10 MB upload %ld KiB, 400 MB upload %ld KiB, difference %ld KiB "
        "(target <= 2048)\n",
        rssSmall, rssLarge, rssLarge - rssSmall);
    return 0;
}
