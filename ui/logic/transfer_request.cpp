/*
 * Turns a TransferRequest into a filled service client and the finish window's data.
 * ValidateTransferRequest runs first and stops at the first failing check. FillUploadClient then
 * copies the request into the client and builds the finish lists in the same order the client
 * receives them. TakeUploadResults adds the history and the dates once the requests have run.
 */
#include "ui/logic/transfer_request.h"

#include "res/strings.h"
#include "service/ServiceClient.h"
#include "ui/logic/date_lines.h"
#include "ui/logic/upload_files.h"

namespace uilogic {

bool IsValidMailAddress(const std::string& text) {
    // '@' never occurs inside a multibyte UTF-8 character, so a byte search is a character search.
    return text.empty() || text.find('@') != std::string::npos;
}

bool IsMyFolderOnly(const TransferRequest& request) {
    for (const auto& r : request.recipients) {
        if (!r.address.empty()) {
            return false;
        }
    }
    return true;
}

// The recipient check comes before the address check. A request whose rows are all empty and that
// is not stored in the my folder therefore reports the missing recipient, even though every empty
// address would pass IsValidMailAddress.
unsigned ValidateTransferRequest(const TransferRequest& request) {
    if (IsMyFolderOnly(request) && !request.storeInMyFolder) {
        return IDS_ERR_NO_RECIPIENT;
    }
    for (const auto& r : request.recipients) {
        if (!IsValidMailAddress(r.address)) {
            return IDS_ERR_BAD_MAIL;
        }
    }
    if (request.setDownloadPassword && request.downloadPassword.empty()) {
        return IDS_ERR_NO_PASSWORD;
    }
    return 0;
}

FinishData FillUploadClient(const TransferRequest& request, CServiceClient& client) {
    FinishData finish;
    client.m_strMailAddr = request.accountMail;
    client.m_strAccessToken = request.accessToken;
    client.m_strSubject = request.subject;
    client.m_strMessage = request.message;
    finish.subject = request.subject;
    finish.message = request.message;

    // The my-folder entry is pushed before the recipient loop, so when it is used it always heads
    // recipientEntries.
    if (request.storeInMyFolder) {
        finish.recipientEntries.push_back(LoadAppString(IDS_MYFOLDER_ENTRY));
        finish.myFolderUsed = true;
    }
    for (const auto& r : request.recipients) {
        if (!r.address.empty()) {
            client.AddReceiver(r.name, r.address);
            finish.recipientEntries.push_back(r.address);
        }
    }
    if (request.setDownloadPassword) {
        client.m_strDownloadPw = request.downloadPassword;
    }
    client.m_bDeleteAfterUpload = request.removeAfterUpload;
    for (const auto& path : request.files) {
        client.AddFile(path);
        finish.fileEntries.push_back(FormatFileEntry(path));
    }
    return finish;
}

void TakeUploadResults(const CServiceClient& client, FinishData& finish) {
    finish.historyText = client.m_strLogAnswer;
    finish.datesText = MakeDatesText(client.m_strTransferDate, client.m_strStoreDate);
}

}  // namespace uilogic
