// Every dialog template of res/ made into a real Win32 dialog: each control where the template
// puts it, of its kind, with its id, text and state, in tab order, in the dialogs' font.
#include <gtest/gtest.h>

#include <string>

#include "res/dialog_templates.h"
#include "tests/win/ui_win/ui_win_fixture.h"
#include "tests/win/ui_win/window_shots.h"
#include "ui/win/dialog.h"
#include "ui/win/dialog_template.h"
#include "ui/win/wide_text.h"

namespace {

using testwin::WindowTest;

// Names longer than 63 characters would be cut off; the control class names compared here are
// shorter.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// As the dialog manager places a control: its corner and its size are each converted.
RECT DialogUnits(HWND dialog, int x, int y, int cx, int cy) {
    // Corner and size are mapped separately, as the dialog manager does, because mapping the right
    // edge directly can round differently: x=7 and cx=50 are converted each on its own, not as the
    // edge 57.
    RECT corner{x, y, 0, 0};
    RECT size{0, 0, cx, cy};
    MapDialogRect(dialog, &corner);
    MapDialogRect(dialog, &size);
    return {corner.left, corner.top, corner.left + size.right, corner.top + size.bottom};
}

// GetWindowRect gives screen coordinates; its two corners are mapped into the dialog's client
// coordinates.
RECT ClientRectOf(HWND control, HWND dialog) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void ExpectRect(const RECT& actual, const RECT& expected, const std::string& what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// Parameterized by template id; the values come from the instantiation below.
class DialogTemplates : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(DialogTemplates, BecomeTheirDialogControlForControl) {
    // Dereferenced without a check, so every id in the value list must be a known template, which
    // the list test below ties to AllDialogTemplates.
    const res::DialogTemplate& t = *res::FindDialogTemplate(GetParam());
    winui::Dialog dialog(t.id);
    HWND hwnd = dialog.Create(nullptr);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    EXPECT_EQ(TextOf(hwnd), t.caption);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    // The template's DS_TOPMOST flag must appear exactly as WS_EX_TOPMOST.
    EXPECT_EQ((GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0,
              (t.style & res::DS_TOPMOST) != 0);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The client area must be the template's cx by cy in dialog units, mapped from the corner 0,0.
    ExpectRect(client, DialogUnits(hwnd, 0, 0, t.cx, t.cy), "client area");

    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, winui::kDialogFontFace);

    // The children in creation order, which is the tab order.
    HWND child = GetWindow(hwnd, GW_CHILD);
    for (const auto& c : t.controls) {
        const std::string what = std::to_string(t.id) + "/" + std::to_string(c.id) + " " + c.text;
        ASSERT_NE(child, nullptr) << what;
        EXPECT_EQ(GetDlgCtrlID(child), c.id) << what;
        // IDC_STATIC can repeat within one dialog, so GetDlgItem might find a different static;
        // only unique ids are looked up.
        if (c.id != res::IDC_STATIC) {
            EXPECT_EQ(GetDlgItem(hwnd, c.id), child) << what;
        }
        EXPECT_EQ(_wcsicmp(ClassOf(child).c_str(), winui::ControlClass(c.kind)), 0) << what;
        ExpectRect(ClientRectOf(child, hwnd), DialogUnits(hwnd, c.x, c.y, c.cx, c.cy), what);
        EXPECT_EQ(IsWindowVisible(child) != FALSE, (c.style & res::CS_HIDDEN) == 0) << what;
        EXPECT_EQ(IsWindowEnabled(child) != FALSE, (c.style & res::CS_DISABLED) == 0) << what;
        // Icons and pictures carry an image instead of text, and a password field's text is not
        // compared.
        if (c.kind != res::ControlKind::Icon && c.kind != res::ControlKind::Picture &&
            !((c.style & res::CS_PASSWORD) != 0)) {
            EXPECT_EQ(TextOf(child), c.text) << what;
        }
        // A template icon with no image id is allowed to stay empty.
        if (c.kind == res::ControlKind::Icon && c.image != 0) {
            EXPECT_NE(SendMessageW(child, STM_GETICON, 0, 0), 0) << what << ": no icon";
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // Every template control was matched; any child still left is an extra window.
    EXPECT_EQ(child, nullptr) << "more children than the template has";
    EXPECT_TRUE(testwin::SaveWindowPng(hwnd, "template-" + std::to_string(t.id)));
}

// Instances are named Template100 and so on from each id; the list must equal the one checked
// below.
INSTANTIATE_TEST_SUITE_P(Every, DialogTemplates,
                         ::testing::Values(100, 102, 129, 130, 139, 141, 149),
                         [](const auto& info) { return "Template" + std::to_string(info.param); });

TEST(DialogTemplateList, NamesEveryTemplateTheTestsCover) {
    std::vector<int> ids;
    for (const auto& t : res::AllDialogTemplates()) {
        ids.push_back(t.id);
    }
    // A template added to res/ fails here until it is also added to the values above.
    EXPECT_EQ(ids, (std::vector<int>{100, 102, 129, 130, 139, 141, 149}));
}

}  // namespace
