#pragma once

#include <string>
#include <vector>

#include "platform/settings.h"

// The program: reads the command line and either clears the stored account, ends at once, or
// runs the main window modally and ends when it closes. A VELKARI_SERVICE_URL that is not
// https:// is refused before the main window: the message goes to standard error and, when a
// display is there, into a message box; the exit status is then 2.
class CvelkariuploaderApp {
public:
    explicit CvelkariuploaderApp(plat::SettingsStore settings);

    // Returns the process exit status.
    int Run(int argc, char** argv);

    // Runs the main window, with its first-run account setup, in the running QApplication;
    // returns the exit status (0, also when the user declines the setup). `files` (given on
    // the command line) are taken as if dropped on the window once it shows.
    int RunMainWindow(const std::vector<std::string>& files = {});

private:
    plat::SettingsStore m_settings;
};
