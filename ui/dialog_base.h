#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "res/dialog_templates.h"
#include "ui/accessible_names.h"
#include "ui/dialog_units.h"
#include "ui/message_box.h"

class QTimer;

namespace ui {

// A static text. Reports clicks when its template asks for it (CS_NOTIFY).
class CStaticText : public QLabel {
    Q_OBJECT
public:
    CStaticText(const QString& text, bool notify, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_notify;
};

// Name under which a control with this id can be found among the dialog's children.
QString ControlObjectName(int id);

// The control with this id in `dialog`, or nullptr (also when it is not a T).
template <class T = QWidget>
T* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<T*>(ControlObjectName(id), Qt::FindDirectChildrenOnly);
}

// The base of every dialog of the program: a window built from its template in res/, with
// controls found by id, modal runs that return IDOK (1) or IDCANCEL (2), timers with fixed ids,
// and one place where each dialog decides what Enter, Esc and the close box do.
//
// A run starts with exec() (blocking) or open() (returns at once; finished(int) reports the
// result). Either one calls OnInitDialog() first, on every run: a dialog object may be run again.
class CDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit CDialogBase(int templateId, QWidget* parent = nullptr);
    ~CDialogBase() override;

    int exec() override;
    void open() override;
    int DoModal() { return exec(); }

    // Ends the run with `result` (IDOK, IDCANCEL); stops every timer of the dialog.
    void EndDialog(int result) { done(result); }
    void done(int result) override;

    // accept() and reject() go through OnOK() and OnCancel(), so the dialog's own rules hold.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    QWidget* GetDlgItem(int id) const { return FindControl<QWidget>(this, id); }
    template <class T>
    T* Item(int id) const {
        return FindControl<T>(this, id);
    }

    // Text of a control (static, button, edit, group box), UTF-8.
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetWindowText(const std::string& text);

    // Shows `image` in a picture or icon static; the control takes the picture's size.
    void SetDlgItemImage(int id, const QPixmap& image);
    // Shows section label `index` (res::Label) in an icon static, its caption in the text colour.
    void SetDlgItemLabelImage(int id, int index);

    // Timer `id` calls OnTimer(id) every `ms` milliseconds until KillTimer(id) or the end of
    // the run. Setting a running timer again restarts it with the new period.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;

    const res::DialogTemplate& Template() const { return m_template; }
    const DialogUnits& Units() const { return m_units; }

protected:
    // Called at the start of every run, before the window shows. Return true to give the
    // focus to the first control that takes it (template order), false after GotoDlgCtrl().
    virtual bool OnInitDialog() { return true; }
    // Gives the keyboard focus to control `id`, at once or, before the window shows, as it shows.
    void GotoDlgCtrl(int id);
    virtual void OnTimer(int id) { (void)id; }

    // Button 1, and Enter when neither a focused push button nor a default button is there to
    // press. Ends the run with IDOK.
    virtual void OnOK() { EndDialog(IDOK); }
    // Button 2, Esc and the close box unless the dialog says otherwise. Ends with IDCANCEL.
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Enter (or Return) without Shift, Ctrl or Alt: clicks the focused push button, else the
    // default button, else OnOK().
    virtual void OnEnterKey();
    virtual void OnEscapeKey() { OnCancel(); }
    virtual void OnCloseBox() { OnCancel(); }

    void keyPressEvent(QKeyEvent* event) override;
    // Enter on a button comes to OnEnterKey() and never reaches the button itself.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateControl(const res::ControlTemplate& control);
    void BeginRun();

    const res::DialogTemplate& m_template;
    DialogUnits m_units;
    std::map<int, QTimer*> m_timers;    // children of the dialog
    std::vector<NamedControl> m_named;  // every control, in template order (children)
    bool m_focusPending = false;
    int m_focusControl = 0;  // GotoDlgCtrl() before the window showed; 0 for none
    // The window that was active when the run began: active again once the run has ended.
    QPointer<QWidget> m_windowUnder;
};

}  // namespace ui
