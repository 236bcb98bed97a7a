#include "res/images/images.h"

#include <QFile>
#include <QImage>
#include <iterator>

// Outside any namespace, as the resource initialiser requires.
static void registerImageResource() {
    Q_INIT_RESOURCE(images);
}

namespace res {
namespace {

void ensureRegistered() {
    static const bool registered = [] {
        registerImageResource();
        return true;
    }();
    (void)registered;
}

const char* const kLabelNames[] = {"label_recipients", "label_password", "label_files",
                                   "label_subject",    "label_message",  "label_dates"};

QString pathOf(const char* name) {
    ensureRegistered();
    return QStringLiteral(":/velkari/images/%1.png").arg(QLatin1String(name));
}

const char* nameOf(Image image) {
    switch (image) {
        case Image::FileButton:
            return "file_button";
        case Image::UploadButton:
            return "upload_button";
        case Image::AccountBanner:
            return "account_banner";
        case Image::AppIcon:
            return "app_icon";
    }
    return "";
}

QString at2x(const QString& path) {
    QString result = path;
    result.insert(result.size() - 4, QStringLiteral("@2x"));
    return result;
}

QIcon iconOf(const QString& path) {
    QIcon icon;
    if (!path.isEmpty()) {
        icon.addFile(path);
        icon.addFile(at2x(path));
    }
    return icon;
}

QPixmap pixmapOf(const QString& path, qreal ratio) {
    if (path.isEmpty()) {
        return {};
    }
    const QPixmap base(path);
    if (ratio <= 1.0) {
        return base;
    }
    QPixmap big(at2x(path));
    if (big.isNull()) {
        return base;
    }
    if (ratio != 2.0) {
        big = big.scaled(base.size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    big.setDevicePixelRatio(ratio);
    return big;
}

}  // namespace

std::optional<Image> ImageForResource(int resourceId) {
    switch (resourceId) {
        case 128:
            return Image::AppIcon;
        case 131:
            return Image::FileButton;
        case 138:
            return Image::UploadButton;
        case 140:
            return Image::AccountBanner;
        default:
            return std::nullopt;
    }
}

QString ImagePath(Image image) {
    return pathOf(nameOf(image));
}

QString LabelPath(Label label) {
    return LabelPath(static_cast<int>(label));
}

QString LabelPath(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kLabelNames))) {
        return {};
    }
    return pathOf(kLabelNames[index]);
}

QIcon ImageIcon(Image image) {
    return iconOf(ImagePath(image));
}

QIcon LabelIcon(Label label) {
    return iconOf(LabelPath(label));
}

QIcon LabelIcon(int index) {
    return iconOf(LabelPath(index));
}

QPixmap ImagePixmap(Image image, qreal devicePixelRatio) {
    return pixmapOf(ImagePath(image), devicePixelRatio);
}

QPixmap LabelPixmap(Label label, qreal devicePixelRatio) {
    return pixmapOf(LabelPath(label), devicePixelRatio);
}

QPixmap LabelPixmap(int index, qreal devicePixelRatio) {
    return pixmapOf(LabelPath(index), devicePixelRatio);
}

QIcon ProgramIcon() {
    ensureRegistered();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/velkari/images/icons/%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace res
