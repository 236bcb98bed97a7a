#include "app/main_window.h"

#include <QLabel>
#include <QVBoxLayout>

CvelkariuploaderDlg::CvelkariuploaderDlg(const shell::SettingsStore& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle("VelkariUP");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("FILE", this));
}
