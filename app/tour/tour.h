#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <string>

namespace tour {

struct TourOptions {
    QString outDir;  // pictures, sample files and the saved history go here
    std::string mail = "demo@velkari.example";
    std::string password = "velkari-demo";
    std::filesystem::path settingsFile;              // empty: the user's settings file
    std::chrono::milliseconds stepDeadline{30'000};  // for each window to show
};

struct TourResult {
    bool ok = false;
    QString failure;       // why it failed, "" when it passed
    QStringList steps;     // the steps that ran, in order
    QStringList pictures;  // PNG files written, in order
    QString historyFile;   // the upload history as saved from the finish dialog
};

// Runs the program's windows through one whole first use, the way a user would: first-run
// account setup against the service, the about box, three sample files dropped on the main
// window, a transfer to two recipients plus my folder, the upload, the finish dialog with the
// history saved, and the main window closed. Needs a QApplication, a settings folder without
// an account, and the service location in the environment. Message boxes are answered OK.
TourResult RunTour(const TourOptions& options);

}  // namespace tour
