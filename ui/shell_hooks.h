#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The file dialogs and the browser, behind hooks: tests answer the dialogs and record the pages
// opened, without blocking and without launching anything. (Message boxes have their hook in
// ui/message_box.h.) User-interface thread only.
namespace ui {

struct FileDialogRequest {
    QWidget* parent = nullptr;
    std::string title;   // UTF-8; "" for the platform's default title
    std::string filter;  // Qt's form: "Description (*.txt);;Other (*)"
    // Folder the dialog opens in; "" for the folder of the last file picked, or at first the
    // user's home folder. Filled in before a hook sees the request.
    std::string folder;
};

// Paths are in the file system's encoding. std::nullopt when the user cancelled.
using OpenFilesHook =
    std::function<std::optional<std::vector<std::string>>(const FileDialogRequest&)>;
using SaveFileHook = std::function<std::optional<std::string>(const FileDialogRequest&)>;
using OpenUrlHook = std::function<void(const std::string& url)>;

// Each returns the hook it replaced; an empty hook restores the real dialog or browser.
OpenFilesHook SetOpenFilesHook(OpenFilesHook hook);
SaveFileHook SetSaveFileHook(SaveFileHook hook);
OpenUrlHook SetOpenUrlHook(OpenUrlHook hook);

// Forgets the folder of the last file picked: the next dialog opens in the home folder again.
void ForgetLastFolder();

// Lets the user pick existing files (several at once).
std::optional<std::vector<std::string>> AskOpenFiles(const FileDialogRequest& request);
// Lets the user name one file to save; an existing file is replaced without a question.
std::optional<std::string> AskSaveFile(const FileDialogRequest& request);
// Opens a web page in the user's browser; the outcome is not reported.
void OpenUrl(const std::string& url);

}  // namespace ui
