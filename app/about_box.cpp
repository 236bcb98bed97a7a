#include "app/about_box.h"

#include <QLabel>

#include "res/images/images.h"
#include "res/resource_ids.h"
#include "res/strings.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(res::IDD_ABOUTBOX, parent) {
    setWindowIcon(res::ProgramIcon());
    // Under the copyright line, in the room the box's template leaves there (dialog units).
    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setTextFormat(Qt::PlainText);
    version->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    version->setGeometry(Units().ToPixels(40, 38, 119, 8));
}

QString CAboutDlg::VersionText() {
    return QString::fromStdString(FormatAppString(IDS_VERSION_LINE, VELKARI_VERSION));
}
