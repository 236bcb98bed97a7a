/*
 * Routes the file dialogs and browser opening through replaceable hooks kept in one function-local
 * static, falling back to the real Qt dialog or QDesktopServices when a hook is empty. Both file
 * dialogs share a remembered folder. A request with no folder opens in the folder of the last
 * picked file, or else the home folder. Each successful pick, whether from a hook or the real
 * dialog, updates that folder.
 */
#include "ui/shell_hooks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <utility>

namespace ui {

namespace {

struct Hooks {
    OpenFilesHook openFiles;
    SaveFileHook saveFile;
    OpenUrlHook openUrl;
    std::string lastFolder;  // of the last file picked in either dialog
};

// The function-local static is built on first use, so the hooks exist before any caller touches
// them.
Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

std::string LocalPath(const QString& path) {
    // encodeName converts to the file system's byte encoding, the form in which paths are kept
    // here.
    return QFile::encodeName(path).toStdString();
}

// The request with its start folder decided: never the process's working folder, which is
// wherever the program happened to be started from.
FileDialogRequest WithFolder(FileDialogRequest request) {
    if (request.folder.empty()) {
        request.folder =
            TheHooks().lastFolder.empty() ? LocalPath(QDir::homePath()) : TheHooks().lastFolder;
    }
    return request;
}

void RememberFolderOf(const std::string& path) {
    TheHooks().lastFolder =
        LocalPath(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absolutePath());
}

}  // namespace

OpenFilesHook SetOpenFilesHook(OpenFilesHook hook) {
    // std::exchange stores the new hook and hands back the old one, so a caller can restore it
    // later.
    return std::exchange(TheHooks().openFiles, std::move(hook));
}

SaveFileHook SetSaveFileHook(SaveFileHook hook) {
    return std::exchange(TheHooks().saveFile, std::move(hook));
}

OpenUrlHook SetOpenUrlHook(OpenUrlHook hook) {
    return std::exchange(TheHooks().openUrl, std::move(hook));
}

void ForgetLastFolder() {
    TheHooks().lastFolder.clear();
}

std::optional<std::vector<std::string>> AskOpenFiles(const FileDialogRequest& asked) {
    const FileDialogRequest request = WithFolder(asked);
    std::optional<std::vector<std::string>> paths;
    if (const auto& hook = TheHooks().openFiles) {
        paths = hook(request);
    } else {
        const QStringList picked = QFileDialog::getOpenFileNames(
            request.parent, QString::fromStdString(request.title),
            QFile::decodeName(QByteArray::fromStdString(request.folder)),
            QString::fromStdString(request.filter));
        if (!picked.isEmpty()) {
            paths.emplace();
            for (const QString& path : picked) {
                paths->push_back(LocalPath(path));
            }
        }
    }
    // Only the first picked path sets the folder; an empty list or a cancel leaves it unchanged.
    if (paths && !paths->empty()) {
        RememberFolderOf(paths->front());
    }
    return paths;
}

std::optional<std::string> AskSaveFile(const FileDialogRequest& asked) {
    const FileDialogRequest request = WithFolder(asked);
    std::optional<std::string> path;
    if (const auto& hook = TheHooks().saveFile) {
        path = hook(request);
    } else {
        const QString chosen = QFileDialog::getSaveFileName(
            request.parent, QString::fromStdString(request.title),
            QFile::decodeName(QByteArray::fromStdString(request.folder)),
            QString::fromStdString(request.filter), nullptr, QFileDialog::DontConfirmOverwrite);
        if (!chosen.isEmpty()) {
            path = LocalPath(chosen);
        }
    }
    if (path) {
        RememberFolderOf(*path);
    }
    return path;
}

void OpenUrl(const std::string& url) {
    if (const auto& hook = TheHooks().openUrl) {
        hook(url);
        return;
    }
    // The URL string is parsed as given, and the result of openUrl is ignored.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace ui
