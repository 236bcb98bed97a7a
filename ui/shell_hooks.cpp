#include "ui/shell_hooks.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QUrl>
#include <utility>

namespace ui {

namespace {

struct Hooks {
    OpenFilesHook openFiles;
    SaveFileHook saveFile;
    OpenUrlHook openUrl;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

OpenFilesHook SetOpenFilesHook(OpenFilesHook hook) {
    return std::exchange(TheHooks().openFiles, std::move(hook));
}

SaveFileHook SetSaveFileHook(SaveFileHook hook) {
    return std::exchange(TheHooks().saveFile, std::move(hook));
}

OpenUrlHook SetOpenUrlHook(OpenUrlHook hook) {
    return std::exchange(TheHooks().openUrl, std::move(hook));
}

std::optional<std::vector<std::string>> AskOpenFiles(const FileDialogRequest& request) {
    if (const auto& hook = TheHooks().openFiles) {
        return hook(request);
    }
    const QStringList picked =
        QFileDialog::getOpenFileNames(request.parent, QString::fromStdString(request.title),
                                      QString(), QString::fromStdString(request.filter));
    if (picked.isEmpty()) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const QString& path : picked) {
        paths.push_back(LocalPath(path));
    }
    return paths;
}

std::optional<std::string> AskSaveFile(const FileDialogRequest& request) {
    if (const auto& hook = TheHooks().saveFile) {
        return hook(request);
    }
    const QString path = QFileDialog::getSaveFileName(
        request.parent, QString::fromStdString(request.title), QString(),
        QString::fromStdString(request.filter), nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return LocalPath(path);
}

void OpenUrl(const std::string& url) {
    if (const auto& hook = TheHooks().openUrl) {
        hook(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace ui
