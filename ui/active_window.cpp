/*
 * Picks the window a new window opens over, and later gives that window back the activation; the
 * QPointer becomes null if that window is destroyed in between, and ReactivateWindow then does
 * nothing.
 */
#include "ui/active_window.h"

#include <QApplication>

namespace ui {

QPointer<QWidget> WindowUnder(const QWidget* opening) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != opening) {
        return active;
    }
    QWidget* parent = opening ? opening->parentWidget() : nullptr;
    return parent ? parent->window() : nullptr;
}

void ReactivateWindow(const QPointer<QWidget>& window) {
    if (!window || !window->isVisible()) {
        return;
    }
    window->raise();
    window->activateWindow();
}

}  // namespace ui
