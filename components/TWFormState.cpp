/*
 * Ties a window's non-spontaneous show and hide events to a settings store: a show restores
 * placement and then control values, a hide writes both back in the same order. The event filter
 * installed by the constructor drives this, and each step looks the store up again through
 * WRegistry(). m_saved is cleared by a show and set by the first hide after it, so each showing is
 * saved once at most. Placement uses the window's own section, while a control's value uses the
 * section and key that the control names.
 */
#include "TWFormState.h"

#include "BaseWindows.h"
#include "TWDataControl.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QAbstractButton>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "TWRegistry.h"

namespace {

// Returned by reference so that SetMainRegistry can assign through it. The local static starts as
// null on first use, and nothing here deletes the store.
TWRegistry*& mainRegistry()
{
    static TWRegistry* registry = nullptr;
    return registry;
}

QString regRead(TWRegistry* reg, const QString& section, const QString& name, const QString& def)
{
    return reg->ReadValue(section, name, def);
}

void regWrite(TWRegistry* reg, const QString& section, const QString& name, const QString& value)
{
    reg->WriteValue(section, name, value);
}

// The classes whose values the window state keeps.
bool isKeptClass(TWControlClass c)
{
    switch (c) {
    case TWControlClass::Edit:
    case TWControlClass::ComboBox:
    case TWControlClass::ComboFile:
    case TWControlClass::CheckBox:
    case TWControlClass::RadioButton:
    case TWControlClass::ComboDate:
    case TWControlClass::SpinEdit:
    case TWControlClass::CheckListBox:
    case TWControlClass::Memo:
        return true;
    default:
        return false;
    }
}

// The whole trimmed text must be a number: " 12 " gives 12, while an empty text or "12px" throws.
int toIntStrict(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw WError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return v;
}

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

void SetMainRegistry(TWRegistry* registry) { mainRegistry() = registry; }
TWRegistry* MainRegistry() { return mainRegistry(); }

// The window must not be null. It is also the parent, so it deletes this object along with itself.
TWFormState::TWFormState(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("WFormState1"));
    window->installEventFilter(this);
}

TWRegistry* TWFormState::WRegistry() const { return m_registry ? m_registry : mainRegistry(); }

QString TWFormState::section() const
{
    return QStringLiteral("Forms\\") + (m_window ? m_window->objectName() : QString());
}

bool TWFormState::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, for example when the user minimises the
    // window, and must neither save nor restore. Returning false lets the window go on handling
    // the event.
    if (watched == m_window && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            onShow();
        else if (event->type() == QEvent::Hide)
            onClose();
    }
    return false;
}

void TWFormState::onShow()
{
    m_saved = false;
    if (!WRegistry())
        return;
    // A bad stored value is reported; the window opens with what was restored so far.
    GuardedCall([this] {
        // Placement runs first, so a bad number in it also keeps the control values from being
        // read.
        if (m_saveForm)
            RestoreFormPlacement();
        RestoreControlValues();
    });
}

void TWFormState::onClose()
{
    if (!WRegistry() || m_saved)
        return;
    // Set before the work starts, so a save that fails is not tried again until the window has
    // been shown anew.
    m_saved = true;
    GuardedCall([this] {
        if (m_saveForm)
            SaveFormPlacement();
        SaveControlValues();
    });
}

void TWFormState::RestoreFormPlacement()
{
    TWRegistry* reg = WRegistry();
    QWidget* w = m_window;
    if (!reg || !w)
        return;
    const QString sec = section();
    // Only the value 2 has an effect below; with nothing stored, the window's present state is the
    // default.
    const int state =
        toIntStrict(regRead(reg, sec, QStringLiteral("State"), QString::number(w->isMaximized() ? 2 : 0)));
    // Width and Height are stored for the client area, Left and Top for the frame. A frame of
    // 816x639 around a client area of 800x600 gives 16x39 here.
    const QSize extra = w->frameGeometry().size() - w->size();  // frame around the client area
    if (IsSizeableForm(w))
        w->resize(toIntStrict(regRead(reg, sec, QStringLiteral("Width"), QString::number(w->width()))),
                  toIntStrict(regRead(reg, sec, QStringLiteral("Height"), QString::number(w->height()))));
    // The empty default tells a missing coordinate from a stored 0, which is a valid place.
    const QString left = regRead(reg, sec, QStringLiteral("Left"), QString());
    const QString top = regRead(reg, sec, QStringLiteral("Top"), QString());
    // Where it was left while that place is still on a screen, kept wholly on that screen; a
    // window seen for the first time, or left on a screen that is gone, opens over the main window.
    QRect frame(left.isEmpty() ? 0 : toIntStrict(left), top.isEmpty() ? 0 : toIntStrict(top),
                w->width() + extra.width(), w->height() + extra.height());
    QScreen* screen = left.isEmpty() || top.isEmpty() ? nullptr : ScreenOfPlace(frame);
    if (screen) {
        frame = KeptInside(frame, screen->geometry());
        // The adjusted frame may have another size, so the client area is set again from it:
        // 1000x700 less 16x39 gives 984x661.
        if (IsSizeableForm(w))
            w->resize(frame.size() - extra);
        w->move(frame.topLeft());
    } else {
        PlaceOverMainWindow(w);
    }
    // Maximised last, once the normal size and place are set. The OR keeps the window's other
    // state flags.
    if (state == 2)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void TWFormState::SaveFormPlacement()
{
    TWRegistry* reg = WRegistry();
    QWidget* w = m_window;
    // A minimised window writes nothing, so the placement stored earlier stays, State included.
    if (!reg || !w || w->isMinimized())
        return;
    const QString sec = section();
    const bool maximized = w->isMaximized();
    regWrite(reg, sec, QStringLiteral("State"), QString::number(maximized ? 2 : 0));
    if (maximized)
        return;  // keep the normal placement saved before
    regWrite(reg, sec, QStringLiteral("Left"), QString::number(w->frameGeometry().x()));
    regWrite(reg, sec, QStringLiteral("Top"), QString::number(w->frameGeometry().y()));
    if (IsSizeableForm(w)) {
        regWrite(reg, sec, QStringLiteral("Width"), QString::number(w->width()));
        regWrite(reg, sec, QStringLiteral("Height"), QString::number(w->height()));
    }
}

void TWFormState::SaveControlValues()
{
    TWRegistry* reg = WRegistry();
    if (!reg || !m_window)
        return;
    for (TWDataControl* c : TWDataControls(m_window)) {
        // The same test as in RestoreControlValues; keep the two alike, so that what is written is
        // also read back.
        if (!isKeptClass(c->controlClass()) || !c->hasIniPlace() || !c->iniPersistable())
            continue;
        const QString value = c->iniValue();
        // Null and empty differ: an empty text that is not null is still written, so a cleared
        // field comes back cleared.
        if (value.isNull())
            continue;  // an unchecked radio button: one key serves the whole set
        regWrite(reg, c->iniSection(), c->iniKey(), value);
    }
}

void TWFormState::RestoreControlValues()
{
    TWRegistry* reg = WRegistry();
    if (!reg || !m_window)
        return;
    for (TWDataControl* c : TWDataControls(m_window)) {
        if (!isKeptClass(c->controlClass()) || !c->hasIniPlace() || !c->iniPersistable())
            continue;
        switch (c->controlClass()) {
        case TWControlClass::ComboDate: {
            // Default today, not IniDefault.
            const QString text = regRead(reg, c->iniSection(), c->iniKey(), QDate::currentDate().toString(kDateFormat));
            // An empty date is accepted and clears the control. A text such as "31/02/2024"
            // throws, which leaves the controls after this one unrestored.
            if (!text.trimmed().isEmpty() && !QDate::fromString(text.trimmed(), kDateFormat).isValid())
                throw WError(QStringLiteral("'%1' não é uma data válida").arg(text));
            c->setIniValue(text.trimmed());
            break;
        }
        case TWControlClass::SpinEdit: {
            // Stored value, else IniDefault, else 0.
            bool ok = false;
            // Unlike a date, a bad number does not throw: a stored "abc" with an IniDefault of "5"
            // gives 5.
            int v = regRead(reg, c->iniSection(), c->iniKey(), c->iniDefault()).trimmed().toInt(&ok);
            if (!ok)
                v = c->iniDefault().trimmed().toInt(&ok);
            c->setIniValue(QString::number(ok ? v : 0));
            break;
        }
        case TWControlClass::CheckListBox: {
            const QString def = c->iniDefault().isEmpty() ? QStringLiteral("***") : c->iniDefault();
            c->setIniValue(regRead(reg, c->iniSection(), c->iniKey(), def));
            break;
        }
        default:
            c->setIniValue(regRead(reg, c->iniSection(), c->iniKey(), c->iniDefault()));
            break;
        }
    }
}
