#pragma once

#include <string>
#include <vector>

#include "platform/settings.h"
#include "ui/dialog_base.h"

class QPushButton;

// The program's main window: a small always-on-top window that is almost all one FILE button.
// Files dropped on it or picked with the button go, after the account, count and size checks,
// to a transfer dialog run modally over it. Its context menu offers the about box; the
// Setting button (control 1010) exists hidden and runs the account dialog.
class CvelkariuploaderDlg : public ui::CDialogBase {
    Q_OBJECT
public:
    explicit CvelkariuploaderDlg(const plat::SettingsStore& settings, QWidget* parent = nullptr);
    ~CvelkariuploaderDlg() override;

    // First-run account setup, done before the window is shown: when no mail address is
    // stored, asks (505) and runs the account dialog. Returns false when the user declined
    // either, in which case the program is to end at once with status 0.
    bool SetUpAccountIfNeeded();

    // Files dropped on the window, or picked, in their order.
    void OnDropFiles(const std::vector<std::string>& paths);
    void OnBnClickedFile();
    void OnBnClickedSetting();
    void ShowAboutBox();

protected:
    bool OnInitDialog() override;
    // Enter is the FILE button's: it never ends the window, which has no OK button.
    void OnOK() override {}
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void takeFiles(const std::vector<std::string>& paths);

    const plat::SettingsStore& m_settings;
    QPushButton* m_btnFile = nullptr;
    QPushButton* m_btnSetting = nullptr;
};
