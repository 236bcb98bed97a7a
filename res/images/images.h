#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

// The program's artwork, kept as PNG files (1x and @2x) in res/images/ and built into the
// program as a Qt resource. Load it through these functions: they make sure the resource is
// registered even when the library is linked statically.
namespace res {

enum class Image {
    FileButton,     // 110 x 110, the main window's FILE button
    UploadButton,   // 64 x 64, the transfer dialog's Upload button
    AccountBanner,  // 415 x 36, the account dialog's banner
    AppIcon,        // 32 x 32, the program icon as a static icon shows it (about box)
};

// The six 125 x 25 label images, in the order of the original strip. Each holds a badge and a
// rule; the caption (LabelCaption) is drawn over it at x = 29 in the palette's text colour.
enum class Label {
    Recipients = 0,
    Password = 1,
    Files = 2,
    Subject = 3,
    Message = 4,
    Dates = 5,
};

// The image kept for an image number of the dialog templates: 128 program icon, 131 FILE
// button, 138 Upload button, 140 account banner. 137 is the strip of label images (use the
// Label functions); other numbers give nullopt.
std::optional<Image> ImageForResource(int resourceId);

// Resource path of the 1x file, e.g. ":/velkari/images/file_button.png".
QString ImagePath(Image image);
QString LabelPath(Label label);
QString LabelPath(int index);       // 0..5 as above; "" outside
QString LabelCaption(Label label);  // "宛先", "パスワード", ...
QString LabelCaption(int index);    // 0..5 as above; "" outside

// The image with its @2x form, for buttons and labels (QIcon picks the form for the screen).
QIcon ImageIcon(Image image);
QIcon LabelIcon(Label label);
QIcon LabelIcon(int index);

// The image as a pixmap at its logical size for a device pixel ratio (1 or 2 pick the file
// drawn for it; other ratios scale the nearest).
QPixmap ImagePixmap(Image image, qreal devicePixelRatio = 1.0);
QPixmap LabelPixmap(Label label, qreal devicePixelRatio = 1.0);
QPixmap LabelPixmap(int index, qreal devicePixelRatio = 1.0);

// The program icon in every size kept (16 ... 256), for the window and the desktop.
QIcon ProgramIcon();

}  // namespace res
