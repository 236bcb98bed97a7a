#pragma once

// Called by the shared test main after gtest has parsed its flags. The Qt test support
// defines it to create the QApplication; other test executables get a no-op.
extern "C" void velk_test_app_init(int* argc, char** argv);

// Called after the tests ran, before static destructors: the QApplication must go first.
extern "C" void velk_test_app_exit();
