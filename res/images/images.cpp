#include "res/images/images.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <iterator>
#include <utility>
#include <vector>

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
// The captions beside the badges, drawn by the windows in the palette's text colour.
const char* const kLabelCaptions[] = {"宛先", "パスワード", "ファイル",
                                      "件名", "メッセージ", "日時"};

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

// An icon made of image files that are read only when the icon is first drawn or measured.
// Qt's own file icons decode every file as it is added, so a window would pay for every size
// and both resolutions of its icons before it first shows. Once needed, the files go into an
// ordinary QIcon, which does the choosing and the disabled look.
class LazyFileIconEngine : public QIconEngine {
public:
    struct File {
        QString path;
        QSize size;  // invalid: whatever size the file has
    };

    explicit LazyFileIconEngine(std::vector<File> files) : m_files(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().pixmap(size, 1.0, mode, state);
    }
    // `size` is in device pixels; the loaded icon takes the size in logical pixels and the
    // ratio, so that it picks the @2x file.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return loaded().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return loaded().availableSizes(mode, state);
    }
    bool isNull() override { return m_files.empty(); }
    QString key() const override { return QStringLiteral("VelkariLazyFile"); }
    QIconEngine* clone() const override {
        auto* copy = new LazyFileIconEngine(m_files);
        copy->m_icon = m_icon;  // shares what was read already
        return copy;
    }

private:
    const QIcon& loaded() {
        if (m_icon.isNull()) {
            for (const File& file : m_files) {
                m_icon.addFile(file.path, file.size);
            }
        }
        return m_icon;
    }

    std::vector<File> m_files;
    QIcon m_icon;
};

QIcon lazyIcon(std::vector<LazyFileIconEngine::File> files) {
    // The icon owns its engine.
    return QIcon(new LazyFileIconEngine(std::move(files)));
}

QIcon iconOf(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    return lazyIcon({{path, {}}, {at2x(path), {}}});
}

// Every picture kept is a PNG: reading it as one spares the image reader its probing of the
// format plugins (which loads them) at the first picture a window shows.
QPixmap readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap pixmapOf(const QString& path, qreal ratio) {
    if (path.isEmpty()) {
        return {};
    }
    const QPixmap base = readPng(path);
    if (ratio <= 1.0) {
        return base;
    }
    QPixmap big = readPng(at2x(path));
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

QString LabelCaption(Label label) {
    return LabelCaption(static_cast<int>(label));
}

QString LabelCaption(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kLabelCaptions))) {
        return {};
    }
    return QString::fromUtf8(kLabelCaptions[index]);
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
    std::vector<LazyFileIconEngine::File> files;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        files.push_back(
            {QStringLiteral(":/velkari/images/icons/%1.png").arg(size), QSize(size, size)});
    }
    return lazyIcon(std::move(files));
}

}  // namespace res
