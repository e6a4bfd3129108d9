#pragma once
// The Ok/Cancel bar at the foot of every dialog. Ok is the default button (Enter), Cancel answers Esc.
// OnOk may clear its Validate flag to keep the window open; Cancel always ends the window.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QHBoxLayout;

class TWButtonsDialog : public QWidget {
    Q_OBJECT
public:
    explicit TWButtonsDialog(QWidget* parent = nullptr);

    QPushButton* btOk() const { return m_ok; }
    QPushButton* btCancel() const { return m_cancel; }

    bool AutoClose() const { return m_autoClose; }
    void setAutoClose(bool v) { m_autoClose = v; }
    bool OkVisible() const;
    void setOkVisible(bool v);
    bool OkEnabled() const;
    void setOkEnabled(bool v);
    QColor ColorLine() const { return m_colorLine; }
    void setColorLine(const QColor& c);
    QColor Color() const { return m_color; }
    void setColor(const QColor& c);
    QString CaptionOk() const;
    void setCaptionOk(const QString& caption);
    QString CaptionCancel() const;
    void setCaptionCancel(const QString& caption);
    int ButtonsMarginRight() const { return m_marginRight; }
    void setButtonsMarginRight(int margin);

    // A further button, placed at the left end of the bar after those already added.
    QPushButton* addButton(const QString& caption, const QString& objectName = {});
    // The width the bar gives a button: its caption followed by "XXXX" in the window's font.
    int buttonWidthFor(const QString& caption) const;

    // Called before Ok acts; clearing validate keeps the window open.
    std::function<void(bool& validate)> OnOk;
    // Called before Cancel acts.
    std::function<void()> OnCancel;

    // What a click does (also used by Enter and Esc).
    void clickOk();
    void clickCancel();

    // Ends the window the bar belongs to: a modal dialog gets the result, a modeless window closes.
    static void endWindow(QWidget* window, bool accepted);

signals:
    void okDone();  // Ok passed validation

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QHBoxLayout* m_layout;
    int m_extraCount = 0;
    bool m_autoClose = true;
    QColor m_colorLine{192, 192, 192};
    QColor m_color{245, 245, 245};
    int m_marginRight = 8;
};
