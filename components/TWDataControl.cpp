#include "TWDataControl.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace {

const char* const kTagField = "tagField";
const char* const kGroup = "group";
const char* const kFieldNotNull = "fieldNotNull";
const char* const kIniSection = "iniSection";
const char* const kIniKey = "iniKey";
const char* const kIniDefault = "iniDefault";
const char* const kAssociateLabel = "associateLabel";

// Keeps the caption label's visibility (and enabled state) in step with its control.
class LabelFollower : public QObject {
public:
    LabelFollower(QWidget* control, QLabel* label, bool followVisible, bool followEnabled)
        : QObject(control), m_label(label), m_followVisible(followVisible), m_followEnabled(followEnabled)
    {
        control->installEventFilter(this);
        sync(control);
    }
    void setLabel(QLabel* label, QWidget* control)
    {
        m_label = label;
        sync(control);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            sync(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void sync(QWidget* control)
    {
        if (!m_label)
            return;
        // Follow the control's own state, not the one it inherits from a hidden or disabled parent.
        if (m_followVisible)
            m_label->setVisible(!control->isHidden());
        if (m_followEnabled)
            m_label->setEnabled(!control->testAttribute(Qt::WA_ForceDisabled));
    }

    QPointer<QLabel> m_label;
    bool m_followVisible;
    bool m_followEnabled;
};

void walk(QObject* obj, const std::function<void(QObject*)>& fn)
{
    fn(obj);
    for (QObject* child : obj->children())
        walk(child, fn);
}

}  // namespace

TWDataControl::~TWDataControl() = default;

QString TWDataControl::tagField() const { return controlObject()->property(kTagField).toString(); }
void TWDataControl::setTagField(const QString& column) { controlObject()->setProperty(kTagField, column); }
int TWDataControl::group() const { return controlObject()->property(kGroup).toInt(); }
void TWDataControl::setGroup(int group) { controlObject()->setProperty(kGroup, group); }
bool TWDataControl::fieldNotNull() const { return controlObject()->property(kFieldNotNull).toBool(); }
void TWDataControl::setFieldNotNull(bool required) { controlObject()->setProperty(kFieldNotNull, required); }
QString TWDataControl::iniSection() const { return controlObject()->property(kIniSection).toString(); }
void TWDataControl::setIniSection(const QString& section) { controlObject()->setProperty(kIniSection, section); }
QString TWDataControl::iniKey() const { return controlObject()->property(kIniKey).toString(); }
void TWDataControl::setIniKey(const QString& key) { controlObject()->setProperty(kIniKey, key); }
QString TWDataControl::iniDefault() const { return controlObject()->property(kIniDefault).toString(); }
void TWDataControl::setIniDefault(const QString& value) { controlObject()->setProperty(kIniDefault, value); }

QLabel* TWDataControl::associateLabel() const { return m_label.data(); }

void TWDataControl::setAssociateLabel(QLabel* label)
{
    m_label = label;
    auto* w = qobject_cast<QWidget*>(controlObject());
    if (!w)
        return;
    if (auto* f = static_cast<LabelFollower*>(m_follower))
        f->setLabel(label, w);
    else if (label && (m_labelFollowsVisibility || m_labelFollowsEnabled))
        m_follower = new LabelFollower(w, label, m_labelFollowsVisibility, m_labelFollowsEnabled);
}

QString TWDataControl::captionText() const
{
    if (!m_label)
        return {};
    // "&&" is a literal ampersand; a single "&" marks the accelerator.
    const QString text = m_label->text();
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

void TWDataControl::compareFieldValue(const QVariant& value)
{
    // Setters never touch the flag, so trying the row's value and putting ours back is harmless.
    const QVariant mine = fieldValue();
    setFieldValue(value);
    const QVariant theirs = fieldValue();
    if (mine.isValid() != theirs.isValid() || (mine.isValid() && mine.toString() != theirs.toString()))
        clearValue();
    else
        setFieldValue(mine);
}

bool TWDataControl::missingRequired() const { return false; }

TWDataControl* TWDataControlOf(QObject* obj) { return obj ? qobject_cast<TWDataControl*>(obj) : nullptr; }

QList<TWDataControl*> TWDataControls(QObject* root)
{
    QList<TWDataControl*> out;
    if (!root)
        return out;
    walk(root, [&](QObject* o) {
        if (auto* c = TWDataControlOf(o))
            out.append(c);
    });
    return out;
}

QList<TWDataControl*> TWBoundControls(QObject* root, int group)
{
    QList<TWDataControl*> out;
    for (TWDataControl* c : TWDataControls(root))
        if (c->group() == group && !c->tagField().isEmpty())
            out.append(c);
    return out;
}

void TWBindAssociateLabels(QWidget* form)
{
    for (TWDataControl* c : TWDataControls(form)) {
        const QString name = c->controlObject()->property(kAssociateLabel).toString();
        if (name.isEmpty())
            continue;
        if (auto* label = form->findChild<QLabel*>(name))
            c->setAssociateLabel(label);
    }
}

QString TWMissingRequiredMessage(QObject* root, int group)
{
    QString names;
    for (TWDataControl* c : TWDataControls(root))
        // A radio button of a negative group is checked for every group.
        if ((c->group() == group || (c->group() < 0 && c->controlClass() == TWControlClass::RadioButton)) &&
            c->missingRequired())
            names += c->captionText() + u'\n';
    if (names.isEmpty())
        return {};
    return QStringLiteral("O seguintes campos são obrigatórios:\n\n") + names;
}
