// What assistive technology is told about the windows' controls, as Qt's accessibility layer
// hands it to the platform bridge: every field's name and the label it is labelled by, the
// pictures' names, and hidden controls kept out of the focus chain.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "platform/settings.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/message_edit_dialog.h"
#include "ui/upload_finish_dialog.h"
#include "ui/user_auth_diag.h"
#include "ui/user_auth_progress_diag.h"

namespace {

QString Name(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

// The widgets `widget` is labelled by (the relation a screen reader follows).
std::vector<QObject*> LabelledBy(QWidget* widget) {
    std::vector<QObject*> labels;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
        labels.push_back(other->object());
    }
    return labels;
}

// The widgets `label` is the label of.
std::vector<QObject*> Labels(QObject* label) {
    std::vector<QObject*> fields;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    for (const auto& [other, relation] : iface->relations(QAccessible::Labelled)) {
        fields.push_back(other->object());
    }
    return fields;
}

QLabel* StaticWithText(const QWidget* dialog, const char* text) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == QString::fromUtf8(text)) {
            return label;
        }
    }
    return nullptr;
}

struct Field {
    int id;
    const char* name;
    const char* label;  // text of the static text it is labelled by, or "" for its heading
    int heading;        // the heading it is labelled by when `label` is ""
};

// Each field is named and labelled as the table says.
void ExpectFields(const QWidget* dialog, std::span<const Field> fields) {
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        QWidget* field = ui::FindControl(dialog, f.id);
        ASSERT_NE(field, nullptr) << f.id;
        EXPECT_EQ(Name(field).toStdString(), f.name);
        QObject* label = *f.label ? StaticWithText(dialog, f.label)
                                  : static_cast<QObject*>(ui::FindControl(dialog, f.heading));
        ASSERT_NE(label, nullptr);
        // Qt's lists tell no labelled-by relation; their label tells what it labels.
        if (qobject_cast<QAbstractItemView*>(field)) {
            EXPECT_EQ(Labels(label), std::vector<QObject*>{field});
        } else {
            EXPECT_EQ(LabelledBy(field), std::vector<QObject*>{label});
        }
    }
}

class AccessibleNames : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
    plat::SettingsStore m_settings{m_dir / "velkariuploader.ini"};
};

TEST_F(AccessibleNames, TransferFieldsAreNamedByTheirSectionAndLabel) {
    CMessageEditDialog dialog(m_settings);
    dialog.open();
    const Field fields[] = {
        {res::IDC_RECIPIENT_NAME1, "宛先 名前1", "名前1", 0},
        {res::IDC_RECIPIENT_ADDR1, "宛先 メールアドレス1", "メールアドレス1", 0},
        {res::IDC_RECIPIENT_NAME1 + 2, "宛先 名前3", "名前3", 0},
        {res::IDC_RECIPIENT_NAME4, "宛先 名前4", "名前4", 0},
        {res::IDC_RECIPIENT_ADDR4, "宛先 メールアドレス4", "メールアドレス4", 0},
        {res::IDC_SUBJECT, "件名", "", res::IDC_LABEL_SUBJECT},
        {res::IDC_MESSAGE, "メッセージ", "", res::IDC_LABEL_MESSAGE},
        {res::IDC_DOWNLOAD_PW, "パスワード", "", res::IDC_LABEL_PASSWORD},
        {res::IDC_FILE_LIST, "ファイル", "", res::IDC_LABEL_FILES},
    };
    ExpectFields(&dialog, fields);
    const std::pair<int, const char*> headings[] = {{res::IDC_LABEL_RECIPIENTS, "宛先"},
                                                    {res::IDC_LABEL_SUBJECT, "件名"},
                                                    {res::IDC_LABEL_MESSAGE, "メッセージ"},
                                                    {res::IDC_LABEL_PASSWORD, "パスワード"},
                                                    {res::IDC_LABEL_FILES, "ファイル"}};
    for (const auto& [id, caption] : headings) {
        EXPECT_EQ(Name(dialog.GetDlgItem(id)).toStdString(), caption);
    }
    dialog.done(IDCANCEL);
}

TEST_F(AccessibleNames, FinishFieldsAreNamedByTheirSection) {
    CFileuploadFinishDiag dialog;
    dialog.open();
    const Field fields[] = {
        {res::IDC_FINISH_RECIPIENTS, "宛先", "", res::IDC_FINISH_LABEL_RECIPIENTS},
        {res::IDC_FINISH_DATES, "日時", "", res::IDC_FINISH_LABEL_DATES},
        {res::IDC_SUBJECT, "件名", "", res::IDC_FINISH_LABEL_SUBJECT},
        {res::IDC_MESSAGE, "メッセージ", "", res::IDC_FINISH_LABEL_MESSAGE},
        {res::IDC_FINISH_FILES, "ファイル", "", res::IDC_FINISH_LABEL_FILES},
    };
    ExpectFields(&dialog, fields);
    dialog.done(IDOK);
}

TEST_F(AccessibleNames, AccountFieldsAreLabelledAndTheBannerSaysWhatItShows) {
    CUserAuthDiag dialog(m_settings);
    dialog.open();
    const Field fields[] = {
        {res::IDC_MAIL_ADDR, "メールアドレス", "メールアドレス", 0},
        {res::IDC_PASSWORD, "パスワード", "パスワード", 0},
    };
    ExpectFields(&dialog, fields);
    EXPECT_EQ(Name(dialog.GetDlgItem(res::IDC_BANNER)).toStdString(),
              LoadAppString(IDS_A11Y_BANNER));
    dialog.done(IDCANCEL);
}

// A progress bar is named by the line above it, and follows it when the line changes.
TEST_F(AccessibleNames, ProgressBarsAreNamedByTheLineAboveThem) {
    CFileuploadProgressDiag upload(m_settings);
    QWidget* bar = upload.GetDlgItem(res::IDC_UPLOAD_PROGRESS);
    EXPECT_EQ(Name(bar).toStdString(), "現在ファイルをアップロード中です...");
    EXPECT_EQ(LabelledBy(bar).size(), 1u);
    upload.SetDlgItemText(res::IDC_PROGRESS_TEXT, LoadAppString(IDS_UPLOAD_DELIVERED));
    EXPECT_EQ(Name(bar).toStdString(), LoadAppString(IDS_UPLOAD_DELIVERED));

    CUserAuthProgressDiag auth;
    auth.SetDlgItemText(res::IDC_PROGRESS_TEXT, "Velkariサーバと通信中です...");
    EXPECT_EQ(Name(auth.GetDlgItem(res::IDC_AUTH_PROGRESS)).toStdString(),
              "Velkariサーバと通信中です...");
}

// A control the window keeps hidden (the FILE window's Setting button) is not offered to the
// keyboard or to assistive technology; one the window shows (remove after upload) is.
TEST_F(AccessibleNames, HiddenControlsAreNotFocusableAndShownOnesAre) {
    ui::CDialogBase main(res::IDD_MAIN);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget* setting = main.GetDlgItem(res::IDC_SETTING_BUTTON);
    EXPECT_FALSE(setting->isVisible());
    EXPECT_EQ(setting->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(setting)->state().focusable);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(setting)->state().invisible);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(main.GetDlgItem(res::IDC_FILE_BUTTON))
                    ->state()
                    .focusable);

    CMessageEditDialog transfer(m_settings);
    QWidget* removeAfter = transfer.GetDlgItem(res::IDC_DELETE_AFTER);
    EXPECT_EQ(removeAfter->focusPolicy(), Qt::NoFocus);  // hidden in the template
    transfer.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&transfer));
    EXPECT_TRUE(removeAfter->isVisible());
    EXPECT_EQ(removeAfter->focusPolicy(), QCheckBox().focusPolicy());
    removeAfter->hide();
    EXPECT_EQ(removeAfter->focusPolicy(), Qt::NoFocus);
    removeAfter->show();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(removeAfter)->state().focusable);
    transfer.done(IDCANCEL);
}

}  // namespace
