#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

namespace tour {

// Writes pictures of windows as numbered PNG files into one folder, each in the palette the
// window has ("03-transfer.png") and again in a dark palette ("03-transfer-dark.png"), so a
// person can check that everything reads on both.
class Shots {
public:
    explicit Shots(QString folder);

    // Renders `window` as it is now, then in the dark palette; returns the first file's path, or
    // "" when it could not be written.
    QString Take(QWidget* window, const QString& name);
    // Renders the message box the program would show for (type, text) and saves it.
    QString TakeMessageBox(int type, const QString& text, const QString& name,
                           const QString& detail = {});

    const QString& Folder() const { return m_folder; }
    const QStringList& Files() const { return m_files; }

private:
    QString nextPath(const QString& name);
    bool takeDark(QWidget* window, const QString& path);

    QString m_folder;
    QStringList m_files;
    int m_taken = 0;
};

// A dark palette such as dark desktop themes give (light text on dark grey).
QPalette DarkPalette();

}  // namespace tour
