#pragma once
// The base of the drop-down edits: an edit with a button part that opens a floating panel of the
// system's own (a list, a calculator pad, a calendar). The edit keeps the focus while the panel is
// open, so the keys keep going to it.

#include "TWDataControl.h"

#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QAction;

// The floating borderless panel that holds a drop-down's window.
class TPanelCalendar : public QFrame {
    Q_OBJECT
public:
    explicit TPanelCalendar(QWidget* owner);
    // The window placed in the panel fills it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_owner;
};

// Where a drop-down of panelSize opens for a control at controlRect (screen coordinates): under the
// control when the screen has room below it, else above it.
QPoint DropDownPosition(const QRect& controlRect, const QSize& panelSize, const QRect& screenRect);

class TWComboEdit : public QLineEdit, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorDisabled READ colorDisabled WRITE setColorDisabled)

public:
    explicit TWComboEdit(QWidget* parent = nullptr);
    ~TWComboEdit() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    QColor colorDisabled() const { return m_colorDisabled; }
    void setColorDisabled(const QColor& c);

    bool isComboOpen() const { return m_panel != nullptr; }
    TPanelCalendar* panel() const { return m_panel; }
    // Opens when closed, closes when open; nothing while read-only or refused by OnBeforeOpenCombo.
    void toggleCombo();
    virtual void openCombo();
    virtual void closeCombo();

    // contract (the descendants give the value)
    QObject* controlObject() override { return this; }
    bool dataReadOnly() const override { return isReadOnly(); }
    void setDataReadOnly(bool ro) override { setReadOnly(ro); }

signals:
    void OnBeforeOpenCombo(bool* canOpen);
    void OnPressEnter();

protected:
    // Places the panel next to the control and shows it (after openCombo sized it).
    void showPanel();
    // The base's user-change keys: Backspace and virtual keys 33 to 122.
    static bool isChangeKey(const QKeyEvent* ev);

    bool event(QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void focusOutEvent(QFocusEvent* ev) override;
    void changeEvent(QEvent* ev) override;

    QPointer<TPanelCalendar> m_panel;

private:
    void applyColor();

    QColor m_color;
    QColor m_colorDisabled;
    QAction* m_button = nullptr;
};
