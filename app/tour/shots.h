#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tour {

// Writes pictures of windows as numbered PNG files ("03-transfer.png") into one folder.
class Shots {
public:
    explicit Shots(QString folder);

    // Renders `window` as it is now; returns the file's path, or "" when it could not be written.
    QString Take(QWidget* window, const QString& name);
    // Renders the message box the program would show for (type, text) and saves it.
    QString TakeMessageBox(int type, const QString& text, const QString& name,
                           const QString& detail = {});

    const QString& Folder() const { return m_folder; }
    const QStringList& Files() const { return m_files; }

private:
    QString nextPath(const QString& name);

    QString m_folder;
    QStringList m_files;
};

}  // namespace tour
