#pragma once

#include <string>
#include <vector>

#include "ui/dialog_base.h"

namespace uilogic {
struct FinishData;
}

// Shown once after a completed upload: the recipients (and a line for the my folder), the
// completion dates, subject, message and files. It can save the upload history text into a file
// the user names and open the my-folder page in the browser; it sends nothing itself.
//
// Filled through its setters before the run; the result of the run means nothing to the caller.
class CFileuploadFinishDiag : public ui::CDialogBase {
    Q_OBJECT
public:
    explicit CFileuploadFinishDiag(QWidget* parent = nullptr);

    void SetDatesText(const std::string& text) { m_datesText = text; }
    void SetSubject(const std::string& text) { m_subject = text; }
    void SetMessage(const std::string& text) { m_message = text; }
    void AddRecipientEntry(const std::string& entry) { m_recipientEntries.push_back(entry); }
    void AddFileEntry(const std::string& entry) { m_fileEntries.push_back(entry); }
    void SetHistoryText(const std::string& text) { m_historyText = text; }
    // False when the history could not be fetched: there is nothing to save.
    void SetHistoryFetched(bool fetched) { m_bHistoryFetched = fetched; }
    // Everything the transfer dialog collected, through the setters above.
    void SetFinishData(const uilogic::FinishData& data);

    // Non-zero: the upload included the my folder, so its page button is enabled.
    int m_bMyFolderUsed = 0;

protected:
    bool OnInitDialog() override;

private:
    void OnClickedSaveHistory();
    void OnClickedMyFolderPage();

    std::string m_datesText;
    std::string m_subject;
    std::string m_message;
    std::vector<std::string> m_recipientEntries;
    std::vector<std::string> m_fileEntries;
    std::string m_historyText;
    bool m_bHistoryFetched = true;
};
