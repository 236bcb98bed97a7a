/*
 * Drives dialog controls by their ids. ClickLater queues a button press through
 * WindowScript::Later, and SetControlText fills a line edit or, when there is none with that id, a
 * multi-line edit.
 */
#include "app/tour/controls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/tour/window_script.h"
#include "ui/dialog_base.h"

namespace tour {

bool ClickLater(QWidget* dialog, int id) {
    // QPointer becomes null if the button is destroyed before the queued click runs, and the
    // lambda then does nothing.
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
    // Looked for only when no QLineEdit has this id.
    if (auto* edit = ui::FindControl<QPlainTextEdit>(dialog, id)) {
        edit->setPlainText(value);
        return true;
    }
    return false;
}

}  // namespace tour
