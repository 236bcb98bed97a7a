// The artwork the windows show: icons read their files only when first drawn or measured, and
// then behave as ordinary file icons (size choice, the @2x file, the disabled look).
#include "res/images/images.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

namespace {

// The largest difference of one channel between two pictures of one size, compared
// premultiplied: a pixmap's round trip through the platform theme may move a channel by one,
// and colour under full transparency means nothing. -1 when the sizes differ.
int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

}  // namespace

// What matters of an icon: the file drawn at each scale, its size, and a disabled look of its
// own; not the last bit of a channel after the desktop's theme had the pixmap.
TEST(Images, IconsBehaveAsFileIcons) {
    const QIcon button = res::ImageIcon(res::Image::FileButton);
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(button.actualSize(QSize(300, 300)), QSize(110, 110));

    const QImage file(res::ImagePath(res::Image::FileButton));
    const QImage file2x(QString(res::ImagePath(res::Image::FileButton)).replace(".png", "@2x.png"));
    ASSERT_EQ(file2x.size(), QSize(220, 220));
    const QImage normal = button.pixmap(QSize(110, 110), 1.0).toImage();
    const QImage sharp = button.pixmap(QSize(110, 110), 2.0).toImage();
    const int kRoundTrip = 2;
    EXPECT_LE(LargestDifference(normal, file), kRoundTrip);
    EXPECT_GE(LargestDifference(normal, file), 0);
    EXPECT_LE(LargestDifference(sharp, file2x), kRoundTrip);  // the @2x file, not a scaled one
    EXPECT_GE(LargestDifference(sharp, file2x), 0);
    const QImage disabled = button.pixmap(QSize(110, 110), 1.0, QIcon::Disabled).toImage();
    EXPECT_GT(LargestDifference(disabled, file), kRoundTrip);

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
