// The artwork the windows show: icons read their files only when first drawn or measured, and
// then behave as ordinary file icons (size choice, the @2x file, the disabled look).
#include "res/images/images.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>

TEST(Images, IconsBehaveAsFileIcons) {
    const QIcon button = res::ImageIcon(res::Image::FileButton);
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(button.actualSize(QSize(300, 300)), QSize(110, 110));

    const QImage file = QImage(res::ImagePath(res::Image::FileButton));
    const QPixmap normal = button.pixmap(QSize(110, 110), 1.0);
    EXPECT_EQ(normal.toImage().convertToFormat(file.format()), file);
    EXPECT_EQ(button.pixmap(QSize(110, 110), 2.0).size(), QSize(220, 220));  // the @2x file
    EXPECT_NE(button.pixmap(QSize(110, 110), 1.0, QIcon::Disabled).toImage(), normal.toImage());

    // A copy made before the files were read reads them too.
    const QIcon label = res::LabelIcon(res::Label::Dates);
    QIcon copy = label;
    copy.detach();
    EXPECT_EQ(copy.actualSize(QSize(300, 300)), QSize(125, 25));

    EXPECT_TRUE(res::LabelIcon(6).isNull());
}

TEST(Images, ProgramIconKeepsEverySize) {
    const QIcon icon = res::ProgramIcon();
    EXPECT_EQ(
        icon.availableSizes(),
        (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    EXPECT_EQ(icon.pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
}
