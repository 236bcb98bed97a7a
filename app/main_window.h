#pragma once

#include <QDialog>

#include "app/shell/settings.h"

// The program's main window. Placeholder until the floating FILE window is built.
class CvelkariuploaderDlg : public QDialog {
    Q_OBJECT
public:
    explicit CvelkariuploaderDlg(const shell::SettingsStore& settings, QWidget* parent = nullptr);

private:
    const shell::SettingsStore& m_settings;
};
