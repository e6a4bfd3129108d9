#pragma once
// The base windows every window of the program is built on. A derived window puts its own layout
// (a Qt Designer form whose top level is a plain QWidget) into clientArea():
//     ui.setupUi(clientArea()); TWBindAssociateLabels(this);
// and sets its window name with setObjectName (the name the window state keeper files it under).

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QScreen;
class QToolBar;
class TWButtonsDialog;
class TWFormState;

// Brings the main window forward when its window was the last one open besides it.
class TWFormFocusMainForm : public QObject {
    Q_OBJECT
public:
    explicit TWFormFocusMainForm(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

// Label painted over a top-down gradient with a thin border; text at the bottom, word wrap.
class TWGradientLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWGradientLabel(QWidget* parent = nullptr);
    void setColors(const QColor& top, const QColor& bottom, const QColor& border);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_top{185, 207, 244};
    QColor m_bottom{216, 228, 250};
    QColor m_border{170, 170, 170};
};

// A window's border kind: sizeable windows keep their size in the window state, others only their place.
enum class TFormBorderStyle { bsSizeable, bsSingle, bsDialog, bsToolWindow, bsSizeToolWin };
void SetFormBorderStyle(QWidget* window, TFormBorderStyle style);
bool IsSizeableForm(const QWidget* window);

// Where a window opens that has no place of its own yet: centred over the main window (over the
// screen while there is none), kept inside the screen it lands on.
void PlaceOverMainWindow(QWidget* window);
// The screen a window placed at frame is still on (the one holding most of it), or null when it
// lies on none (a screen that was there is gone, or the place is beyond every screen).
QScreen* ScreenOfPlace(const QRect& frame);
// frame moved (and, when it is larger, cut) to lie inside area.
QRect KeptInside(const QRect& frame, const QRect& area);

// Plain base: white, 472 x 245. Opens over the main window unless its state keeper places it.
class TWForm : public QWidget {
    Q_OBJECT
public:
    explicit TWForm(QWidget* parent = nullptr);
    QWidget* clientArea() const { return m_client; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* m_client;
    bool m_placed = false;
};

// Base of every list window: title band, toolbar, client panel; keeps its placement and frees itself on close.
class TfrmTemplateJanelas : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTemplateJanelas(QWidget* parent = nullptr);

    QWidget* clientArea() const { return Panel1; }
    QToolBar* toolBar() const { return dxBarManager1Bar1; }
    TWGradientLabel* titleLabel() const { return lbTitulo; }
    TWFormState* formState() const { return WFormState1; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TWGradientLabel* lbTitulo;
    QWidget* Panel1;
    QToolBar* dxBarManager1Bar1;
    TWFormState* WFormState1;
};

// Disabled commands of a tool bar drawn in a slate that stays readable on the blue backgrounds.
void SetReadableDisabledText(QWidget* bar);

// Shared frame of the two edit-dialog bases: heading, client, button bar; Esc is Cancel, Enter is Ok.
// A dialog shown modelessly frees itself when it closes; one run with exec() does not.
class TWDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit TWDialogBase(QWidget* parent = nullptr);

    QWidget* clientArea() const { return m_client; }
    TWButtonsDialog* buttons() const { return WButtonsDialog1; }

    // Esc and the window's close button act as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void setHeading(QWidget* heading);

private:
    QWidget* m_client;
    TWButtonsDialog* WButtonsDialog1;
    bool m_placed = false;
};

// Base of the edit dialogs: white heading panel with a navy title.
class TfrmDialogoVista_Parent : public TWDialogBase {
    Q_OBJECT
public:
    explicit TfrmDialogoVista_Parent(QWidget* parent = nullptr);

protected:
    // The heading's text: what the dialog edits (a name, "Novo ...").
    void setTituloVista(const QString& texto);

private:
    QLabel* lbTituloVista;
};

// Base of the dialogs with a gradient title band.
class TfrmDialogo_Parent : public TWDialogBase {
    Q_OBJECT
public:
    explicit TfrmDialogo_Parent(QWidget* parent = nullptr);

protected:
    void setTitulo(const QString& texto);

private:
    QLabel* lbTitulo;
};
