#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

// The window a window about to open stands over: the active one, or else its parent's window.
// Window managers hand the activation to a window of their choosing when a window closes, so the
// window under it is made active again explicitly (ReactivateWindow).
QPointer<QWidget> WindowUnder(const QWidget* opening);

// Makes `window` the active window again when it is still on screen.
void ReactivateWindow(const QPointer<QWidget>& window);

}  // namespace ui
