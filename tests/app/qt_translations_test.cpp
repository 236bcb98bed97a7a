// Qt's own windows (file dialogs, Save As, standard buttons) speak Japanese.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "app/qt_translations.h"

namespace {

TEST(QtTranslations, QtsOwnDialogTextsAreJapanese) {
    // scripts/setup installs Qt's translations, so they are always there to load.
    ASSERT_TRUE(app::InstallQtTranslations(*QCoreApplication::instance()));
    for (const auto& [context, english] :
         {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "Save As"},
          std::pair{"QPlatformTheme", "Cancel"}}) {
        const QString shown = QCoreApplication::translate(context, english);
        EXPECT_NE(shown, QString::fromLatin1(english)) << context << " " << english;
        EXPECT_TRUE(
            shown.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}"
                                                             "\\x{4e00}-\\x{9fff}]"))))
            << shown.toStdString();
    }
}

}  // namespace
