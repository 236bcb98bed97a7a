#pragma once

#include "ui/dialog_base.h"

// The about box: the program's icon, name, version and notice, and OK.
class CAboutDlg : public ui::CDialogBase {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The line that names the version, e.g. "バージョン 1.0.0"; found as "aboutVersion".
    static QString VersionText();
};
