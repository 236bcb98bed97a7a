// velkari-tour: runs the uploader's windows through one whole first use against the service
// named by VELKARI_SERVICE_URL / VELKARI_CA_FILE (normally the local stand-in), writes a PNG of
// every window it passed, prints their paths and the result, and exits 1 if a step failed.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/qt_translations.h"
#include "app/tour/tour.h"

int main(int argc, char** argv) {
    tour::TourOptions options;
    options.outDir = QStringLiteral("velkari-tour");
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--out") && hasValue) {
            options.outDir = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(argv[i], "--mail") && hasValue) {
            options.mail = argv[++i];
        } else if (!std::strcmp(argv[i], "--password") && hasValue) {
            options.password = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--out DIR] [--mail ADDRESS] [--password PASSWORD]\n",
                         argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("velkariuploader");
    QApplication::setOrganizationName("Quillmark");
    if (!app::InstallQtTranslations(app)) {
        std::fprintf(stderr,
                     "Qt's Japanese translations are not installed; its dialogs stay English\n");
    }

    const tour::TourResult result = tour::RunTour(options);
    for (const QString& step : result.steps) {
        std::printf("step: %s\n", qPrintable(step));
    }
    for (const QString& picture : result.pictures) {
        std::printf("picture: %s\n", qPrintable(picture));
    }
    if (!result.historyFile.isEmpty()) {
        std::printf("history: %s\n", qPrintable(result.historyFile));
    }
    if (result.ok) {
        std::printf("tour passed: %lld steps, %lld pictures\n",
                    static_cast<long long>(result.steps.size()),
                    static_cast<long long>(result.pictures.size()));
        return 0;
    }
    std::printf("tour FAILED: %s\n", qPrintable(result.failure));
    return 1;
}
