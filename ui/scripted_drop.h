#pragma once

#include <QList>
#include <QUrl>
#include <Qt>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// How a window answered a drop sent by DropUrls or DropFiles.
struct DropAnswer {
    bool accepted = false;                     // the drag entered and the drop was taken
    Qt::DropAction action = Qt::IgnoreAction;  // what the window did with the dragged items
};

// Drags `urls` onto the middle of `target` and drops them there, as the window system delivers
// a drag from a file manager: the drag enters, and only when the target accepts it is it
// dropped. `offered` are the actions the source allows (a file manager allows copy and move);
// held keys change the proposed one (Shift proposes a move).
DropAnswer DropUrls(QWidget* target, const QList<QUrl>& urls,
                    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                    Qt::KeyboardModifiers keys = Qt::NoModifier);

// The same for local files, each given by its full path in the file system's own bytes.
DropAnswer DropFiles(QWidget* target, const std::vector<std::string>& paths,
                     Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction);

// The file URL of `path`, its bytes kept as they are (percent-encoded where needed).
QUrl FileUrl(const std::string& path);

}  // namespace ui
