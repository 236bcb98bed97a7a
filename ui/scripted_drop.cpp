/*
 * Simulates a file-manager drop on a widget by sending Qt drag-enter and drop events
 * synchronously. DropFiles turns paths into file URLs with FileUrl and hands them to DropUrls,
 * whose DropAnswer reports whether the widget took the drop and with which action.
 */
#include "ui/scripted_drop.h"

#include <filesystem>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace ui {

DropAnswer DropUrls(QWidget* target, const QList<QUrl>& urls, Qt::DropActions offered,
                    Qt::KeyboardModifiers keys) {
    QMimeData data;
    data.setUrls(urls);
    // The drop point is the target's centre, e.g. (100, 50) for a 200 x 100 widget.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    DropAnswer answer;
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    // A widget that ignores the enter gets no drop event, as with a real drag.
    if (!enter.isAccepted()) {
        return answer;
    }
    QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    answer.accepted = drop.isAccepted();
    answer.action = answer.accepted ? drop.dropAction() : Qt::IgnoreAction;
    return answer;
}

DropAnswer DropFiles(QWidget* target, const std::vector<std::string>& paths,
                     Qt::DropActions offered) {
    QList<QUrl> urls;
    for (const auto& path : paths) {
        urls.push_back(FileUrl(path));
    }
    return DropUrls(target, urls, offered);
}

QUrl FileUrl(const std::string& path) {
    // A file manager always hands over absolute paths; "file://" before a relative one would
    // read its first folder as a host name.
    const QByteArray bytes = QByteArray::fromStdString(std::filesystem::absolute(path).string());
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace ui
