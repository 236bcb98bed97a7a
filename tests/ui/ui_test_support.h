#pragma once

// What the dialog tests share: expected message boxes (ui::MessageRecorder answers and records
// them), pages recorded by the browser hook, waiting for a condition with a deadline, pressing a
// control by id, and pictures of windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "res/strings.h"
#include "ui/dialog_base.h"
#include "ui/message_recorder.h"
#include "ui/shell_hooks.h"

namespace ui {

inline void PrintTo(const ShownMessage& m, std::ostream* os) {
    *os << "{0x" << std::hex << m.type << std::dec << ", \"" << m.text << "\", \"" << m.detail
        << "\"}";
}

}  // namespace ui

namespace uitest {

using ui::ShownMessage;

inline ShownMessage Message(int type, uint16_t id) {
    return {type, LoadAppString(id)};
}

// Records the pages the program asks the browser to open.
class UrlRecorder {
public:
    UrlRecorder() {
        m_previous = ui::SetOpenUrlHook([this](const std::string& url) { m_urls.push_back(url); });
    }
    ~UrlRecorder() { ui::SetOpenUrlHook(std::move(m_previous)); }
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;
    const std::vector<std::string>& urls() const { return m_urls; }

private:
    ui::OpenUrlHook m_previous;
    std::vector<std::string> m_urls;
};

// Runs the event loop until `condition` holds or the deadline passes.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Types `text` into `widget`: ASCII as key presses, everything else as input-method commits
// (as a Japanese input method delivers it), one character at a time.
inline void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        const qsizetype length = (c.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QInputMethodEvent commit;
        commit.setCommitString(text.mid(i, length));
        QApplication::sendEvent(widget, &commit);
        i += length - 1;
    }
}

inline void TypeText(QWidget* widget, const std::string& utf8) {
    TypeText(widget, QString::fromStdString(utf8));
}

inline void Click(const QWidget* dialog, int id) {
    auto* button = ui::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

// The lines of the list control `id` of `dialog`, top to bottom.
inline std::vector<std::string> ListLines(const QWidget* dialog, int id) {
    std::vector<std::string> lines;
    auto* list = ui::FindControl<QListWidget>(dialog, id);
    for (int i = 0; list && i < list->count(); ++i) {
        lines.push_back(list->item(i)->text().toStdString());
    }
    return lines;
}

// The topmost modal window that is a T, or nullptr.
template <class T>
T* ActiveModal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Polls until a modal T is on top, then hands it to `answer` (once). For dialogs that a window
// runs modally from inside its own handlers.
template <class T>
void AnswerNextModal(std::function<void(T*)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        if (T* dialog = ActiveModal<T>(); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

// Every text of `dialog`'s labels, buttons and frames fits its control: nothing is cut off.
inline void ExpectTextsFit(const QWidget* dialog) {
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(dialog)) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
    }
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty() && button->isVisibleTo(dialog)) {
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        }
    }
    for (const QGroupBox* box : dialog->findChildren<QGroupBox*>()) {
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()) + 16, box->width())
            << box->title().toStdString();
    }
}

// Saves a picture of `window`, under a drawn title bar with its caption, as
// <build>/screenshots/<name>.png for people to look at. (The offscreen platform draws no frames.)
inline void SaveScreenshot(QWidget* window, const std::string& name) {
    // Drawn in the window's own units, at the screen's pixel ratio (sharp on HiDPI screens).
    const QPixmap client = window->grab();
    const qreal ratio = client.devicePixelRatio();
    const QSize size = client.deviceIndependentSize().toSize();
    const int titleHeight = QFontMetrics(window->font()).height() + 10;
    QImage image(QSize(size.width(), size.height() + titleHeight) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x2b, 0x57, 0x9a));
    QPainter painter(&image);
    painter.setFont(window->font());
    painter.setPen(Qt::white);
    painter.drawText(QRect(6, 0, size.width() - 12, titleHeight), Qt::AlignVCenter,
                     window->windowTitle());
    painter.drawPixmap(0, titleHeight, client);
    painter.end();

    const std::filesystem::path folder =
        std::filesystem::path(VELKARI_TEST_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
}

}  // namespace uitest
