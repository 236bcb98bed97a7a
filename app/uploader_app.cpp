#include "app/uploader_app.h"

#include <QApplication>
#include <QIcon>
#include <iostream>

#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/startup.h"
#include "platform/service_location.h"
#include "platform/window_system.h"
#include "ui/logic/account_messages.h"
#include "ui/logic/request_run.h"
#include "ui/message_box.h"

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
    // The sign-in sends the password: an address that is not https:// is never used.
    if (const auto refused = plat::RefusedServiceUrlOverride()) {
        const std::string text = uilogic::ServiceUrlRefusedText(*refused);
        std::cerr << text << "\n";
        if (plat::WindowSystemAvailable()) {
            QApplication qapp(argc, argv);
            AppMessageBoxText(MB_ICONERROR, text);
        }
        return uilogic::kExitUsage;
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("velkariuploader");
    QApplication::setOrganizationName("Quillmark");
    app::InstallQtTranslations(qapp);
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
