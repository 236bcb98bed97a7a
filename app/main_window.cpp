#include "app/main_window.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPushButton>

#include "app/child_dialogs.h"
#include "res/images/images.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/dropped_files.h"
#include "ui/logic/first_run.h"
#include "ui/logic/upload_files.h"
#include "ui/message_box.h"

CvelkariuploaderDlg::CvelkariuploaderDlg(const plat::SettingsStore& settings, QWidget* parent)
    : CDialogBase(res::IDD_MAIN, parent), m_settings(settings) {
    setWindowIcon(res::ProgramIcon());
    setAcceptDrops(true);
    m_btnFile = Item<QPushButton>(res::IDC_FILE_BUTTON);
    m_btnSetting = Item<QPushButton>(res::IDC_SETTING_BUTTON);
    connect(m_btnFile, &QPushButton::clicked, this, &CvelkariuploaderDlg::OnBnClickedFile);
    connect(m_btnSetting, &QPushButton::clicked, this, &CvelkariuploaderDlg::OnBnClickedSetting);
}

bool CvelkariuploaderDlg::OnInitDialog() {
    // The FILE picture (set from the template) fills the button; the Setting button has no
    // picture of its own.
    const int side = std::min(m_btnFile->width(), m_btnFile->height()) - 8;
    m_btnFile->setIconSize(QSize(side, side));
    return true;
}

CvelkariuploaderDlg::~CvelkariuploaderDlg() = default;

bool CvelkariuploaderDlg::SetUpAccountIfNeeded() {
    return uilogic::WalkIntoAccountSetup(
        m_settings, [](int type, unsigned id) { return AppMessageBox(type, id); },
        [this] {
            // The window is not on screen yet, so the dialog stands on its own (centred on the
            // screen).
            return app::RunAccountDialog(m_settings, isVisible() ? this : nullptr);
        });
}

void CvelkariuploaderDlg::OnDropFiles(const std::vector<std::string>& paths) {
    takeFiles(paths);
}

void CvelkariuploaderDlg::OnBnClickedFile() {
    if (!m_settings.IsAccountConfigured()) {
        AppMessageBox(MB_ICONERROR, IDS_ERR_NO_ACCOUNT);
        return;
    }
    const auto picked = app::PickUploadFiles(this);
    if (!picked) {
        return;
    }
    takeFiles(*picked);
}

void CvelkariuploaderDlg::takeFiles(const std::vector<std::string>& paths) {
    if (const auto verdict =
            uilogic::CheckMainWindowIntake(m_settings.IsAccountConfigured(), paths);
        !verdict.accepted()) {
        AppMessageBoxText(MB_ICONERROR, verdict.text);
        return;
    }
    app::RunTransferDialog(m_settings, paths, this);
}

void CvelkariuploaderDlg::OnBnClickedSetting() {
    app::RunAccountDialog(m_settings, this);
}

void CvelkariuploaderDlg::ShowAboutBox() {
    app::RunAboutBox(this);
}

void CvelkariuploaderDlg::dragEnterEvent(QDragEnterEvent* event) {
    ui::AnswerFileDrag(event);
}

void CvelkariuploaderDlg::dragMoveEvent(QDragMoveEvent* event) {
    ui::AnswerFileDrag(event);
}

void CvelkariuploaderDlg::dropEvent(QDropEvent* event) {
    const auto paths = ui::AnswerFileDrag(event);
    if (paths.empty()) {
        return;
    }
    // Handled once the drop has completed, as the platform delivers dropped files after the
    // drag: the transfer dialog's modal run must not hold the drag source waiting.
    QMetaObject::invokeMethod(
        this, [this, paths] { OnDropFiles(paths); }, Qt::QueuedConnection);
}

void CvelkariuploaderDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Desktops on Linux give programs no way to extend the window menu, so the about box is
    // offered from the window's own context menu.
    const QString text = QString::fromStdString(LoadAppString(IDS_ABOUTBOX));
    if (text.isEmpty()) {
        return;
    }
    QMenu menu(this);
    menu.addAction(text, this, &CvelkariuploaderDlg::ShowAboutBox);
    menu.exec(event->globalPos());
}
