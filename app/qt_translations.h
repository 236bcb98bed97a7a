#pragma once

class QCoreApplication;

namespace app {

// Installs Qt's own Japanese texts (file dialogs, the Save As window, standard buttons) into
// `app`, so Qt's windows speak the language of the program's own. Returns false when Qt's
// translations are not installed; the windows then stay in Qt's English.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace app
