#pragma once

#include "ui/dialog_base.h"

// The about box: the program's icon, name and notice, and OK.
class CAboutDlg : public ui::CDialogBase {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
