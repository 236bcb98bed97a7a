/*
 * Pins the text LoadAppString returns for chosen ids and how AppMessageBox turns a type and an id
 * into a box. One test swaps in a hook through SetMessageBoxHook, records each call, answers by
 * type and then puts the previous hook back. The last test leaves the hook as it is and lets the
 * real Qt box appear, answering it from a polling timer. Ids without an entry come back as empty
 * text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/shell/message_box.h"
#include "res/strings.h"

TEST(StringTable, ExactEntries) {
    struct Case {
        uint16_t id;
        const char* bytes;
    };
    const Case cases[] = {
        // The blank after the hyphen is U+3000 (E3 80 80).
        {118,
         "\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE5\xAE"
         "\x8C\xE4\xBA\x86 -\xE3\x80\x80Velkari\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\xE3\x83"
         "\xAD\xE3\x83\xBC\xE3\x83\x80\xE3\x83\xBC"},
        {505,
         "Velkariアップローダーの利用にはVelkariアカウントの設定が必要です。\n"
         "Velkariアカウントの設定を開始します。"},
        {119, "ファイル転送完了日時: %Y年%m月%d日 %H時%M分%S秒\r\n"},
        {315,
         "アップロード元ファイルの削除に失敗しました。\nファイルが別のアプリケーションで"
         "利用されている可能性があります。"},
        {110, "%3.1f%sのファイルが選択されています。"},
        {999, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        // Compares byte for byte, and the streamed id names the case that differed.
        EXPECT_EQ(LoadAppString(c.id), c.bytes) << "id " << c.id;
    }
}

TEST(StringTable, ExplanationNamesTheServiceInUse) {
    setenv("VELKARI_SERVICE_URL", "https://127.0.0.1:4443", 1);
    // The expected text carries a slash after the port that the variable lacks, so the string
    // inserts the address with a trailing slash.
    EXPECT_EQ(LoadAppString(121),
              "Velkari(https://127.0.0.1:4443/)経由でSSL暗号化通信によりファイル転送します。");
    unsetenv("VELKARI_SERVICE_URL");
}

TEST(AppMessageBox, HookSeesTypeAndTextAndAnswers) {
    struct Seen {
        int type;
        std::string text;
    };
    std::vector<Seen> seen;
    auto previous = shell::SetMessageBoxHook([&](int type, const std::string& text) {
        seen.push_back({type, text});
        // Cancel only for the OK/Cancel type, so the return values below show that the hook's
        // answer is passed through unchanged.
        return type == MB_OKCANCEL_INFORMATION ? IDCANCEL : IDOK;
    });
    EXPECT_EQ(AppMessageBox(MB_OKCANCEL_INFORMATION, 505), IDCANCEL);
    EXPECT_EQ(AppMessageBox(MB_ICONERROR, 300), IDOK);
    EXPECT_EQ(AppMessageBox(MB_ICONEXCLAMATION, 4711), IDOK);  // no entry: empty text
    // Restores the earlier hook before the assertions run, so a failing ASSERT below cannot leave
    // the recording hook installed.
    shell::SetMessageBoxHook(std::move(previous));
    ASSERT_EQ(seen.size(), 3u);
    // The recorded type is the raw integer given to AppMessageBox, so this fixes the numeric value
    // of MB_OKCANCEL_INFORMATION at 0x41.
    EXPECT_EQ(seen[0].type, 0x41);
    EXPECT_EQ(seen[0].text, LoadAppString(505));
    EXPECT_EQ(seen[1].text, "Velkariアカウントが設定されていません");
    EXPECT_EQ(seen[2].text, "");
    EXPECT_STREQ(shell::kMessageBoxCaption, "Velkariアップローダ");
}

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// The real box, shown offscreen and answered by a timer once it is up.
TEST(AppMessageBox, RealBoxHasCaptionIconButtonsAndStaysOnTop) {
    struct Case {
        int type;
        QMessageBox::Icon icon;
        bool hasCancel;
        QMessageBox::StandardButton press;
        int expected;
    };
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
        QTimer poll;
        // AppMessageBox blocks in the box's own event loop, so this timer fires from inside it
        // every 10 ms until a modal QMessageBox is active. It then reads the box and presses the
        // chosen button, which ends the call.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            // Stopped first so that a later tick cannot inspect the box again while it is closing.
            poll.stop();
            title = box->windowTitle();
            icon = box->icon();
            cancel = box->button(QMessageBox::Cancel) != nullptr;
            if (cancel) {
                EXPECT_EQ(box->button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
            }
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            appModal = box->windowModality() == Qt::ApplicationModal;
            // Pressing the button returns control to AppMessageBox, whose result is then compared
            // with the expected IDOK or IDCANCEL.
            box->button(c.press)->click();
        });
        poll.start();
        EXPECT_EQ(AppMessageBox(c.type, 303), c.expected);
        // The title, icon and flags were captured inside the timer callback while the box was
        // still open.
        EXPECT_EQ(title.toStdString(), "Velkariアップローダ");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(cancel, c.hasCancel);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(appModal);
    }
}
