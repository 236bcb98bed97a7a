// gtest main shared by every test executable.
//
// gtest_discover_tests runs the binaries at build time without ctest's environment, so the
// offscreen platform and a private runtime folder are forced here rather than in CMake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/app_hook.h"

extern "C" __attribute__((weak)) void velk_test_app_init(int* argc, char** argv) {
    (void)argc;
    (void)argv;
}

extern "C" __attribute__((weak)) void velk_test_app_exit() {}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtimeDir;
    if (!getenv("XDG_RUNTIME_DIR")) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velk-rt-XXXXXX").string();
        if (mkdtemp(tmpl.data())) {
            runtimeDir = tmpl;
            setenv("XDG_RUNTIME_DIR", tmpl.c_str(), 1);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    velk_test_app_init(&argc, argv);
    const int result = RUN_ALL_TESTS();
    velk_test_app_exit();
    if (!runtimeDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(runtimeDir, ec);
    }
    return result;
}
