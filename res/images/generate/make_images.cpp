// Draws the program's artwork with QPainter and writes it as PNG files, each at 1x and 2x
// ("name.png" and "name@2x.png"), plus the program icon in the sizes desktops ask for.
// The PNGs are kept in the repository; run this again only when the artwork changes:
//   velkari-make-images <repo>/res
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// Shared palette: kBlue fills badges and arrows, kBlueDark outlines and text and gradient ends,
// kBlueLight the folded corner, kTeal the label rules and the banner's bottom strip.
const QColor kBlue(0x1d, 0x5f, 0xb3);
const QColor kBlueDark(0x12, 0x3f, 0x7a);
const QColor kBlueLight(0xe6, 0xef, 0xfa);
const QColor kTeal(0x1a, 0x9e, 0x8f);

using Draw = std::function<void(QPainter&)>;

// The image is logical * scale pixels and transparent to start, and the painter is scaled so every
// draw callback works in logical units: 110 x 110 at scale 2 gives 220 x 220 pixels from the same
// code.
QImage render(QSize logical, qreal scale, const Draw& draw) {
    QImage image(logical * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    draw(p);
    return image;
}

bool save(const QDir& dir, const QString& name, QSize logical, const Draw& draw) {
    bool ok = render(logical, 1, draw).save(dir.filePath(name + ".png"));
    // Both files are written even if the first fails, because the call comes before && ok and so
    // is never short-circuited; only the 1x path is printed.
    ok = render(logical, 2, draw).save(dir.filePath(name + "@2x.png")) && ok;
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(dir.filePath(name + ".png")));
    return ok;
}

QFont latinFont(qreal px, bool bold) {
    QFont f("DejaVu Sans");
    // Pixel size is rounded to an integer: the Upload caption's 11.5 becomes 12.
    f.setPixelSize(qRound(px));
    f.setBold(bold);
    return f;
}

QFont japaneseFont(qreal px) {
    QFont f("IPAPGothic");
    f.setPixelSize(qRound(px));
    return f;
}

// An upward arrow centred on (cx, top..bottom), drawn as one filled shape.
QPainterPath upArrow(qreal cx, qreal top, qreal bottom, qreal width) {
    // Head height and shaft half-width are fractions of the full width: at width 30 the head is
    // 16.5 tall and the shaft 13.2 wide.
    const qreal head = width * 0.55;
    const qreal shaft = width * 0.22;
    QPainterPath path;
    path.moveTo(cx, top);
    path.lineTo(cx + width / 2, top + head);
    path.lineTo(cx + shaft, top + head);
    path.lineTo(cx + shaft, bottom);
    path.lineTo(cx - shaft, bottom);
    path.lineTo(cx - shaft, top + head);
    path.lineTo(cx - width / 2, top + head);
    path.closeSubpath();
    return path;
}

// A sheet of paper with a folded corner.
QPainterPath sheet(const QRectF& r, qreal fold) {
    QPainterPath path;
    // The top edge stops fold short of the right corner and a diagonal cuts across, so fold is
    // both the cut's width and its height.
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}

void drawFileButton(QPainter& p) {
    // 110 x 110: a sheet with an upward arrow and the word FILE beneath.
    const QRectF page(27, 6, 56, 70);
    const qreal fold = 16;
    p.setPen(QPen(kBlueDark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(sheet(page, fold));
    // An open path of two edges: drawPath fills it as the closed triangle and strokes only those
    // two edges, still with the dark pen.
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    p.setBrush(kBlueLight);
    p.drawPath(corner);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // With the page at y 6 to 76, the arrow runs from 28 to 66, centred at x 55 and 30 wide.
    p.drawPath(upArrow(page.center().x(), page.top() + 22, page.bottom() - 10, 30));
    p.setPen(kBlueDark);
    p.setFont(latinFont(22, true));
    p.drawText(QRectF(0, 80, 110, 28), Qt::AlignCenter, "FILE");
}

void drawBadge(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(r, 4, 4);
}

// The glyphs of the six label images, each inside a 21 x 21 badge at (2, 2).
void glyphRecipients(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Coordinates are in the 125 x 25 label space, inside the badge from 2 to 23; the body curve
    // is closed by a straight line back along y 19.
    p.drawEllipse(QPointF(12.5, 8.5), 3.6, 3.6);
    QPainterPath body;
    body.moveTo(5.5, 19);
    body.cubicTo(5.5, 12.5, 19.5, 12.5, 19.5, 19);
    body.closeSubpath();
    p.drawPath(body);
}

void glyphPassword(QPainter& p) {
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: 0 to 180 * 16 draws the upper half of the ellipse,
    // ending at x 8.5 and 16.5 on y 9, where the two short lines carry it down into the body.
    p.drawArc(QRectF(8.5, 4.5, 8, 9), 0, 180 * 16);
    p.drawLine(QPointF(8.5, 9), QPointF(8.5, 11));
    p.drawLine(QPointF(16.5, 9), QPointF(16.5, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6.5, 10.5, 12, 9), 1.5, 1.5);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(12.5, 14.5), 1.5, 1.5);
}

void glyphFiles(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(sheet(QRectF(7.5, 5, 11, 15), 4));
    p.setPen(QPen(kBlue, 1.2));
    p.drawLine(QPointF(9.5, 12), QPointF(16.5, 12));
    p.drawLine(QPointF(9.5, 15), QPointF(16.5, 15));
}

void glyphSubject(QPainter& p) {
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 8), QPointF(18, 8));
    p.drawLine(QPointF(12.5, 8), QPointF(12.5, 18.5));
}

void glyphMessage(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(5.5, 6, 14, 10), 2.5, 2.5);
    bubble.moveTo(8.5, 15.5);
    bubble.lineTo(8.5, 20);
    bubble.lineTo(12.5, 15.5);
    bubble.closeSubpath();
    // The tail overlaps the body's bottom edge by half a unit; under the path's default odd-even
    // fill that overlap would be left empty, so simplified() merges both into one outline first.
    p.drawPath(bubble.simplified());
}

void glyphDates(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 6.5, 14, 13), 1.5, 1.5);
    p.setBrush(kBlue);
    p.drawRect(QRectF(6.5, 10, 12, 8.5));
    p.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Three columns at x 8, 11.5 and 15 and two rows at y 11.5 and 15, each cell 2 units
            // square.
            p.drawRect(QRectF(8 + col * 3.5, 11.5 + row * 3.5, 2, 2));
        }
    }
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 4.5), QPointF(9, 7.5));
    p.drawLine(QPointF(16, 4.5), QPointF(16, 7.5));
}

// Badge and rule only: the windows draw the caption in the palette's text colour, so it reads
// on dark themes as well as light ones.
Draw label(void (*glyph)(QPainter&)) {
    // The glyph pointer is captured by value, so each Draw keeps its own; the 1.5-unit rule at y
    // 23.25 covers 22.5 to 24, inside the 25-unit height.
    return [glyph](QPainter& p) {
        drawBadge(p, QRectF(2, 2, 21, 21));
        glyph(p);
        p.setPen(QPen(kTeal, 1.5));
        p.drawLine(QPointF(29, 23.25), QPointF(123, 23.25));
    };
}

void drawUploadButton(QPainter& p) {
    // 64 x 64: a rounded tile with an arrow rising from a tray.
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, kBlue.lighter(115));
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setBrush(Qt::white);
    p.drawPath(upArrow(32, 9, 36, 24));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // No brush, so the open tray path is only stroked and not filled as a closed shape; the
    // arrow's foot at y 36 sits between its walls, which rise from 41 to 33.
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(15, 33);
    tray.lineTo(15, 41);
    tray.lineTo(49, 41);
    tray.lineTo(49, 33);
    p.drawPath(tray);
    p.setPen(Qt::white);
    p.setFont(latinFont(11.5, true));
    p.drawText(QRectF(0, 44, 64, 16), Qt::AlignCenter, "Upload");
}

void drawShield(QPainter& p, const QRectF& r, const QColor& fill, const QColor& mark) {
    QPainterPath shield;
    shield.moveTo(r.center().x(), r.top());
    // Four cubic curves run clockwise from the top centre, each starting where the last ended, so
    // the outline returns to its start without closeSubpath.
    shield.cubicTo(r.center().x() + r.width() * 0.3, r.top() + r.height() * 0.1, r.right(),
                   r.top() + r.height() * 0.12, r.right(), r.top() + r.height() * 0.12);
    shield.cubicTo(r.right(), r.top() + r.height() * 0.6, r.center().x() + r.width() * 0.2,
                   r.bottom() - r.height() * 0.1, r.center().x(), r.bottom());
    shield.cubicTo(r.center().x() - r.width() * 0.2, r.bottom() - r.height() * 0.1, r.left(),
                   r.top() + r.height() * 0.6, r.left(), r.top() + r.height() * 0.12);
    shield.cubicTo(r.left(), r.top() + r.height() * 0.12, r.center().x() - r.width() * 0.3,
                   r.top() + r.height() * 0.1, r.center().x(), r.top());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shield);
    p.setBrush(mark);
    // For the banner's 20 x 24 shield at y 5, the arrow runs from 9.8 to 23.72 and is 11 wide.
    p.drawPath(upArrow(r.center().x(), r.top() + r.height() * 0.2, r.bottom() - r.height() * 0.22,
                       r.width() * 0.55));
}

void drawBanner(QPainter& p) {
    // 415 x 36: the service's name and promise on a blue band. The account dialog shows the
    // left 340 pixels or so, so everything that says something stays there.
    QLinearGradient g(0, 0, 415, 0);
    g.setColorAt(0, kBlueDark);
    g.setColorAt(1, kBlue);
    p.fillRect(QRectF(0, 0, 415, 36), g);
    // A 3-pixel strip along the bottom; the text boxes are 33 tall so they centre on the band
    // above it.
    p.fillRect(QRectF(0, 33, 415, 3), kTeal);
    drawShield(p, QRectF(10, 5, 20, 24), Qt::white, kBlue);
    p.setPen(Qt::white);
    p.setFont(latinFont(19, true));
    p.drawText(QRectF(38, 0, 90, 33), Qt::AlignVCenter | Qt::AlignLeft, "Velkari");
    p.setPen(QColor(255, 255, 255, 110));
    p.drawLine(QPointF(128.5, 9), QPointF(128.5, 25));
    p.setPen(Qt::white);
    p.setFont(japaneseFont(13));
    p.drawText(QRectF(138, 0, 200, 33), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8("暗号化ファイル転送サービス"));
}

void drawAppIcon(QPainter& p, qreal size) {
    // Laid out on a 64-unit grid and scaled to size: app_icon passes 32 for half scale, and save's
    // 2x pass doubles it back to 64 pixels.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, kBlue.lighter(120));
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    drawShield(p, QRectF(14, 9, 36, 46), Qt::white, kBlue);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <res folder>\n", argv[0]);
        // Exit 2 for bad usage, 1 when any file failed, 0 when all were written.
        return 2;
    }
    QDir res(QString::fromLocal8Bit(argv[1]));
    // The result of mkpath is not checked; if it fails, the saves below report FAILED.
    res.mkpath("images");
    const QDir images(res.filePath("images"));
    // Each save runs before && ok, so one failure never skips the rest, and ok ends false if any
    // failed.
    bool ok = save(images, "file_button", {110, 110}, drawFileButton);
    ok = save(images, "label_recipients", {125, 25}, label(glyphRecipients)) && ok;
    ok = save(images, "label_password", {125, 25}, label(glyphPassword)) && ok;
    ok = save(images, "label_files", {125, 25}, label(glyphFiles)) && ok;
    ok = save(images, "label_subject", {125, 25}, label(glyphSubject)) && ok;
    ok = save(images, "label_message", {125, 25}, label(glyphMessage)) && ok;
    ok = save(images, "label_dates", {125, 25}, label(glyphDates)) && ok;
    ok = save(images, "upload_button", {64, 64}, drawUploadButton) && ok;
    ok = save(images, "account_banner", {415, 36}, drawBanner) && ok;
    ok = save(images, "app_icon", {32, 32}, [](QPainter& p) { drawAppIcon(p, 32); }) && ok;

    // Desktop icon theme sizes, each drawn at its own size rather than scaled down.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // arg fills both %1 markers, so 48 gives "48x48".
        const QString dir = QString("desktop/icons/hicolor/%1x%1/apps").arg(size);
        res.mkpath(dir);
        const QString file = res.filePath(dir + "/velkariuploader.png");
        const bool saved =
            render({size, size}, 1, [size](QPainter& p) { drawAppIcon(p, size); }).save(file);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
        ok = saved && ok;
    }
    return ok ? 0 : 1;
}
