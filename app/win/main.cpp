// velkariuploader.exe: the desktop program on Windows' own windows.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "platform/settings.h"
#include "ui/logic/first_run.h"
#include "ui/win/account_window.h"
#include "ui/win/main_window.h"
#include "ui/win/message_box.h"

namespace {

// The program once the system is ready: the first-run walk, then the FILE window until it closes.
int RunProgram() {
    const plat::SettingsStore settings;
    const bool goOn = uilogic::WalkIntoAccountSetup(
        settings, [](int type, unsigned id) { return winui::ShowAppMessage(nullptr, type, id); },
        [&settings] {
            winui::AccountWindow account(settings);
            return static_cast<int>(account.RunModal(nullptr));
        });
    if (!goOn) {
        return 0;
    }
    // The transfer window is not there yet: files that pass the checks are taken, and nothing
    // more happens.
    winui::MainWindow window(settings, {});
    window.RunModal(nullptr);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // The pictures are decoded by WIC, a COM library, on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status = RunProgram();
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return status;
}
