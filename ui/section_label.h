#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

class QLabel;

namespace ui {

// Section label `index` (res::Label) as a pixmap: the picture's badge and rule with the caption
// written in `ink` with `font`, at its 125 x 25 logical size for `devicePixelRatio`.
QPixmap SectionLabelPixmap(int index, const QColor& ink, const QFont& font, qreal devicePixelRatio);

// Shows section label `index` in `label`, its caption in the label's text colour, and draws it
// again whenever the label's palette changes (a dark theme, a palette set on the window).
void ShowSectionLabel(QLabel* label, int index, qreal devicePixelRatio);

}  // namespace ui
