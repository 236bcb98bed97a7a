/*
 * Shows the program's message boxes with Qt, or passes them to a hook when one is installed.
 * AppMessageBoxText checks the hook first. Otherwise it builds the box with CreateMessageBox, runs
 * it modally, and reactivates the window that was under it.
 */
#include "ui/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "res/strings.h"
#include "ui/active_window.h"

namespace ui {

namespace {

MessageBoxHook& Hook() {
    // A function-local static, so the hook exists from its first use, whatever order the globals
    // are set up in.
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon IconFor(int type) {
    // The high four bits of type pick the icon; the low four bits pick the buttons in
    // CreateMessageBox.
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int ShowMessageBox(int type, const std::string& text, const std::string& detail) {
    const auto box = CreateMessageBox(type, text, detail);
    // The window under the box is noted before exec and reactivated once the box has closed.
    const QPointer<QWidget> under = WindowUnder(box.get());
    // Every close other than Ok, including Escape or the title bar's close, answers IDCANCEL.
    const int answer = box->exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    ReactivateWindow(under);
    return answer;
}

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(int type, const std::string& text,
                                              const std::string& detail) {
    auto box = std::make_unique<QMessageBox>(
        IconFor(type), QString::fromStdString(LoadAppString(IDS_MESSAGE_BOX_CAPTION)),
        QString::fromStdString(text));
    if (!detail.empty()) {
        // In view at once, under the message: a "Show Details" button would hide the reason.
        box->setInformativeText(QString::fromStdString(detail));
    }
    const bool okCancel = (type & 0x0F) == 0x01;
    box->setStandardButtons(okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    if (okCancel) {
        box->setEscapeButton(QMessageBox::Cancel);
        // The program's texts are Japanese; Qt's own button texts are not translated here.
        box->button(QMessageBox::Cancel)
            ->setText(QString::fromStdString(LoadAppString(IDS_BUTTON_CANCEL)));
    }
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    // Moving the stored hook out before assigning the new one hands the old hook back to the
    // caller, so a test can restore it.
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

}  // namespace ui

int AppMessageBox(int type, unsigned id) {
    return AppMessageBoxText(type, LoadAppString(static_cast<uint16_t>(id)));
}

int AppMessageBoxText(int type, const std::string& text, const std::string& detail) {
    if (const auto& hook = ui::Hook(); hook) {
        return hook(type, text, detail);
    }
    return ui::ShowMessageBox(type, text, detail);
}
