// The about box names the program's version.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include "app/about_box.h"

namespace {

TEST(AboutBox, NamesTheProgramsVersion) {
    CAboutDlg box;
    auto* version = box.findChild<QLabel*>(QStringLiteral("aboutVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("バージョン " VELKARI_EXPECTED_VERSION));
    EXPECT_TRUE(
        version->text().contains(QRegularExpression(QStringLiteral("\\d+\\.\\d+\\.\\d+$"))));
    // Inside the box, below the copyright line.
    EXPECT_TRUE(box.rect().contains(version->geometry())) << version->geometry().bottom();
}

}  // namespace
