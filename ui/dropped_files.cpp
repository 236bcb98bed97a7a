#include "ui/dropped_files.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace ui {

std::vector<std::string> DroppedFilePaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        // Decoded from the percent-encoded form: toLocalFile() would turn bytes that are not
        // UTF-8 into U+FFFD and so name a different file.
        const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
        // A file on another host is not one this program can read.
        const bool otherHost = !url.host().isEmpty() && url.host() != QStringLiteral("localhost");
        if (!url.isLocalFile() || otherHost || encoded.isEmpty()) {
            continue;
        }
        paths.push_back(QByteArray::fromPercentEncoding(encoded).toStdString());
    }
    return paths;
}

std::vector<std::string> AnswerFileDrag(QDropEvent* event) {
    std::vector<std::string> paths = DroppedFilePaths(event->mimeData());
    // A source that does not offer a copy would be answered with a move (Qt falls back to the
    // proposed action), and a source may delete what was moved.
    if (!paths.empty() && event->possibleActions().testFlag(Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        if (event->dropAction() == Qt::CopyAction) {
            event->accept();
            return paths;
        }
    }
    event->ignore();
    return {};
}

}  // namespace ui
