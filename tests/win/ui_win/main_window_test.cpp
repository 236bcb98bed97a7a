// The FILE window as a real window under Wine: its look, files dropped on it, its keys and
// menus, and the about box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "tests/win/ui_win/file_drop.h"
#include "tests/win/ui_win/ui_win_fixture.h"
#include "tests/win/ui_win/window_shots.h"
#include "ui/win/about_box.h"
#include "ui/win/main_window.h"
#include "ui/win/wide_text.h"

namespace {

using testsupport::TempDir;
using testwin::WindowTest;

// Each test gets its own temporary folder and a main window whose open callback only records each
// accepted list of paths and checks the owner passed with it.
class FileWindow : public WindowTest {
protected:
    FileWindow()
        : window(settings(), [this](HWND owner, const std::vector<std::string>& paths) {
              EXPECT_EQ(owner, window.hwnd());
              opened.push_back(paths);
          }) {}

    // The handle is null if creation failed; each test asserts it before use.
    HWND Show() {
        HWND hwnd = window.Create(nullptr);
        Pump();
        return hwnd;
    }

    // A file of `size` bytes in the test's folder (sparse where the file system allows).
    std::string MakeFile(const std::string& name, uint64_t size) {
        // The UTF-8 name is widened so non-ASCII names reach the file system, and the path is
        // narrowed back to UTF-8 as the window expects.
        const auto path = dir.path() / std::filesystem::path(winui::Widen(name));
        std::ofstream(path, std::ios::binary) << "x";
        // One byte is written and the file is then resized, so even 524,288,000 bytes need no data
        // written.
        std::filesystem::resize_file(path, size);
        return winui::Narrow(path.wstring());
    }

    TempDir dir;
    std::vector<std::vector<std::string>> opened;
    winui::MainWindow window;
};

TEST_F(FileWindow, IsASmallTopMostWindowThatIsItsPictureButton) {
    HWND hwnd = Show();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(TextOf(hwnd), "VelkariUP");
    EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);

    HWND file = GetDlgItem(hwnd, res::IDC_FILE_BUTTON);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(IsWindowVisible(file));
    EXPECT_NE(GetWindowLongW(file, GWL_STYLE) & BS_ICON, 0);
    const auto icon = reinterpret_cast<HICON>(SendMessageW(file, BM_GETIMAGE, IMAGE_ICON, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 110);  // the 1x picture at 96 DPI
    EXPECT_EQ(bitmap.bmHeight, 110);
    // GetIconInfo hands out its own copies of the bitmaps, which the caller deletes.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HWND setting = GetDlgItem(hwnd, res::IDC_SETTING_BUTTON);
    ASSERT_NE(setting, nullptr);
    EXPECT_FALSE(IsWindowVisible(setting));
    // The hidden setting button takes no tab stop, so the file button is first.
    EXPECT_EQ(GetNextDlgTabItem(hwnd, nullptr, FALSE), file);  // the first tab stop
    EXPECT_TRUE(testwin::SaveWindowPng(hwnd, "file-window"));
}

TEST_F(FileWindow, TakesDroppedFilesThroughTheIntakeChecks) {
    HWND hwnd = Show();
    ASSERT_NE(hwnd, nullptr);
    const std::string japanese = MakeFile("\xE5\xA0\xB1\xE5\x91\x8A.pdf", 2000);  // 報告.pdf
    const std::string small = MakeFile("small.bin", 10);
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(MakeFile("f" + std::to_string(i) + ".bin", 100));
    }
    std::vector<std::string> eleven = ten;
    eleven.push_back(small);
    // Two sizes one byte apart mark the limit: below.bin alone is taken, limit.bin alone is
    // refused, and below.bin with the 10-byte file is refused too, so the sizes of all dropped
    // files count together.
    const std::string justBelow = MakeFile("below.bin", 524'287'999);
    const std::string atLimit = MakeFile("limit.bin", 524'288'000);
    const std::string folder = winui::Narrow(dir.path().wstring());

    struct Case {
        const char* what;
        bool account;
        std::vector<std::string> paths;
        unsigned message;  // 0: taken
        std::string text;  // of the message
    };
    // The folder case names only the folder's last component in its message.
    const Case cases[] = {
        {"no account", false, {small}, IDS_ERR_NO_ACCOUNT, LoadAppString(IDS_ERR_NO_ACCOUNT)},
        {"a Japanese name", true, {japanese, small}, 0, ""},
        {"ten files", true, ten, 0, ""},
        {"eleven files", true, eleven, IDS_ERR_TOO_MANY_FILES,
         LoadAppString(IDS_ERR_TOO_MANY_FILES)},
        {"a folder",
         true,
         {small, folder},
         IDS_ERR_NOT_A_FILE,
         FormatAppString(IDS_ERR_NOT_A_FILE, dir.path().filename().string())},
        {"just below the limit", true, {justBelow}, 0, ""},
        {"at the limit",
         true,
         {justBelow, small},
         IDS_ERR_TOO_LARGE,
         LoadAppString(IDS_ERR_TOO_LARGE)},
        {"one file at the limit",
         true,
         {atLimit},
         IDS_ERR_TOO_LARGE,
         LoadAppString(IDS_ERR_TOO_LARGE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        opened.clear();
        // The account is set per case, since the stored account stays in settings from one case to
        // the next.
        if (c.account) {
            StoreAccount();
        } else {
            ASSERT_TRUE(settings().ClearAccount());
        }
        testwin::DropFiles(hwnd, c.paths);
        // A taken drop shows no message and reaches the callback once, with the paths in dropped
        // order.
        if (c.message == 0) {
            EXPECT_TRUE(messages.empty()) << messages.front().text;
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front(), c.paths);
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages.front().type, MB_ICONERROR);
            EXPECT_EQ(messages.front().text, c.text);
        }
        // The window survives every refusal.
        EXPECT_TRUE(IsWindow(hwnd));
    }
}

TEST_F(FileWindow, EnterNeverEndsItAndEscDoes) {
    HWND hwnd = Show();
    ASSERT_NE(hwnd, nullptr);
    // Enter with no button focused asks the dialog for its default command, OK.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    // The dialog manager itself, handed the keys as the message loop hands them.
    SetFocus(hwnd);
    // A hand-built key-down with zero time and point, as the message loop would pass to
    // IsDialogMessageW.
    MSG enter{hwnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    IsDialogMessageW(hwnd, &enter);
    Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(messages.empty());

    // Esc through the dialog manager must end and destroy the window.
    MSG esc{hwnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    IsDialogMessageW(hwnd, &esc);
    Pump();
    EXPECT_FALSE(IsWindow(hwnd));
}

// The about box, as a test sees it open: its texts, then OK pressed.
struct AboutSeen {
    // The id of the template that was opened; AboutSeen fills it from onModal.
    int templateId = 0;
    std::string name;
    std::string version;
    // Whether the main window was disabled while the about box was open.
    bool ownerDisabled = false;
};

TEST_F(FileWindow, OffersTheAboutBoxInItsSystemMenuAndItsContextMenu) {
    HWND hwnd = Show();
    ASSERT_NE(hwnd, nullptr);
    const std::string item = LoadAppString(IDS_ABOUTBOX);

    HMENU system = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(system, nullptr);
    // Zero-based index of the last item; at least 1, so there is an item before it to be the
    // separator.
    const int last = GetMenuItemCount(system) - 1;
    ASSERT_GE(last, 1);
    EXPECT_NE(GetMenuState(system, static_cast<UINT>(last - 1), MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(GetMenuItemID(system, last), winui::MainWindow::kAboutCommand);
    wchar_t text[128] = {};
    GetMenuStringW(system, static_cast<UINT>(last), text, 128, MF_BYPOSITION);
    EXPECT_EQ(winui::Narrow(text), item);

    const winui::UniqueMenu context = window.CreateContextMenu();
    // The popup shown is the first submenu of the loaded menu; it must hold only the about item.
    HMENU popup = GetSubMenu(context.get(), 0);
    ASSERT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), winui::MainWindow::kAboutCommand);
    GetMenuStringW(popup, 0, text, 128, MF_BYPOSITION);
    EXPECT_EQ(winui::Narrow(text), item);

    std::vector<AboutSeen> seen;
    // Records each about box as it opens and closes it with OK; ownerDisabled shows the main
    // window is disabled while the box is modal.
    onModal = [&](HWND dialog, int templateId) {
        seen.push_back({templateId, TextOf(GetDlgItem(dialog, res::IDC_STATIC)),
                        TextOf(GetDlgItem(dialog, winui::AboutBox::kVersionLineId)),
                        !IsWindowEnabled(hwnd)});
        // Only the first opening is saved as a picture, since both show the same box.
        if (seen.size() == 1) {
            EXPECT_TRUE(testwin::SaveWindowPng(dialog, "about-box"));
        }
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    };
    // The system menu's item, then the context menu's (which comes back as a command).
    SendMessageW(hwnd, WM_SYSCOMMAND, winui::MainWindow::kAboutCommand, 0);
    // A WM_COMMAND with the about id is how the context menu's choice arrives.
    SendMessageW(hwnd, WM_COMMAND, winui::MainWindow::kAboutCommand, 0);
    // Two about boxes, one for each menu.
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& s : seen) {
        EXPECT_EQ(s.templateId, res::IDD_ABOUTBOX);
        EXPECT_EQ(s.version, FormatAppString(IDS_VERSION_LINE, VELKARI_VERSION));
        EXPECT_TRUE(s.ownerDisabled);
    }
    EXPECT_TRUE(IsWindow(hwnd));
    // Once both boxes are closed, the main window must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(hwnd));
}

}  // namespace
