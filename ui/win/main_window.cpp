/*
 * Runs the program's main dialog window: setup adds an About item to the system menu, sets the
 * window icons, turns on file dropping and sets the picture button's icon. Dropped files are
 * collected as UTF-8 paths and passed to TakeFiles, which runs the intake check and hands accepted
 * files to the OpenTransfer callback. The About command, from the system menu or the right-click
 * menu, opens the modal about box. The button icon is loaded again whenever the window's DPI
 * changes.
 */
#include "ui/win/main_window.h"

#include <shellapi.h>

#include <utility>

#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/upload_files.h"
#include "ui/win/about_box.h"
#include "ui/win/images.h"
#include "ui/win/message_box.h"
#include "ui/win/wide_text.h"

namespace winui {

namespace {

// Sizes come from the system metrics, so the big and small icons each load at their own size; the
// handle is null if loading fails.
UniqueIcon LoadProgramIcon(int metricX, int metricY) {
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(res::IDI_APP), IMAGE_ICON,
                   GetSystemMetrics(metricX), GetSystemMetrics(metricY), 0)));
}

}  // namespace

MainWindow::MainWindow(const plat::SettingsStore& settings, OpenTransfer openTransfer)
    : Dialog(res::IDD_MAIN), m_settings(settings), m_openTransfer(std::move(openTransfer)) {}

// The icons live in members because WM_SETICON does not take ownership, and the window keeps using
// the handles.
bool MainWindow::OnInitDialog() {
    const std::wstring about = Widen(LoadAppString(IDS_ABOUTBOX));
    // The About item is added only when a system menu exists and the caption string is not empty.
    if (HMENU system = GetSystemMenu(hwnd(), FALSE); system != nullptr && !about.empty()) {
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        // kAboutCommand is 0x0010, whose low four bits are zero; WM_SYSCOMMAND needs this, since
        // the system uses those bits.
        AppendMenuW(system, MF_STRING, kAboutCommand, about.c_str());
    }
    m_bigIcon = LoadProgramIcon(SM_CXICON, SM_CYICON);
    m_smallIcon = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON);
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));
    // Without this call, WM_DROPFILES never reaches OnMessage.
    DragAcceptFiles(hwnd(), TRUE);
    SetButtonPicture();
    return true;
}

// The icon is chosen for the window's current DPI, and this runs again on WM_DPICHANGED.
void MainWindow::SetButtonPicture() {
    m_fileIcon = LoadImageIcon(res::IDB_FILE_BUTTON, WindowDpi(hwnd()));
    SendMessageW(Item(res::IDC_FILE_BUTTON), BM_SETIMAGE, IMAGE_ICON,
                 reinterpret_cast<LPARAM>(m_fileIcon.get()));
}

void MainWindow::OnCommand(int id, int code, HWND control) {
    switch (id) {
        case IDOK:
            // Enter belongs to the focused button; with none it does nothing: the window has no
            // OK button to end it.
            return;
        case kAboutCommand:
            ShowAboutBox();
            return;
        default:
            Dialog::OnCommand(id, code, control);
    }
}

bool MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            result = 0;
            return true;
        case WM_SYSCOMMAND:
            // The system sets the low four bits of wParam, so they are masked off before
            // comparing; for example, 0x0013 becomes 0x0010 and opens the box.
            if ((wParam & 0xFFF0) == kAboutCommand) {
                ShowAboutBox();
                result = 0;
                return true;
            }
            return false;
        case WM_CONTEXTMENU: {
            // The coordinates are signed, and the cast keeps negative values for monitors left of
            // or above the primary one; (-1, -1) means the menu came from the keyboard.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (at.x == -1 && at.y == -1) {  // from the keyboard: at the window's corner
                RECT r{};
                GetWindowRect(hwnd(), &r);
                at = {r.left, r.top};
            }
            // TrackPopupMenu returns once the menu closes, and only then is the menu destroyed,
            // when it goes out of scope.
            const UniqueMenu menu = CreateContextMenu();
            // The chosen item comes back as WM_COMMAND.
            TrackPopupMenu(GetSubMenu(menu.get(), 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y,
                           0, hwnd(), nullptr);
            result = 0;
            return true;
        }
        case WM_DPICHANGED: {
            // lParam points to the window rectangle Windows suggests for the new DPI.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            SetButtonPicture();
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

// Built as a bar holding one popup, so GetSubMenu(menu, 0) in WM_CONTEXTMENU gets the popup.
UniqueMenu MainWindow::CreateContextMenu() const {
    UniqueMenu bar(CreateMenu());
    HMENU popup = CreatePopupMenu();
    const std::wstring about = Widen(LoadAppString(IDS_ABOUTBOX));
    AppendMenuW(popup, MF_STRING, kAboutCommand, about.c_str());
    // The bar owns the popup from here on.
    AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"");
    return bar;
}

void MainWindow::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths;
    // Index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // No fixed buffer: each name is asked for its length first.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        const UINT length = DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
        name.resize(length);
        paths.push_back(Narrow(name));
    }
    // DragFinish releases the drop handle, so it must come after every query.
    DragFinish(drop);
    if (!paths.empty()) {
        TakeFiles(paths);
    }
}

// A rejection shows the verdict's text as an error and stops; otherwise the paths go to the
// callback, if one is set.
void MainWindow::TakeFiles(const std::vector<std::string>& paths) {
    if (const auto verdict =
            uilogic::CheckMainWindowIntake(m_settings.IsAccountConfigured(), paths);
        !verdict.accepted()) {
        ShowAppMessageText(hwnd(), MB_ICONERROR, verdict.text);
        return;
    }
    if (m_openTransfer) {
        m_openTransfer(hwnd(), paths);
    }
}

void MainWindow::ShowAboutBox() {
    AboutBox box;
    box.RunModal(hwnd());
}

}  // namespace winui
