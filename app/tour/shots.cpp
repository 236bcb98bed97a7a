#include "app/tour/shots.h"

#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

#include "ui/message_box.h"

namespace tour {

Shots::Shots(QString folder) : m_folder(std::move(folder)) {
    QDir().mkpath(m_folder);
}

QPalette DarkPalette() {
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xee, 0xee, 0xee);
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

QString Shots::nextPath(const QString& name) {
    ++m_taken;
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.png").arg(m_taken, 2, 10, QLatin1Char('0')).arg(name));
}

QString Shots::Take(QWidget* window, const QString& name) {
    const QString path = nextPath(name);
    if (!window || !window->grab().save(path)) {
        return {};
    }
    m_files << path;
    QString dark = path;
    dark.replace(dark.size() - 4, 4, QStringLiteral("-dark.png"));
    if (takeDark(window, dark)) {
        m_files << dark;
    }
    return path;
}

// The window goes dark for the picture as under a dark theme: everything in it that does not
// choose its own colours takes the dark ones. (The application palette would reach the widgets
// only through posted events.)
bool Shots::takeDark(QWidget* window, const QString& path) {
    const bool ownPalette = window->testAttribute(Qt::WA_SetPalette);
    const QPalette previous = window->palette();
    window->setPalette(DarkPalette());
    const bool saved = window->grab().save(path);
    window->setPalette(ownPalette ? previous : QPalette());
    return saved;
}

QString Shots::TakeMessageBox(int type, const QString& text, const QString& name,
                              const QString& detail) {
    const auto box = ui::CreateMessageBox(type, text.toStdString(), detail.toStdString());
    // The box lays itself out when shown; show it unfocused for the picture only.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
    const QString path = Take(box.get(), name);
    box->hide();
    return path;
}

}  // namespace tour
