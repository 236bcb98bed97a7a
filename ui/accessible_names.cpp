#include "ui/accessible_names.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "res/resource_ids.h"
#include "res/strings.h"

namespace ui {

namespace {

using K = res::ControlKind;

// How far (dialog units) a label may sit above its field, and off its left edge.
constexpr int kAboveGap = 12;
constexpr int kEdgeSlack = 2;
// The first line of a field: a label on this band beside it is on its row.
constexpr int kRowHeight = 14;

bool IsField(K kind) {
    return kind == K::Edit || kind == K::ListBox || kind == K::ProgressBar;
}

QLabel* TextLabel(const NamedControl& c) {
    if (c.control->kind != K::Text) {
        return nullptr;
    }
    auto* label = qobject_cast<QLabel*>(c.widget);
    return label && !label->text().isEmpty() ? label : nullptr;
}

// The static text on the field's row nearest left of it, else the one just above its left edge.
const NamedControl* LabelOf(const res::ControlTemplate& field,
                            std::span<const NamedControl> controls) {
    const NamedControl* beside = nullptr;
    const NamedControl* above = nullptr;
    for (const NamedControl& c : controls) {
        if (!TextLabel(c)) {
            continue;
        }
        const res::ControlTemplate& l = *c.control;
        const int middle = l.y + l.cy / 2;
        const bool onRow = middle >= field.y && middle <= field.y + std::min(field.cy, kRowHeight);
        if (onRow && l.x + l.cx <= field.x + kEdgeSlack &&
            (!beside || l.x + l.cx > beside->control->x + beside->control->cx)) {
            beside = &c;
        }
        const int gap = field.y - (l.y + l.cy);
        if (std::abs(l.x - field.x) <= kEdgeSlack && gap >= 0 && gap <= kAboveGap &&
            (!above || l.y > above->control->y)) {
            above = &c;
        }
    }
    return beside ? beside : above;
}

// The nearest section heading whose top is above the field's.
const NamedControl* SectionOf(const res::ControlTemplate& field,
                              std::span<const NamedControl> controls) {
    const NamedControl* section = nullptr;
    for (const NamedControl& c : controls) {
        if (c.sectionCaption.isEmpty() || c.control->y >= field.y || c.control->x > field.x) {
            continue;
        }
        if (!section || c.control->y > section->control->y) {
            section = &c;
        }
    }
    return section;
}

QString FieldInSection(const QString& caption, const QString& label) {
    std::string format = LoadAppString(IDS_A11Y_FIELD_IN_SECTION);
    for (const std::string& part : {caption.toStdString(), label.toStdString()}) {
        if (const size_t at = format.find("%s"); at != std::string::npos) {
            format.replace(at, 2, part);
        }
    }
    return QString::fromStdString(format);
}

// Takes the focus policy away while the widget is hidden, and gives it back when it shows.
class FocusWhileShown : public QObject {
public:
    explicit FocusWhileShown(QWidget* widget)
        : QObject(widget), m_widget(widget), m_policy(widget->focusPolicy()) {
        widget->installEventFilter(this);
        if (widget->isHidden()) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_widget) {
            return false;
        }
        if (event->type() == QEvent::HideToParent && m_widget->focusPolicy() != Qt::NoFocus) {
            m_policy = m_widget->focusPolicy();
            m_widget->setFocusPolicy(Qt::NoFocus);
        } else if (event->type() == QEvent::ShowToParent) {
            m_widget->setFocusPolicy(m_policy);
        }
        return false;
    }

private:
    QWidget* m_widget;  // the parent
    Qt::FocusPolicy m_policy;
};

}  // namespace

void NameFields(std::span<const NamedControl> controls) {
    // A heading labels the first field under it with no label of its own; headings set since
    // the last pass may have moved that field to another section.
    for (const NamedControl& c : controls) {
        if (auto* heading = qobject_cast<QLabel*>(c.widget);
            heading && !c.sectionCaption.isEmpty()) {
            heading->setBuddy(nullptr);
        }
    }
    for (const NamedControl& c : controls) {
        if (!IsField(c.control->kind)) {
            continue;
        }
        const NamedControl* label = LabelOf(*c.control, controls);
        const NamedControl* section = SectionOf(*c.control, controls);
        const QString labelText = label ? TextLabel(*label)->text() : QString();
        const QString caption = section ? section->sectionCaption : QString();
        const QString name = !labelText.isEmpty() && !caption.isEmpty()
                                 ? FieldInSection(caption, labelText)
                                 : (labelText.isEmpty() ? caption : labelText);
        // Set only when it changed: each change is announced to assistive technology.
        if (!name.isEmpty() && name != c.widget->accessibleName()) {
            c.widget->setAccessibleName(name);
        }
        if (label) {
            TextLabel(*label)->setBuddy(c.widget);
        } else if (section) {
            auto* heading = qobject_cast<QLabel*>(section->widget);
            if (heading && !heading->buddy()) {
                heading->setBuddy(c.widget);
            }
        }
    }
}

QString PictureName(int imageId) {
    switch (imageId) {
        case res::IDB_BANNER:
            return QString::fromStdString(LoadAppString(IDS_A11Y_BANNER));
        case res::IDI_APP:
            return QString::fromStdString(LoadAppString(IDS_A11Y_APP_ICON));
        default:
            return {};
    }
}

void FocusOnlyWhileShown(QWidget* widget) {
    new FocusWhileShown(widget);  // owned by the widget
}

}  // namespace ui
