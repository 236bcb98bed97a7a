/*
 * Tests the app's message box helpers in two ways. With a hook installed, the hook receives the
 * type, text and detail, and the value it returns is what the call returns. Without a hook, a real
 * QMessageBox is shown, and a polling timer inspects and answers it from inside the box's own
 * event loop. The hook test restores the previous hook, so the later tests reach the real box.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

#include "res/strings.h"

TEST(AppMessageBox, HookSeesTypeTextAndDetailAndAnswers) {
    struct Seen {
        int type;
        std::string text;
        std::string detail;
    };
    std::vector<Seen> seen;
    auto previous =
        ui::SetMessageBoxHook([&](int type, const std::string& text, const std::string& detail) {
            seen.push_back({type, text, detail});
            // Answers IDCANCEL only for the OK/Cancel information type, to show that the hook's
            // answer passes through as the call's result.
            return type == MB_OKCANCEL_INFORMATION ? IDCANCEL : IDOK;
        });
    EXPECT_EQ(AppMessageBox(MB_OKCANCEL_INFORMATION, 505), IDCANCEL);
    EXPECT_EQ(AppMessageBox(MB_ICONERROR, 300), IDOK);
    EXPECT_EQ(AppMessageBox(MB_ICONEXCLAMATION, 4711), IDOK);  // no entry: empty text
    // Text given directly, with a detail that the hook receives as its third argument.
    EXPECT_EQ(AppMessageBoxText(MB_ICONERROR, LoadAppString(303), "なぜなら"), IDOK);
    // Restores the hook before the ASSERT below, so a failing check cannot leave the hook
    // installed for other tests.
    ui::SetMessageBoxHook(std::move(previous));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, 0x41);
    EXPECT_EQ(seen[0].text, LoadAppString(505));
    // A box opened by string id carries no detail.
    EXPECT_EQ(seen[0].detail, "");
    EXPECT_EQ(seen[1].text, "Velkariアカウントが設定されていません");
    EXPECT_EQ(seen[2].text, "");
    EXPECT_EQ(seen[3].text, "Velkariサーバーに接続できません");
    EXPECT_EQ(seen[3].detail, "なぜなら");
}

// The real box, shown offscreen and answered by a timer once it is up.
TEST(AppMessageBox, RealBoxHasCaptionIconButtonsAndStaysOnTop) {
    struct Case {
        int type;
        QMessageBox::Icon icon;
        bool hasCancel;
        QMessageBox::StandardButton press;
        int expected;
    };
    // The OK/Cancel type appears twice, pressing each button, so both IDCANCEL and IDOK are
    // checked as results.
    const Case cases[] = {
        {MB_ICONERROR, QMessageBox::Critical, false, QMessageBox::Ok, IDOK},
        {MB_ICONEXCLAMATION, QMessageBox::Warning, false, QMessageBox::Ok, IDOK},
        {MB_ICONINFORMATION, QMessageBox::Information, false, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL_INFORMATION, QMessageBox::Information, true, QMessageBox::Cancel, IDCANCEL},
        {MB_OKCANCEL_INFORMATION, QMessageBox::Information, true, QMessageBox::Ok, IDOK},
    };
    for (const auto& c : cases) {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool cancel = false, onTop = false, appModal = false;
        // The timer must start before the call, because the call returns only once the box is
        // answered. Its timeouts run inside the box's event loop every 10 ms.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Until the box is up, the active modal widget is not a QMessageBox, so those ticks do
            // nothing.
            if (!box) {
                return;
            }
            // Stops first, so a later tick cannot press a button on a box that is already closing.
            poll.stop();
            title = box->windowTitle();
            icon = box->icon();
            cancel = box->button(QMessageBox::Cancel) != nullptr;
            if (cancel) {
                EXPECT_EQ(box->button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
            }
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            appModal = box->windowModality() == Qt::ApplicationModal;
            // Pressing the case's button ends the box and decides AppMessageBox's return value.
            box->button(c.press)->click();
        });
        poll.start();
        EXPECT_EQ(AppMessageBox(c.type, 303), c.expected);
        EXPECT_EQ(title.toStdString(), "Velkariアップローダ");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(cancel, c.hasCancel);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(appModal);
    }
}

// The reason stands under the message, in view without a further click; the message itself is
// unchanged.
TEST(AppMessageBox, RealBoxShowsTheDetailUnderTheMessage) {
    const std::string reason = "サーバーの証明書が信頼されていません。";
    QString text, informative, detailed;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        poll.stop();
        text = box->text();
        informative = box->informativeText();
        detailed = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    EXPECT_EQ(AppMessageBoxText(MB_ICONERROR, LoadAppString(303), reason), IDOK);
    EXPECT_EQ(text.toStdString(), "Velkariサーバーに接続できません");
    // The reason goes into the informative text, which is always visible, and not into the
    // detailed text, which stays hidden behind a button.
    EXPECT_EQ(informative.toStdString(), reason);
    EXPECT_TRUE(detailed.isEmpty());

    // Without a detail the box has no second text.
    EXPECT_TRUE(
        ui::CreateMessageBox(MB_ICONERROR, LoadAppString(303))->informativeText().isEmpty());
}
