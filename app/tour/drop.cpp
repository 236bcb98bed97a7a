/*
 * Imitates a file drop on a widget by sending it a drag-enter event and then a drop event, both at
 * its centre and both carrying the paths as local-file URLs. It also defines ClickLater and
 * SetControlText, which queue a button press and fill an edit by control id.
 */
#include "app/tour/drop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUrl>

#include "app/tour/window_script.h"
#include "ui/dialog_base.h"

namespace tour {

void DropFiles(QWidget* target, const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& path : paths) {
        // decodeName converts the path bytes with the file-name encoding, so a non-ASCII name maps
        // to the right local file.
        urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    }
    mime.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // The enter event comes first, as a target normally sees the drag enter before the drop.
    // sendEvent delivers at once, so the stack-held mime outlives both events.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

bool ClickLater(QWidget* dialog, int id) {
    QPointer<QAbstractButton> button = ui::FindControl<QAbstractButton>(dialog, id);
    if (!button) {
        return false;
    }
    WindowScript::Later([button] {
        if (button) {
            button->click();
        }
    });
    return true;
}

bool SetControlText(QWidget* dialog, int id, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (auto* line = ui::FindControl<QLineEdit>(dialog, id)) {
        line->setText(value);
        return true;
    }
    if (auto* edit = ui::FindControl<QPlainTextEdit>(dialog, id)) {
        edit->setPlainText(value);
        return true;
    }
    return false;
}

}  // namespace tour
