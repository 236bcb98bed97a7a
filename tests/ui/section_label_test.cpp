// The section labels' captions follow the palette, so they read on light and dark themes.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPalette>

#include "res/dialog_templates.h"
#include "res/images/images.h"
#include "res/resource_ids.h"
#include "ui/dialog_base.h"
#include "ui/section_label.h"

namespace {

QPalette Themed(const QColor& window, const QColor& text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

const QPalette kLight = Themed(QColor(0xef, 0xef, 0xef), QColor(0x10, 0x10, 0x10));
const QPalette kDark = Themed(QColor(0x2a, 0x2a, 0x2e), QColor(0xee, 0xee, 0xee));

// Luminance (0..255) of the caption's ink as rendered: of the pixel in the caption area that
// stands out most from the window colour.
int CaptionInk(QWidget* label, const QColor& window) {
    const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shot.devicePixelRatio();
    const int background = qGray(window.rgb());
    int ink = background;
    for (int y = 0; y < int(22 * scale); ++y) {
        for (int x = int(29 * scale); x < shot.width(); ++x) {
            const int gray = qGray(shot.pixel(x, y));
            if (std::abs(gray - background) > std::abs(ink - background)) {
                ink = gray;
            }
        }
    }
    return ink;
}

TEST(SectionLabel, CaptionIsDrawnInThePalettesTextColour) {
    for (const QPalette* palette : {&kLight, &kDark}) {
        const QColor window = palette->color(QPalette::Window);
        const int background = qGray(window.rgb());
        const int text = qGray(palette->color(QPalette::WindowText).rgb());
        for (int index = 0; index < 6; ++index) {
            SCOPED_TRACE(res::LabelCaption(index).toStdString());
            QWidget parent;
            parent.setPalette(*palette);
            parent.setAutoFillBackground(true);
            auto* label = new QLabel(&parent);
            ui::ShowSectionLabel(label, index, 1.0);
            label->resize(res::kLabelImageWidth, res::kLabelImageHeight);
            const int ink = CaptionInk(label, window);
            // The caption stands out from the window and lies on the text colour's side of it.
            EXPECT_GT(std::abs(ink - background), 120) << ink << " on " << background;
            EXPECT_EQ(ink > background, text > background) << ink << " on " << background;
        }
    }
}

TEST(SectionLabel, DialogLabelFollowsAPaletteSetLater) {
    ui::CDialogBase dialog(res::IDD_TRANSFER);
    dialog.SetDlgItemLabelImage(res::IDC_LABEL_SUBJECT, res::LABEL_SUBJECT);
    auto* label = ui::FindControl<QLabel>(&dialog, res::IDC_LABEL_SUBJECT);
    ASSERT_NE(label, nullptr);
    // The control keeps the picture's size, as its template laid it out.
    EXPECT_EQ(label->size() - QSize(2, 2) * label->frameWidth(),
              QSize(res::kLabelImageWidth, res::kLabelImageHeight));

    dialog.setPalette(kDark);
    dialog.setAutoFillBackground(true);
    const int ink = CaptionInk(label, kDark.color(QPalette::Window));
    EXPECT_GT(ink, qGray(kDark.color(QPalette::Window).rgb()) + 120) << ink;

    dialog.setPalette(kLight);
    const int lightInk = CaptionInk(label, kLight.color(QPalette::Window));
    EXPECT_LT(lightInk, qGray(kLight.color(QPalette::Window).rgb()) - 120) << lightInk;
}

}  // namespace
