#pragma once

#include <cstdint>
#include <span>

// The dialog templates of the program: each window's size, caption, font and controls, with
// positions in dialog units (a quarter of the font's average character width horizontally, an
// eighth of its height vertically). Controls are listed in tab order.
namespace res {

// Template numbers.
enum DialogId : int {
    IDD_ABOUTBOX = 100,
    IDD_MAIN = 102,
    IDD_TRANSFER = 129,
    IDD_UPLOAD_PROGRESS = 130,
    IDD_ACCOUNT = 139,
    IDD_AUTH_PROGRESS = 141,
    IDD_FINISH = 149,
};

// Control ids that are not tied to one dialog's header.
enum ControlId : int {
    IDC_STATIC = -1,  // labels and frames nobody looks up
    IDC_OK = 1,
    IDC_CANCEL = 2,
};

enum class ControlKind : uint8_t {
    PushButton,
    DefPushButton,  // the button Enter presses
    Text,           // static text
    Picture,        // static bitmap (`image` names it)
    Icon,           // static icon (`image` names it, or 0 when set at run time)
    Edit,
    GroupBox,
    ProgressBar,
    CheckBox,  // automatic check box
    ListBox,
};

// Style notes of a control (bit set).
enum ControlStyle : uint32_t {
    CS_NONE = 0,
    CS_HIDDEN = 1u << 0,      // created without being shown
    CS_DISABLED = 1u << 1,    // created disabled
    CS_PASSWORD = 1u << 2,    // edit hides what is typed
    CS_MULTILINE = 1u << 3,   // edit of several lines
    CS_READONLY = 1u << 4,    // edit cannot be changed
    CS_WANTRETURN = 1u << 5,  // Enter inserts a line break in a multi-line edit
    CS_AUTOHSCROLL = 1u << 6,
    CS_VSCROLL = 1u << 7,
    CS_BORDER = 1u << 8,
    CS_SUNKEN = 1u << 9,
    CS_NOTIFY = 1u << 10,    // static reports clicks
    CS_NOPREFIX = 1u << 11,  // "&" is shown as it is
    CS_SORTED = 1u << 12,    // list box keeps its lines sorted
    CS_NOINTEGRALHEIGHT = 1u << 13,
    CS_ACCEPTFILES = 1u << 14,  // files may be dropped on it
    CS_ICONBUTTON = 1u << 15,   // button shows an image instead of its text
    CS_NOTABSTOP = 1u << 16,
};

// Window style notes of a dialog (bit set).
enum DialogStyle : uint32_t {
    DS_NONE = 0,
    DS_CAPTION = 1u << 0,
    DS_SYSMENU = 1u << 1,      // system menu and close box
    DS_DIALOGFRAME = 1u << 2,  // the fixed frame of a dialog
    DS_TOPMOST = 1u << 3,
    DS_APPWINDOW = 1u << 4,  // has a task bar entry
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8, "" for none
    int x, y, cx, cy;  // dialog units
    uint32_t style;    // ControlStyle bits
    int image;         // image resource of a picture or icon, 0 for none
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    const char* fontFace;
    int pointSize;
    int cx, cy;      // dialog units
    uint32_t style;  // DialogStyle bits
    std::span<const ControlTemplate> controls;
};

// The template with this number, or nullptr.
const DialogTemplate* FindDialogTemplate(int id);

// Every template, in number order.
std::span<const DialogTemplate> AllDialogTemplates();

}  // namespace res
