/*
 * Holds every dialog layout as constant tables: one control array per dialog, gathered into a
 * template table that FindDialogTemplate searches by number and AllDialogTemplates returns whole.
 * Each template reaches its controls through a span, which stays valid because the arrays have
 * static storage. Rows keep tab order, and ids such as IDC_OK, IDC_SUBJECT and IDC_MESSAGE recur
 * across dialogs, so an id is unique only within one template.
 */
#include "res/dialog_templates.h"

#include <algorithm>

#include "res/resource_ids.h"

namespace res {

namespace {

using K = ControlKind;

// The dialogs were drawn for the proportional Japanese Windows dialog font. IPAPGothic, the
// proportional face of fonts-ipafont-gothic, has close metrics: with it the Japanese labels fit
// their rectangles (with the fixed-pitch IPAGothic the narrow Latin letters make the dialog units
// small and labels such as "メールアドレス" would be cut).
constexpr const char* kDialogFont = "IPAPGothic";

// Style of every editable single-line field; the read-only fields of the finish dialog build
// theirs from kReadOnlyEdit instead.
constexpr uint32_t kEditStyle = CS_BORDER | CS_AUTOHSCROLL;
// Lists sort their lines and keep the exact height given, such as 48 units, rather than one
// rounded to whole lines.
constexpr uint32_t kListStyle = CS_BORDER | CS_SORTED | CS_VSCROLL | CS_NOINTEGRALHEIGHT;
// Shared by all seven dialogs; only IDD_MAIN adds DS_TOPMOST and DS_APPWINDOW to it.
constexpr uint32_t kDialogStyle = DS_CAPTION | DS_SYSMENU | DS_DIALOGFRAME;

constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC, K::Icon, "", 11, 17, 20, 20, CS_NONE, IDI_APP},
    {IDC_STATIC, K::Text, "Velkariアップローダー", 40, 10, 119, 8, CS_NOPREFIX, 0},
    {IDC_STATIC, K::Text, "Copyright (C) Quillmark", 40, 25, 119, 8, CS_NONE, 0},
    {IDC_OK, K::DefPushButton, "OK", 178, 7, 50, 16, CS_NONE, 0},
};

// Both buttons sit at the origin; the setting button starts hidden, so only the 66 x 72 file
// button shows in the 67 x 72 window.
constexpr ControlTemplate kMainControls[] = {
    {IDC_FILE_BUTTON, K::PushButton, "FILE", 0, 0, 66, 72, CS_ICONBUTTON, IDB_FILE_BUTTON},
    {IDC_SETTING_BUTTON, K::PushButton, "Setting", 0, 0, 15, 14, CS_ICONBUTTON | CS_HIDDEN, 0},
};

// Icon rows with image 0 get their picture at run time. Recipient rows 2 and 3 use offsets from
// the row 1 ids, and row 4 uses its own ids. The Upload button is 48 units tall, spanning y 42 to
// 90 beside all four rows, and the password field starts disabled.
constexpr ControlTemplate kTransferControls[] = {
    {IDC_EXPLANATION, K::Text, "", 6, 6, 264, 8, CS_NOTIFY, 0},
    {IDC_LABEL_RECIPIENTS, K::Icon, "", 6, 24, 20, 20, CS_NONE, 0},
    {IDC_STATIC, K::Text, "名前1", 6, 43, 21, 8, CS_NONE, 0},
    {IDC_RECIPIENT_NAME1, K::Edit, "", 30, 42, 66, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "メールアドレス1", 103, 43, 48, 8, CS_NONE, 0},
    {IDC_RECIPIENT_ADDR1, K::Edit, "", 156, 42, 96, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "名前2", 6, 55, 21, 8, CS_NONE, 0},
    {IDC_RECIPIENT_NAME1 + 1, K::Edit, "", 30, 53, 66, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "メールアドレス2", 103, 54, 48, 8, CS_NONE, 0},
    {IDC_RECIPIENT_ADDR1 + 1, K::Edit, "", 156, 53, 96, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "名前3", 6, 66, 21, 8, CS_NONE, 0},
    {IDC_RECIPIENT_NAME1 + 2, K::Edit, "", 30, 64, 66, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "メールアドレス3", 103, 66, 48, 8, CS_NONE, 0},
    {IDC_RECIPIENT_ADDR1 + 2, K::Edit, "", 156, 64, 96, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "名前4", 6, 77, 21, 8, CS_NONE, 0},
    {IDC_RECIPIENT_NAME4, K::Edit, "", 30, 75, 66, 12, kEditStyle, 0},
    {IDC_STATIC, K::Text, "メールアドレス4", 103, 77, 48, 8, CS_NONE, 0},
    {IDC_RECIPIENT_ADDR4, K::Edit, "", 156, 75, 96, 12, kEditStyle, 0},
    {IDC_OK, K::DefPushButton, "Upload", 258, 42, 50, 48, CS_ICONBUTTON, IDB_UPLOAD},
    {IDC_STORE_IN_MYFOLDER, K::CheckBox, "", 12, 96, 222, 10, CS_NONE, 0},
    {IDC_DELETE_AFTER, K::CheckBox, "", 12, 108, 222, 10, CS_HIDDEN, 0},
    {IDC_LABEL_SUBJECT, K::Icon, "", 6, 126, 21, 20, CS_NONE, 0},
    {IDC_SUBJECT, K::Edit, "", 12, 144, 294, 14, kEditStyle, 0},
    {IDC_LABEL_MESSAGE, K::Icon, "", 6, 162, 21, 20, CS_NONE, 0},
    {IDC_MESSAGE, K::Edit, "", 12, 180, 294, 90,
     CS_BORDER | CS_MULTILINE | CS_WANTRETURN | CS_VSCROLL, 0},
    {IDC_LABEL_PASSWORD, K::Icon, "", 6, 276, 20, 20, CS_NONE, 0},
    {IDC_DOWNLOAD_PW_CHECK, K::CheckBox, "パスワードを設定する", 12, 294, 82, 10, CS_NONE, 0},
    {IDC_DOWNLOAD_PW, K::Edit, "", 102, 294, 102, 14, kEditStyle | CS_PASSWORD | CS_DISABLED, 0},
    {IDC_LABEL_FILES, K::Icon, "", 6, 312, 20, 20, CS_NONE, 0},
    {IDC_SIZE_LIMIT, K::Text, "", 84, 318, 162, 8, CS_NONE, 0},
    {IDC_FILE_LIST, K::ListBox, "", 12, 330, 294, 48, kListStyle | CS_ACCEPTFILES, 0},
    {IDC_TOTAL_SIZE, K::Text, "", 12, 380, 291, 8, CS_NONE, 0},
};

// Cancel at x 132, 50 wide, ends at 182, inside the 186-unit dialog width.
constexpr ControlTemplate kUploadProgressControls[] = {
    {IDC_PROGRESS_TEXT, K::Text, "現在ファイルをアップロード中です...", 6, 6, 174, 8, CS_NONE, 0},
    {IDC_UPLOAD_PROGRESS, K::ProgressBar, "", 6, 24, 174, 14, CS_NONE, 0},
    {IDC_PROGRESS_FIGURES, K::Text, "", 6, 42, 174, 8, CS_NONE, 0},
    {IDC_CANCEL, K::PushButton, "キャンセル", 132, 54, 50, 14, CS_NONE, 0},
};

// The banner is listed third but drawn at the top, and CS_NOTABSTOP keeps it out of the tab cycle;
// the group box, listed last, frames the fields from y 30 to 150.
constexpr ControlTemplate kAccountControls[] = {
    {IDC_OK, K::DefPushButton, "OK", 108, 126, 50, 14, CS_NONE, 0},
    {IDC_CANCEL, K::PushButton, "キャンセル", 162, 126, 50, 14, CS_NONE, 0},
    {IDC_BANNER, K::Picture, "", 0, 0, 192, 22, CS_SUNKEN | CS_NOTABSTOP, IDB_BANNER},
    {IDC_MAIL_ADDR, K::Edit, "", 24, 60, 180, 14, kEditStyle, 0},
    {IDC_PASSWORD, K::Edit, "", 24, 96, 180, 14, kEditStyle | CS_PASSWORD, 0},
    {IDC_STATIC, K::Text, "メールアドレス", 24, 48, 44, 8, CS_NONE, 0},
    {IDC_STATIC, K::Text, "パスワード", 24, 84, 32, 8, CS_NONE, 0},
    {IDC_OPEN_ACCOUNT, K::PushButton, "Velkariアカウント開設", 6, 192, 222, 14, CS_NONE, 0},
    {IDC_NOTICE1, K::Text, "foo", 6, 162, 222, 8, CS_NONE, 0},
    {IDC_NOTICE2, K::Text, "bar", 6, 174, 222, 8, CS_NONE, 0},
    {IDC_STATIC, K::GroupBox, "Velkariアカウントの情報", 6, 30, 216, 120, CS_NONE, 0},
};

// Text is filled at run time; the bar is only 6 units tall in a 36-unit dialog, with no Cancel
// button.
constexpr ControlTemplate kAuthProgressControls[] = {
    {IDC_PROGRESS_TEXT, K::Text, "", 6, 6, 174, 8, CS_NONE, 0},
    {IDC_AUTH_PROGRESS, K::ProgressBar, "", 6, 24, 174, 6, CS_NONE, 0},
};

// Bordered and unchangeable; only the subject row adds sideways scrolling.
constexpr uint32_t kReadOnlyEdit = CS_BORDER | CS_READONLY;

// The summary reuses IDC_SUBJECT and IDC_MESSAGE from the transfer form; its button labels lack
// CS_NOPREFIX, so each "&" marks a shortcut letter rather than showing.
constexpr ControlTemplate kFinishControls[] = {
    {IDC_FINISH_HEADLINE, K::Text, "", 12, 6, 246, 8, CS_NONE, 0},
    {IDC_FINISH_LABEL_RECIPIENTS, K::Icon, "", 6, 24, 20, 20, CS_NONE, 0},
    {IDC_FINISH_RECIPIENTS, K::ListBox, "", 12, 42, 246, 42, kListStyle, 0},
    {IDC_FINISH_LABEL_DATES, K::Icon, "", 6, 90, 20, 20, CS_NONE, 0},
    {IDC_FINISH_DATES, K::Edit, "", 12, 108, 246, 26, kReadOnlyEdit | CS_MULTILINE, 0},
    {IDC_FINISH_LABEL_SUBJECT, K::Icon, "", 6, 144, 20, 20, CS_NONE, 0},
    {IDC_SUBJECT, K::Edit, "", 12, 162, 246, 14, kReadOnlyEdit | CS_AUTOHSCROLL, 0},
    {IDC_FINISH_LABEL_MESSAGE, K::Icon, "", 6, 186, 20, 20, CS_NONE, 0},
    {IDC_MESSAGE, K::Edit, "", 12, 204, 246, 54, kReadOnlyEdit | CS_MULTILINE | CS_VSCROLL, 0},
    {IDC_FINISH_LABEL_FILES, K::Icon, "", 6, 264, 20, 20, CS_NONE, 0},
    {IDC_FINISH_FILES, K::ListBox, "", 12, 282, 246, 48, kListStyle, 0},
    {IDC_MYFOLDER_PAGE, K::PushButton, "マイフォルダ内容確認(&M)", 12, 336, 92, 14, CS_NONE, 0},
    {IDC_SAVE_HISTORY, K::PushButton, "送信履歴を保管(&S)", 108, 336, 72, 14, CS_NONE, 0},
    {IDC_OK, K::DefPushButton, "閉じる(&C)", 186, 336, 72, 14, CS_NONE, 0},
};

// In number order.
constexpr DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, "バージョン情報", kDialogFont, 9, 235, 55, kDialogStyle, kAboutControls},
    {IDD_MAIN, "VelkariUP", kDialogFont, 9, 67, 72, kDialogStyle | DS_TOPMOST | DS_APPWINDOW,
     kMainControls},
    {IDD_TRANSFER, "", kDialogFont, 8, 310, 390, kDialogStyle, kTransferControls},
    {IDD_UPLOAD_PROGRESS, "ユーザ認証中...", kDialogFont, 8, 186, 72, kDialogStyle,
     kUploadProgressControls},
    {IDD_ACCOUNT, "Velkari", kDialogFont, 8, 234, 210, kDialogStyle, kAccountControls},
    {IDD_AUTH_PROGRESS, "Velkariアカウント認証中...", kDialogFont, 8, 186, 36, kDialogStyle,
     kAuthProgressControls},
    {IDD_FINISH, "", kDialogFont, 8, 268, 354, kDialogStyle, kFinishControls},
};

}  // namespace

// Linear search by number over seven entries; the first match wins, and any unknown number,
// negative included, gives nullptr.
const DialogTemplate* FindDialogTemplate(int id) {
    const auto it = std::find_if(std::begin(kTemplates), std::end(kTemplates),
                                 [id](const DialogTemplate& t) { return t.id == id; });
    // The pointer points into static storage, so it stays valid for the whole run.
    return it == std::end(kTemplates) ? nullptr : &*it;
}

// The array converts to a span of all seven entries without copying, in declaration order; nothing
// here sorts them.
std::span<const DialogTemplate> AllDialogTemplates() {
    return kTemplates;
}

}  // namespace res
