#include "ui/dialog_units.h"

#include <QFontMetrics>

namespace ui {

namespace {

// Rounded a * b / c, as the platform's MulDiv rounds.
int MulDiv(int a, int b, int c) {
    const long long n = static_cast<long long>(a) * b;
    return static_cast<int>(n >= 0 ? (n + c / 2) / c : (n - c / 2) / c);
}

}  // namespace

DialogUnits DialogUnits::ForFont(const QFont& font) {
    // The average width is measured over the 52 Latin letters and rounded as the platform does.
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits units;
    units.baseX = (width / 26 + 1) / 2;
    units.baseY = metrics.height();
    return units;
}

int DialogUnits::ToPixelsX(int du) const {
    return MulDiv(du, baseX, 4);
}

int DialogUnits::ToPixelsY(int du) const {
    return MulDiv(du, baseY, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return QRect(left, top, ToPixelsX(x + cx) - left, ToPixelsY(y + cy) - top);
}

}  // namespace ui
