#include "app/uploader_app.h"

#include <QApplication>
#include <QIcon>
#include <iostream>

#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/startup.h"
#include "platform/service_location.h"
#include "platform/window_system.h"
#include "platform/xwayland_choice.h"
#include "ui/logic/account_messages.h"
#include "ui/logic/request_run.h"
#include "ui/message_box.h"

CvelkariuploaderApp::CvelkariuploaderApp(plat::SettingsStore settings)
    : m_settings(std::move(settings)) {}

int CvelkariuploaderApp::Run(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    switch (app::PlanStartup(args).action) {
        case app::StartupAction::ClearAccount:
            if (!m_settings.ClearAccount()) {
                // An uninstaller that believed the account gone would leave the token behind.
                const std::string text = uilogic::AccountNotClearedText(m_settings.file().string());
                std::cerr << text << "\n";
                if (plat::WindowSystemAvailable()) {
                    QApplication qapp(argc, argv);
                    AppMessageBoxText(MB_ICONERROR, text);
                }
                return uilogic::kExitSettings;
            }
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
    plat::PreferXWaylandOnWaylandSession(args);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("velkariuploader");
    QApplication::setOrganizationName("Quillmark");
    app::InstallQtTranslations(qapp);
    // Planned again on what Qt left of the arguments, so that its own ("-platform xcb") are
    // never taken for files.
    return RunMainWindow(app::PlanStartup({argv + (argc > 0 ? 1 : 0), argv + argc}).files);
}

int CvelkariuploaderApp::RunMainWindow(const std::vector<std::string>& files) {
    CvelkariuploaderDlg window(m_settings);
    // Declining the first-run account setup ends the program before the window shows.
    if (!window.SetUpAccountIfNeeded()) {
        return 0;
    }
    if (!files.empty()) {
        // Taken as a drop once the modal run has shown the window.
        QMetaObject::invokeMethod(
            &window, [&window, files] { window.OnDropFiles(files); }, Qt::QueuedConnection);
    }
    window.exec();
    return 0;
}
