/*
 * Draws section-label pictures: SectionLabelPixmap writes a resource caption over the resource
 * picture, and ShowSectionLabel puts that pixmap into a QLabel. It does so through a painter
 * object, a child of the label, that repaints the pixmap whenever the label's palette changes.
 * Repeat calls for one label reuse its painter instead of adding another.
 */
#include "ui/section_label.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "res/images/images.h"

namespace ui {

namespace {

// Where the caption sits in the picture, beside the badge and above the rule.
constexpr QRectF kCaptionRect(29, 0, 96, 23);
// A pixel size, fixed like the caption rectangle that the text has to fit.
constexpr int kCaptionPixels = 15;

QFont CaptionFont(QFont font) {
    font.setPixelSize(kCaptionPixels);
    font.setBold(true);
    return font;
}

// Redraws the label's picture when its palette changes; a child of the label.
class SectionLabelPainter : public QObject {
public:
    SectionLabelPainter(QLabel* label, int index, qreal devicePixelRatio)
        : QObject(label), m_label(label), m_index(index), m_ratio(devicePixelRatio) {
        // The filter lets the painter see the label's PaletteChange events, such as a theme
        // switch.
        label->installEventFilter(this);
    }

    void SetIndex(int index, qreal devicePixelRatio) {
        m_index = index;
        m_ratio = devicePixelRatio;
    }

    void Paint() {
        m_label->setPixmap(SectionLabelPixmap(
            m_index, m_label->palette().color(QPalette::WindowText), m_label->font(), m_ratio));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::PaletteChange) {
            Paint();
        }
        // Returning false lets the label go on to handle every event itself.
        return false;
    }

private:
    QLabel* m_label;
    int m_index;
    qreal m_ratio;
};

}  // namespace

QPixmap SectionLabelPixmap(int index, const QColor& ink, const QFont& font,
                           qreal devicePixelRatio) {
    QPixmap picture = res::LabelPixmap(index, devicePixelRatio);
    // With no picture for the index, the null pixmap is returned and no caption is drawn.
    if (picture.isNull()) {
        return picture;
    }
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(ink);
    p.setFont(CaptionFont(font));
    p.drawText(kCaptionRect, Qt::AlignVCenter | Qt::AlignLeft, res::LabelCaption(index));
    return picture;
}

void ShowSectionLabel(QLabel* label, int index, qreal devicePixelRatio) {
    SectionLabelPainter* painter = nullptr;
    for (QObject* child : label->children()) {
        if (auto* found = dynamic_cast<SectionLabelPainter*>(child)) {
            painter = found;
        }
    }
    // A later call only changes the index and ratio, so palette changes keep redrawing the latest
    // label with its current colour.
    if (painter) {
        painter->SetIndex(index, devicePixelRatio);
    } else {
        painter = new SectionLabelPainter(label, index, devicePixelRatio);  // owned by the label
    }
    painter->Paint();
}

}  // namespace ui
