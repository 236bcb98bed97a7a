#pragma once

#include <string>
#include <vector>

class CServiceClient;

namespace uilogic {

struct Recipient {
    std::string name;
    std::string address;
};

// Everything one upload is made of, as the transfer dialog (or the command line) collected it.
struct TransferRequest {
    std::string accountMail;            // stored "mailadrs", read when the upload starts
    std::string accessToken;            // stored "axstok", read when the upload starts
    std::vector<Recipient> recipients;  // the dialog gives its four rows, empty ones included
    std::string subject;
    std::string message;
    bool storeInMyFolder = true;
    bool removeAfterUpload = false;
    bool setDownloadPassword = false;
    std::string downloadPassword;    // used only when setDownloadPassword
    std::vector<std::string> files;  // full paths, in upload order
};

// What the upload finished window shows and saves.
struct FinishData {
    std::vector<std::string>
        recipientEntries;  // "マイフォルダへ保管" first when used, then addresses
    std::vector<std::string> fileEntries;  // "name (2.5Mbyte)"
    std::string subject;
    std::string message;
    std::string datesText;       // the transfer line and/or the my-folder line
    std::string historyText;     // the upload-log answer, exactly as the service sent it
    bool historyFetched = true;  // false: the log request failed, there is nothing to save
    bool myFolderUsed = false;
};

// A recipient address is acceptable when it is empty or holds "@" anywhere; nothing else is
// checked.
bool IsValidMailAddress(const std::string& text);

// True when no recipient address is given: with "store in my folder" this is an upload into
// the my folder alone.
bool IsMyFolderOnly(const TransferRequest& request);

// The checks made before anything is sent, in their order; returns the number of the message
// for the first failure, or 0:
//   304 no recipient address and not stored in the my folder,
//   312 a non-empty address without "@" (addresses in row order),
//   305 a download password asked for but empty.
unsigned ValidateTransferRequest(const TransferRequest& request);

// Fills a fresh `client` from a request that passed validation (mail address, token, subject,
// message, recipients with a non-empty address, download password, files, removal switch) and
// returns the finish window's data so far (dates and history come from the requests).
// A name whose address is empty is not sent.
FinishData FillUploadClient(const TransferRequest& request, CServiceClient& client);

// Takes the results of the finished requests into `finish`: the history text and the date
// lines built from the transfer and store dates.
void TakeUploadResults(const CServiceClient& client, FinishData& finish);

}  // namespace uilogic
