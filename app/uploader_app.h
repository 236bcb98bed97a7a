#pragma once

#include "app/shell/settings.h"

// The program: reads the command line and either clears the stored account, ends at once, or
// runs the main window modally and ends when it closes.
class CvelkariuploaderApp {
public:
    explicit CvelkariuploaderApp(shell::SettingsStore settings);

    // Returns the process exit status.
    int Run(int argc, char** argv);

private:
    shell::SettingsStore m_settings;
};
