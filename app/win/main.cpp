// velkariuploader.exe: the desktop program on Windows' own windows.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "platform/settings.h"
#include "ui/win/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // The pictures are decoded by WIC, a COM library, on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const plat::SettingsStore settings;
    // The transfer window is not there yet: files that pass the checks are taken, and nothing
    // more happens.
    winui::MainWindow window(settings, {});
    window.RunModal(nullptr);

    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return 0;
}
