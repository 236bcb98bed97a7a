#include "app/uploader_app.h"

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "app/startup.h"

CvelkariuploaderApp::CvelkariuploaderApp(plat::SettingsStore settings)
    : m_settings(std::move(settings)) {}

int CvelkariuploaderApp::Run(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    switch (app::ClassifyCommandLine(args)) {
        case app::StartupAction::ClearAccount:
            m_settings.ClearAccount();
            return 0;
        case app::StartupAction::Exit:
            return 0;
        case app::StartupAction::RunMainWindow:
            break;
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("velkariuploader");
    QApplication::setOrganizationName("Quillmark");
    return RunMainWindow();
}

int CvelkariuploaderApp::RunMainWindow() {
    CvelkariuploaderDlg window(m_settings);
    // Declining the first-run account setup ends the program before the window shows.
    if (!window.SetUpAccountIfNeeded()) {
        return 0;
    }
    window.exec();
    return 0;
}
