// Times WipeAndDeleteFile on a 102,400,000-byte file against ten `dd oflag=dsync bs=1024000`
// passes over a file of the same size, in the same folder and the same run, and prints the ratio.
//
// Usage: bench_wipe [folder]   (default: the system temp folder; use a folder on the disk you
// care about, as tmpfs makes both sides meaningless)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "service/ServiceClient.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kBlock = 1'024'000;
constexpr size_t kBlocks = 100;
constexpr int kPasses = 10;

bool MakeFile(const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::vector<char> block(kBlock, 'v');
    for (size_t i = 0; i < kBlocks; ++i) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.close();
    ::sync();  // start both sides with nothing dirty in the page cache
    return static_cast<bool>(out);
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path wipeFile = folder / ("bench-wipe-" + std::to_string(::getpid()) + ".bin");
    const fs::path ddFile = folder / ("bench-dd-" + std::to_string(::getpid()) + ".bin");

    if (!MakeFile(wipeFile)) {
        std::fprintf(stderr, "cannot write %s\n", wipeFile.c_str());
        return 1;
    }
    auto start = Clock::now();
    const bool wiped = CServiceClient::WipeAndDeleteFile(wipeFile.string()).Removed();
    const double wipeSeconds = Seconds(Clock::now() - start);
    if (!wiped) {
        std::fprintf(stderr, "WipeAndDeleteFile failed\n");
        return 1;
    }

    if (!MakeFile(ddFile)) {
        std::fprintf(stderr, "cannot write %s\n", ddFile.c_str());
        return 1;
    }
    const std::string dd = "dd if=/dev/zero of='" + ddFile.string() +
                           "' bs=" + std::to_string(kBlock) + " count=" + std::to_string(kBlocks) +
                           " oflag=dsync conv=notrunc status=none";
    start = Clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
        if (std::system(dd.c_str()) != 0) {
            std::fprintf(stderr, "dd failed\n");
            fs::remove(ddFile);
            return 1;
        }
    }
    fs::remove(ddFile);
    const double ddSeconds = Seconds(Clock::now() - start);

    const double mb = static_cast<double>(kBlock * kBlocks) / 1e6;
    std::printf("folder                 %s\n", folder.c_str());
    std::printf("file                   %.1f MB, %d passes\n", mb, kPasses);
    std::printf("WipeAndDeleteFile      %.3f s\n", wipeSeconds);
    std::printf("dd oflag=dsync x10     %.3f s\n", ddSeconds);
    std::printf("ratio (wipe / dd)      %.3f  (target <= 1.2)\n", wipeSeconds / ddSeconds);
    return 0;
}
