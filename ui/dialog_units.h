#pragma once

#include <QFont>
#include <QRect>

namespace ui {

// Dialog units as the platform defines them: horizontally a quarter of the dialog font's average
// character width, vertically an eighth of its height. Layouts in dialog units therefore keep
// their proportions with any font size and screen scale.
struct DialogUnits {
    int baseX = 4;  // average character width in pixels
    int baseY = 8;  // character height in pixels

    static DialogUnits ForFont(const QFont& font);

    int ToPixelsX(int du) const;
    int ToPixelsY(int du) const;
    // Both corners are converted, so neighbouring controls keep touching.
    QRect ToPixels(int x, int y, int cx, int cy) const;
};

}  // namespace ui
