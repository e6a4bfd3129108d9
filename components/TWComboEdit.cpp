/*
 * Runs the life of a drop-down panel next to a line edit. The button and Alt+Down both reach
 * toggleCombo, which asks OnBeforeOpenCombo, lets the virtual openCombo build, fill and size the
 * panel, and then places and shows it. The m_panel pointer is the open state, so closing must
 * clear it at once. The focus stays with the edit, whose event handlers close the panel on Tab,
 * Enter, Escape or loss of focus; keys that reach the panel are sent back to the edit.
 */
#include "TWComboEdit.h"

#include "TWControlUtils.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// A Wayland client cannot place a top-level window at screen coordinates: there the panel is a
// popup, which the compositor places next to its parent.
Qt::WindowFlags panelFlags()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return Qt::Popup | Qt::FramelessWindowHint;
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
}
}  // namespace

TPanelCalendar::TPanelCalendar(QWidget* owner) : QFrame(owner, panelFlags()), m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

void TPanelCalendar::keyPressEvent(QKeyEvent* ev)
{
    // A popup takes the keyboard: the keys still belong to the edit.
    if (m_owner)
        QApplication::sendEvent(m_owner, ev);
}

void TPanelCalendar::keyReleaseEvent(QKeyEvent* ev)
{
    // Releases matter as much as presses: change marking runs on them.
    if (m_owner)
        QApplication::sendEvent(m_owner, ev);
}

void TPanelCalendar::setContent(QWidget* content)
{
    m_content = content;
    layout()->addWidget(content);
}

// A spare control height must remain under the panel. On a screen 1080 high, a control 20 high
// with a panel of 154 opens it at 120 when it sits at y 100 (1080 > 294), but at 746 when it sits
// at y 900 (1080 < 1094).
QPoint DropDownPosition(const QRect& controlRect, const QSize& panelSize, const QRect& screenRect)
{
    const int bottom = controlRect.y() + controlRect.height();
    int top;
    if (screenRect.y() + screenRect.height() > bottom + controlRect.height() + panelSize.height())
        top = bottom;
    else
        top = controlRect.y() - panelSize.height();
    return {controlRect.x(), top};
}

TWComboEdit::TWComboEdit(QWidget* parent) : QLineEdit(parent)
{
    setLabelFollows(true, true);
    m_color = palette().color(QPalette::Base);
    m_colorDisabled = m_color;
    m_button = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(m_button, &QAction::triggered, this, [this] {
        setFocus(Qt::MouseFocusReason);
        toggleCombo();
        // Takes the focus back in case opening moved it.
        setFocus(Qt::MouseFocusReason);
    });
    applyColor();
}

TWComboEdit::~TWComboEdit()
{
    // The panel is also a child widget, but deleting it here lets it go while the edit's own
    // members still exist.
    if (m_panel)
        delete m_panel.data();
}

void TWComboEdit::setColor(const QColor& c)
{
    m_color = c;
    applyColor();
}

void TWComboEdit::setColorDisabled(const QColor& c)
{
    m_colorDisabled = c;
    applyColor();
}

void TWComboEdit::applyColor()
{
    QPalette p = palette();
    const QColor c = isEnabled() ? m_color : m_colorDisabled;
    // The same colour goes into each group, so the choice rests on isEnabled alone and changeEvent
    // must apply it again when that flips.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, c);
    setPalette(p);
}

void TWComboEdit::changeEvent(QEvent* ev)
{
    if (ev->type() == QEvent::EnabledChange)
        applyColor();
    QLineEdit::changeEvent(ev);
}

void TWComboEdit::toggleCombo()
{
    if (isReadOnly())
        return;
    if (isComboOpen()) {
        closeCombo();
        return;
    }
    bool canOpen = true;
    // The flag is a local, so a slot must be connected directly to refuse.
    emit OnBeforeOpenCombo(&canOpen);
    if (!canOpen)
        return;
    openCombo();
    // An openCombo that shows a dialog leaves no panel to place.
    if (m_panel)
        showPanel();
}

void TWComboEdit::openCombo()
{
    if (!m_panel)
        m_panel = new TPanelCalendar(this);
}

void TWComboEdit::closeCombo()
{
    if (m_panel) {
        m_panel->hide();
        // Deferred, because the call may come from a signal of a widget inside the panel.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

void TWComboEdit::showPanel()
{
    const QRect ctl(mapToGlobal(QPoint(0, 0)), size());
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = scr ? scr->geometry() : QRect(0, 0, 1920, 1080);
    m_panel->move(DropDownPosition(ctl, m_panel->size(), screenRect));
    m_panel->setEnabled(true);
    m_panel->show();
}

bool TWComboEdit::isChangeKey(const QKeyEvent* ev)
{
    const int vk = VirtualKeyOf(ev);
    return vk == 8 || (vk >= 33 && vk <= 122);
}

bool TWComboEdit::event(QEvent* ev)
{
    // While open the control takes every key, Tab included.
    if (ev->type() == QEvent::KeyPress && isComboOpen()) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        // Caught here since QWidget turns Tab into a focus change before keyPressEvent would see
        // it.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            closeCombo();
            return true;
        }
    }
    if (ev->type() == QEvent::ShortcutOverride && isComboOpen()) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Accepting the override makes the key arrive as a key press instead of firing a
            // shortcut.
            ev->accept();
            return true;
        }
    }
    return QLineEdit::event(ev);
}

void TWComboEdit::keyPressEvent(QKeyEvent* ev)
{
    const int key = ev->key();
    if (key == Qt::Key_Down && (ev->modifiers() & Qt::AltModifier)) {
        toggleCombo();
        ev->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (isComboOpen()) {
            closeCombo();
            ev->accept();
            return;
        }
        if (key != Qt::Key_Escape) {
            ev->accept();
            emit OnPressEnter();
            return;
        }
    }
    // Read-only swallows printable characters; control characters, such as code 3 of Ctrl+C, still
    // go on, so copying works.
    if (isReadOnly() && !ev->text().isEmpty() && ev->text()[0].unicode() >= 32) {
        ev->accept();
        return;
    }
    QLineEdit::keyPressEvent(ev);
}

void TWComboEdit::keyReleaseEvent(QKeyEvent* ev)
{
    if (isChangeKey(ev))
        markChangedByUser();
    QLineEdit::keyReleaseEvent(ev);
}

void TWComboEdit::focusOutEvent(QFocusEvent* ev)
{
    // A click inside the open panel does not take the focus away (it accepts none).
    // A window manager that activates the panel anyway does not close it either.
    QWidget* now = QApplication::focusWidget();
    const bool toPanel = m_panel && ((now && m_panel->isAncestorOf(now)) || QApplication::activeWindow() == m_panel);
    if (isComboOpen() && !toPanel)
        closeCombo();
    QLineEdit::focusOutEvent(ev);
}
