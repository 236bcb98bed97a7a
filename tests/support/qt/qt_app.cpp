// Gives GUI test executables one QApplication for the whole run.
#include <QApplication>
#include <memory>

#include "tests/support/app_hook.h"

namespace {
std::unique_ptr<QApplication> g_app;
}

extern "C" void velk_test_app_init(int* argc, char** argv) {
    g_app = std::make_unique<QApplication>(*argc, argv);
}

extern "C" void velk_test_app_exit() {
    g_app.reset();
}
