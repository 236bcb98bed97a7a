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

QString Shots::nextPath(const QString& name) {
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.png").arg(m_files.size() + 1, 2, 10, QLatin1Char('0')).arg(name));
}

QString Shots::Take(QWidget* window, const QString& name) {
    const QString path = nextPath(name);
    if (!window || !window->grab().save(path)) {
        return {};
    }
    m_files << path;
    return path;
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
