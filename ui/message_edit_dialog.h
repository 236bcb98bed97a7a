#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "ui/dialog_base.h"
#include "ui/logic/transfer_request.h"
#include "ui/logic/upload_files.h"

// The transfer dialog: the user composes an upload of the listed files (up to four recipients,
// subject, message, an optional download password, "store in my folder" and "remove after
// upload") and sends it with Upload. More files can be dropped onto the file list within the
// limits of one upload. The decisions are made by the plain code in ui/logic; this class wires
// the controls to it and runs the upload progress and finish dialogs.
//
// The caller appends full paths to m_files before the run. The run ends with IDOK after a
// completed upload (once the finish dialog was closed) and IDCANCEL when the user closes it.
class CMessageEditDialog : public ui::CDialogBase {
    Q_OBJECT
public:
    explicit CMessageEditDialog(const plat::SettingsStore& settings, QWidget* parent = nullptr);

    // Full paths of the listed files, in the order they were added: the upload order.
    std::vector<std::string> m_files;

    // Values of the controls, taken when Upload is pressed.
    uint64_t m_totalSize = 0;
    std::string m_accountMail;
    std::string m_accessToken;
    std::string m_recipientAddr1, m_recipientAddr2, m_recipientAddr3, m_recipientAddr4;
    std::string m_subject;
    std::string m_message;
    int m_storeInMyFolder = 0;
    std::string m_recipientName1, m_recipientName2, m_recipientName3, m_recipientName4;

    // The progress window's hold at 100 (CFileuploadProgressDiag::m_hold). Tests shorten it; the
    // program keeps the default.
    std::chrono::milliseconds m_progressHold{1500};

    // Dropped files: added when they fit the limits (10 files, 524,288,000 bytes in all),
    // otherwise message 301 or 313 and nothing added.
    void OnDropFiles(const std::vector<std::string>& paths);
    void UpdateTotalSizeText();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnClickedUpload(); }  // the Upload button and Enter

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnClickedUpload();
    void OnClickedPasswordCheck();
    void OnClickedExplanation();
    void DoDataExchange();  // controls into the value fields
    uilogic::TransferRequest MakeRequest() const;
    void AddListLine(const uilogic::UploadFileList::File& file);

    const plat::SettingsStore& m_settings;
    uilogic::UploadFileList m_list;  // m_files with their sizes and entries
};
