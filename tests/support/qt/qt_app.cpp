// Gives GUI test executables one QApplication for the whole run.
#include <QApplication>
#include <memory>

#include "tests/support/app_hook.h"

extern "C" void velk_test_app_init(int* argc, char** argv) {
    static std::unique_ptr<QApplication> app = std::make_unique<QApplication>(*argc, argv);
}
