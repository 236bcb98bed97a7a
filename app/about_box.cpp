#include "app/about_box.h"

#include "res/images/images.h"
#include "res/resource_ids.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(res::IDD_ABOUTBOX, parent) {
    setWindowIcon(res::ProgramIcon());
}
