/*
 * Carries out the login, logout and send commands of the command-line uploader on the shared
 * workflow logic in uilogic. Results go to standard output and messages to standard error, and
 * each command returns an exit code. Send checks everything it can before any request goes out:
 * the account, the file count, each file, the file list, the texts and the history name.
 * SendTransfer then drives the requests through a RequestRunner, which turns Ctrl-C into cancel
 * requests and folds each attempt's exit code in with ExitCodeAfter. InstallInterruptHandler must
 * run before RunSend for Ctrl-C to reach NoteInterrupt.
 */
#include "app/cli/commands.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/cli/message_file.h"
#include "app/cli/request_runner.h"
#include "app/cli/terminal.h"
#include "platform/console.h"
#include "platform/file.h"
#include "res/strings.h"
#include "service/ServiceClient.h"
#include "ui/logic/account_messages.h"
#include "ui/logic/history_file.h"
#include "ui/logic/request_run.h"
#include "ui/logic/text_limits.h"
#include "ui/logic/upload_files.h"
#include "ui/logic/upload_sequence.h"

namespace cli {

// Defined beside the runner's interrupt state; it is the handler that InstallInterruptHandler
// registers.
void NoteInterrupt();

namespace {

void PrintMessage(unsigned id) {
    std::cerr << LoadAppString(static_cast<uint16_t>(id)) << "\n";
}

// A verdict's message: an accepted one on standard output, any other on standard error with
// the reason on the line after it.
void PrintVerdict(const uilogic::RunVerdict& verdict) {
    if (verdict.result == uilogic::RunResult::Accepted) {
        std::cout << verdict.message << "\n";
        return;
    }
    std::cerr << verdict.message << "\n";
    if (!verdict.detail.empty()) {
        std::cerr << verdict.detail << "\n";
    }
}

// Terminal output shows line ends as the terminal expects them.
std::string WithoutCarriageReturns(std::string text) {
    // Copies every character except '\r', so "\r\n" becomes "\n" and a lone '\r' is dropped.
    std::string out;
    for (char c : text) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string HistoryExistsText(const std::string& historyFile) {
    return uilogic::FormatFileRefusal(IDS_ERR_HISTORY_EXISTS,
                                      uilogic::HistoryFilePath(historyFile));
}

// The windows' intake rule, with each file named as it was given on the command line.
bool CheckReadableFiles(const std::vector<std::string>& files) {
    for (const auto& f : files) {
        // CheckFileToTake returns 0 for an acceptable file and a message id otherwise. The first
        // refused file stops the check and is named in the message.
        if (const unsigned refusal = uilogic::CheckFileToTake(f)) {
            std::cerr << uilogic::FormatFileRefusal(refusal, f) << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

void InstallInterruptHandler() {
    plat::OnInterrupt(NoteInterrupt);
}

int RunLogin(const LoginOptions& options, const plat::SettingsStore& settings) {
    // An address given on the command line wins over the stored one.
    std::string mail = options.mail.empty() ? settings.MailAddress() : options.mail;
    std::optional<std::string> password;
    // With --password-stdin nothing is asked, so the mail must come from the command line or the
    // settings. An empty or missing line is refused below.
    if (options.passwordFromStdin) {
        password = ReadLine(std::cin);
    } else {
        if (mail.empty()) {
            std::cerr << LoadAppString(IDS_ASK_MAIL) << std::flush;
            mail = ReadLine(std::cin).value_or("");
        }
        // A nullopt here is reported as having no terminal to ask on, and the exit is kExitUsage.
        password = AskHidden(LoadAppString(IDS_ASK_PASSWORD));
        if (!password) {
            PrintMessage(IDS_CLI_NO_TERMINAL);
            return kExitUsage;
        }
    }
    if (mail.empty() || !password || password->empty()) {
        PrintMessage(IDS_ERR_NO_MAIL_OR_PASSWORD);
        return kExitInvalid;
    }
    CServiceClient client;
    client.m_strMailAddr = mail;
    client.m_strPassword = *password;
    service_run::RunState run;
    // The run state is reset before the sign-in request.
    uilogic::PrepareRun(run);
    const uilogic::RunVerdict signIn =
        uilogic::InterpretSignIn(client.Authenticate(run), run.failureReason);
    if (signIn.result != uilogic::RunResult::Accepted) {
        PrintVerdict(signIn);
        return signIn.exitCode;
    }
    // The access token that the sign-in gave is stored together with the mail. The settings file
    // path goes into the message if storing fails.
    const uilogic::RunVerdict stored = uilogic::InterpretAccountStored(
        settings.StoreAccount(mail, client.m_strAccessToken), settings.file().string());
    PrintVerdict(stored);
    return stored.exitCode;
}

int RunLogout(const plat::SettingsStore& settings) {
    // A false return means the settings could not be cleared; the message names the settings file.
    if (!settings.ClearAccount()) {
        std::cerr << uilogic::AccountNotClearedText(settings.file().string()) << "\n";
        return kExitSettings;
    }
    return kExitOk;
}

int RunSend(const SendOptions& options, const plat::SettingsStore& settings) {
    CServiceClient client;
    if (!settings.IsAccountConfigured()) {
        PrintMessage(IDS_ERR_NO_ACCOUNT);
        return kExitAccount;
    }
    // The count first, as the windows check it: nothing is opened for too many files.
    if (const unsigned refusal = uilogic::CheckFileCount(0, options.files.size())) {
        PrintMessage(refusal);
        return kExitInvalid;
    }
    if (!CheckReadableFiles(options.files)) {
        return kExitInvalid;
    }
    uilogic::UploadFileList files;
    // AddChecked applies the file list's own rules to the whole list at once, and its refusal text
    // is printed as it is.
    if (const auto verdict = files.AddChecked(options.files); !verdict.accepted()) {
        std::cerr << verdict.text << "\n";
        return kExitInvalid;
    }

    uilogic::TransferRequest request;
    request.accountMail = settings.MailAddress();
    request.accessToken = settings.AccessToken();
    for (const auto& r : options.recipients) {
        request.recipients.push_back({r.name, r.address});
    }
    request.subject = options.subject;
    request.message = options.message;
    // A message file replaces any --message; the parser already lets only one of the two through.
    if (options.messageFile) {
        const auto message = ReadMessageFile(*options.messageFile);
        if (!message) {
            std::cerr << uilogic::FormatFileRefusal(IDS_ERR_MESSAGE_FILE, *options.messageFile)
                      << "\n";
            return kExitInvalid;
        }
        request.message = *message;
    }
    if (options.downloadPasswordFromStdin) {
        request.setDownloadPassword = true;
        // Only the first line is read. A missing line leaves the password empty, while
        // setDownloadPassword stays true.
        request.downloadPassword = ReadLine(std::cin).value_or("");
    }
    // The windows' edits cannot hold more, nor anything but text.
    if (const auto verdict = uilogic::CheckTextFields(request); !verdict.accepted()) {
        std::cerr << verdict.text << "\n";
        return kExitInvalid;
    }
    // A typed name is written as typed; a file that only the added ".txt" names is never
    // replaced (the finish window asks first; here nobody is there to ask).
    if (options.historyFile && uilogic::ReplacesUnchosenFile(*options.historyFile)) {
        std::cerr << HistoryExistsText(*options.historyFile) << "\n";
        return kExitInvalid;
    }
    request.storeInMyFolder = options.myFolder;
    request.removeAfterUpload = options.removeAfter;
    request.files = files.paths();

    RequestRunner runner(client);
    // SendTransfer issues each request through this lambda. Every request therefore runs in the
    // same runner, which keeps the Ctrl-C handling and the exit code across all of them.
    const auto outcome = uilogic::SendTransfer(request, client, [&runner] { return runner.Run(); });
    // A nonzero messageId is reported as refused input (kExitInvalid).
    if (outcome.messageId != 0) {
        PrintMessage(outcome.messageId);
        return kExitInvalid;
    }
    if (!outcome.sequence.completed) {
        if (!outcome.partlySentText.empty()) {
            // The recipients have the files: a script must not send them again.
            std::cerr << outcome.partlySentText << "\n";
            return kExitPartlySent;
        }
        // Otherwise the runner has already printed the failure and holds its exit code.
        return runner.exitCode();
    }
    std::cout << LoadAppString(IDS_UPLOAD_DONE) << "\n"
              << WithoutCarriageReturns(outcome.finish.datesText) << std::flush;
    // Without a fetched history no file is written, and the runner's code stands.
    if (options.historyFile && outcome.sequence.historyFetched) {
        // Made by someone else while the files went out.
        if (uilogic::ReplacesUnchosenFile(*options.historyFile)) {
            std::cerr << HistoryExistsText(*options.historyFile) << "\n";
            return kExitHistory;
        }
        // SaveHistory returns 0 on success and a message id otherwise. On failure, kExitHistory is
        // combined with the runner's code through ExitCodeAfter rather than replacing it.
        if (unsigned id = uilogic::SaveHistory(*options.historyFile, outcome.finish.historyText);
            id != 0) {
            PrintMessage(id);
            return uilogic::ExitCodeAfter(runner.exitCode(), kExitHistory);
        }
    }
    return runner.exitCode();
}

}  // namespace cli
