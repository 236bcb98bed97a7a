/*
 * Builds Qt dialogs from the resource dialog templates and makes them behave like the platform's
 * dialogs. The constructor uses the template's font for dialog units, sets window flags from the
 * style bits, and makes one widget per control, recording each in m_named for accessible naming.
 * exec and open call BeginRun, which remembers the window underneath and calls OnInitDialog;
 * showEvent then places the first focus. done stops the timers and reactivates the window
 * underneath. Enter, Escape and the close box go through OnEnterKey, OnEscapeKey and OnCloseBox,
 * and item text, images and timers are reached by control id.
 */
#include "ui/dialog_base.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "res/images/images.h"
#include "ui/active_window.h"
#include "ui/section_label.h"
#include "ui/text_limit.h"

namespace ui {

namespace {

const res::DialogTemplate& TemplateOrThrow(int id) {
    const res::DialogTemplate* t = res::FindDialogTemplate(id);
    if (!t) {
        // An unknown id throws from the constructor, before any widget exists.
        throw std::invalid_argument("CDialogBase: no dialog template " + std::to_string(id));
    }
    return *t;
}

QString FromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// A picture or icon static takes the size of what it shows, as on the platform.
void ShowImage(QLabel* label, const QPixmap& image) {
    label->setPixmap(image);
    // The size is in device-independent pixels: a 64 by 64 pixmap at ratio 2 with a frame width of
    // 1 gives a 34 by 34 label.
    const QSize size = image.deviceIndependentSize().toSize();
    const int frame = 2 * label->frameWidth();
    label->resize(size.width() + frame, size.height() + frame);
}

bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool IsPlainEnter(const QKeyEvent& key) {
    // Keypad Enter carries KeypadModifier and so counts as plain; Shift+Enter and Ctrl+Enter do
    // not.
    return IsEnter(key) &&
           (key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier);
}

}  // namespace

CStaticText::CStaticText(const QString& text, bool notify, QWidget* parent)
    : QLabel(text, parent), m_notify(notify) {}

void CStaticText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The signal is emitted only for CS_NOTIFY labels, and only when the left button is released
    // inside the label, so a press dragged off it emits nothing.
    if (m_notify && event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        emit clicked();
    }
}

QString ControlObjectName(int id) {
    return QStringLiteral("IDC_%1").arg(id);
}

CDialogBase::CDialogBase(int templateId, QWidget* parent)
    : QDialog(parent), m_template(TemplateOrThrow(templateId)) {
    // The font must be set before DialogUnits::ForFont reads it; every size and position below is
    // converted with those units.
    setFont(QFont(FromUtf8(m_template.fontFace), m_template.pointSize));
    m_units = DialogUnits::ForFont(font());
    setWindowTitle(FromUtf8(m_template.caption));

    // CustomizeWindowHint drops the default decorations, so only the hints added from style bits
    // appear: without DS_SYSMENU there is no close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    if (m_template.style & res::DS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if (m_template.style & res::DS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (m_template.style & res::DS_TOPMOST) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    setWindowFlags(flags);
    setFixedSize(m_units.ToPixelsX(m_template.cx), m_units.ToPixelsY(m_template.cy));
    CreateControls();
}

CDialogBase::~CDialogBase() = default;

void CDialogBase::CreateControls() {
    for (const res::ControlTemplate& control : m_template.controls) {
        QWidget* widget = CreateControl(control);
        if (control.id != res::IDC_STATIC) {
            widget->setObjectName(ControlObjectName(control.id));
        }
        widget->setGeometry(m_units.ToPixels(control.x, control.y, control.cx, control.cy));
        const auto image = res::ImageForResource(control.image);
        // This runs after setGeometry, so a picture's own size replaces the template's width and
        // height.
        if (auto* label = qobject_cast<QLabel*>(widget); label && image) {
            ShowImage(label, res::ImagePixmap(*image, devicePixelRatioF()));
        }
        if (control.style & res::CS_DISABLED) {
            widget->setEnabled(false);
        }
        if (control.style & res::CS_HIDDEN) {
            widget->setVisible(false);
        }
        if (control.style & res::CS_NOTABSTOP) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        if (const QString name = PictureName(control.image); !name.isEmpty()) {
            widget->setAccessibleName(name);
        }
        // This comes after the style bits, so a CS_HIDDEN control starts with no focus. Its saved
        // policy, including NoFocus from CS_NOTABSTOP, comes back when it is shown.
        FocusOnlyWhileShown(widget);
        m_named.push_back({&control, widget, QString()});
    }
    // This first pass sees only the template texts; BeginRun names the fields again after
    // OnInitDialog.
    NameFields(m_named);
}

QWidget* CDialogBase::CreateControl(const res::ControlTemplate& control) {
    using K = res::ControlKind;
    const QString text = FromUtf8(control.text);
    const uint32_t style = control.style;
    switch (control.kind) {
        case K::PushButton:
        case K::DefPushButton: {
            auto* button = new QPushButton(text, this);
            // Enter is the dialog's to decide (OnEnterKey), whatever the style or the platform
            // theme would have a focused or auto-default button do with it.
            button->setAutoDefault(false);
            button->setDefault(control.kind == K::DefPushButton);
            // The filter lets eventFilter take Enter before the button sees it; check boxes get
            // the same filter below.
            button->installEventFilter(this);
            if (style & res::CS_ICONBUTTON) {
                button->setAccessibleName(text);
                button->setText(QString());
                if (const auto image = res::ImageForResource(control.image)) {
                    button->setIcon(res::ImageIcon(*image));
                    button->setIconSize(res::ImagePixmap(*image).size());
                }
            }
            // Only the OK and Cancel ids are connected here; clicks on any other button reach
            // nothing in this class.
            if (control.id == res::IDC_OK) {
                connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
            } else if (control.id == res::IDC_CANCEL) {
                connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
            }
            return button;
        }
        case K::Text: {
            auto* label = new CStaticText(text, (style & res::CS_NOTIFY) != 0, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Plain text shows a template string containing < or & as written, not as rich text.
            label->setTextFormat(Qt::PlainText);
            return label;
        }
        case K::Picture:
        case K::Icon: {
            auto* label = new CStaticText(QString(), false, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (style & res::CS_SUNKEN) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            }
            return label;
        }
        case K::Edit: {
            if (style & res::CS_MULTILINE) {
                auto* edit = new QPlainTextEdit(text, this);
                // Tab moves the focus on instead of typing a tab, as in the other dialog fields.
                edit->setTabChangesFocus(true);
                edit->setReadOnly((style & res::CS_READONLY) != 0);
                edit->setVerticalScrollBarPolicy(
                    (style & res::CS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                return edit;
            }
            auto* edit = new QLineEdit(text, this);
            edit->setReadOnly((style & res::CS_READONLY) != 0);
            if (style & res::CS_PASSWORD) {
                edit->setEchoMode(QLineEdit::Password);
            }
            return edit;
        }
        case K::GroupBox: {
            auto* box = new QGroupBox(text, this);
            // A frame only: it stays behind the controls it surrounds and lets clicks through.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            // lower() puts the box beneath the sibling widgets already created.
            box->lower();
            return box;
        }
        case K::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        case K::CheckBox: {
            auto* box = new QCheckBox(text, this);
            box->installEventFilter(this);
            return box;
        }
        case K::ListBox: {
            auto* list = new QListWidget(this);
            list->setSortingEnabled((style & res::CS_SORTED) != 0);
            list->setVerticalScrollBarPolicy((style & res::CS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAsNeeded);
            list->setAcceptDrops((style & res::CS_ACCEPTFILES) != 0);
            return list;
        }
    }
    // An unknown kind still gets a widget, so CreateControls always has something to place and
    // name.
    return new QWidget(this);
}

void CDialogBase::BeginRun() {
    // This is taken before the dialog shows, while the active window is still the one underneath.
    m_windowUnder = WindowUnder(this);
    m_focusControl = 0;
    // A GotoDlgCtrl call inside OnInitDialog sets m_focusControl, and showEvent honours it before
    // this flag. The flag only decides whether the first tab stop gets the focus.
    m_focusPending = OnInitDialog();
    NameFields(m_named);  // with the texts and headings the run starts with
}

int CDialogBase::exec() {
    if (isVisible()) {
        return IDCANCEL;  // already running: a second run would start its work twice
    }
    BeginRun();
    return QDialog::exec();
}

void CDialogBase::open() {
    if (isVisible()) {
        return;
    }
    BeginRun();
    QDialog::open();
}

void CDialogBase::done(int result) {
    // Timers stop before the dialog ends, so OnTimer never fires after done.
    for (auto& [id, timer] : m_timers) {
        timer->stop();
    }
    // This is read before QDialog::done hides the dialog; ending a dialog that never showed
    // reactivates nothing.
    const bool wasShown = isVisible();
    QDialog::done(result);
    if (wasShown) {
        ReactivateWindow(m_windowUnder);
    }
}

void CDialogBase::GotoDlgCtrl(int id) {
    if (!isVisible()) {
        // While hidden, only the latest id is kept, and showEvent applies it once.
        m_focusControl = id;
        return;
    }
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void CDialogBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_focusControl != 0) {
        if (QWidget* widget = GetDlgItem(m_focusControl)) {
            widget->setFocus(Qt::OtherFocusReason);
        }
        m_focusControl = 0;
        return;
    }
    if (!m_focusPending) {
        return;
    }
    m_focusPending = false;
    // The first control in template order that is enabled, not hidden and takes Tab focus gets the
    // focus; static controls are skipped.
    for (const res::ControlTemplate& control : m_template.controls) {
        if (control.id == res::IDC_STATIC) {
            continue;
        }
        QWidget* widget = GetDlgItem(control.id);
        if (widget && widget->isEnabled() && !widget->isHidden() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CDialogBase::OnEnterKey() {
    // A focused button of this dialog takes Enter even when it is disabled, and then nothing
    // happens; the default button is not tried.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused && focused->parentWidget() == this) {
        if (focused->isEnabled() && focused->isVisible()) {
            focused->click();
        }
        return;
    }
    // Next comes the first direct child marked default; a disabled or hidden default button
    // swallows Enter. OnOK runs only when no button is default.
    for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault()) {
            if (button->isEnabled() && !button->isHidden()) {
                button->click();
            }
            return;
        }
    }
    OnOK();
}

void CDialogBase::keyPressEvent(QKeyEvent* event) {
    if (IsPlainEnter(*event)) {
        OnEnterKey();
        return;
    }
    if (event->key() == Qt::Key_Escape &&
        (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
        OnEscapeKey();
        return;
    }
    // This is QWidget's handler, not QDialog's, so QDialog's own key handling is never used.
    QWidget::keyPressEvent(event);
}

bool CDialogBase::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!IsEnter(*key)) {
        return QDialog::eventFilter(watched, event);
    }
    // Some platform themes make Enter press the focused button on its release, others click
    // auto-default buttons on the press: neither press nor release reaches a button.
    if (type == QEvent::KeyPress && IsPlainEnter(*key) && !key->isAutoRepeat()) {
        OnEnterKey();
    }
    // Every Enter press and release is swallowed, so a held Enter fires OnEnterKey once, and
    // Shift+Enter on a button does nothing.
    return true;
}

void CDialogBase::closeEvent(QCloseEvent* event) {
    // Closing a dialog that is not on screen takes the normal path, which ends no run.
    if (!isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    // The dialog ends only if OnCloseBox() ends it.
    event->ignore();
    OnCloseBox();
}

void CDialogBase::SetDlgItemText(int id, const std::string& text) {
    const QString value = QString::fromStdString(text);
    QWidget* widget = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
        // A field this label names takes its accessible name from the new text.
        NameFields(m_named);  // a field it labels is named by its text
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // The text limit is for the user's typing; the program's own text is set whole.
        const QValidator* limit = line->validator();
        line->setValidator(nullptr);
        line->setText(value);
        line->setValidator(limit);
        line->setCursorPosition(0);  // shows the start of a long text, as the platform's edits do
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        SetTextUnlimited(plain, value);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(value);
    }
}

std::string CDialogBase::GetDlgItemText(int id) const {
    QWidget* widget = GetDlgItem(id);
    // The order matters: CStaticText is a QLabel, and push buttons and check boxes are
    // QAbstractButtons. An unknown id, a list or a progress bar gives "".
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        return line->text().toStdString();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        return plain->toPlainText().toStdString();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title().toStdString();
    }
    return {};
}

void CDialogBase::SetWindowText(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}

void CDialogBase::SetDlgItemImage(int id, const QPixmap& image) {
    auto* label = Item<QLabel>(id);
    if (label) {
        ShowImage(label, image);
    }
}

void CDialogBase::SetDlgItemLabelImage(int id, int index) {
    SetDlgItemImage(id, res::LabelPixmap(index, devicePixelRatioF()));
    if (auto* label = Item<QLabel>(id)) {
        ShowSectionLabel(label, index, devicePixelRatioF());
        // The heading is a picture of its caption: a screen reader says the caption, and the
        // fields under it are named after it.
        const QString caption = res::LabelCaption(index);
        label->setAccessibleName(caption);
        // Recording the caption makes NameFields treat this label as a section heading for the
        // fields below it.
        for (NamedControl& named : m_named) {
            if (named.widget == label) {
                named.sectionCaption = caption;
            }
        }
        NameFields(m_named);
    }
}

void CDialogBase::SetTimer(int id, int ms) {
    // operator[] adds a null slot for a new id, so each id gets one timer that is reused; calling
    // it again restarts the interval.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(ms);
}

void CDialogBase::KillTimer(int id) {
    if (const auto it = m_timers.find(id); it != m_timers.end()) {
        // An unknown id is ignored, and a stopped timer is kept for the next SetTimer.
        it->second->stop();
    }
}

bool CDialogBase::IsTimerRunning(int id) const {
    const auto it = m_timers.find(id);
    // This is false for an id never set or since killed.
    return it != m_timers.end() && it->second->isActive();
}

}  // namespace ui
