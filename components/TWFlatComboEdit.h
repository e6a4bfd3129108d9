#pragma once
// The borderless in-cell editors of the editable grid: a calculator, a date and a list editor. They
// are the drop-down edits (their pad, calendar and list windows) without a frame, with the grid's
// key events (Tab at key-down, Up and Down while closed) and one application-wide mouse filter that
// closes an open drop-down when the user presses the mouse anywhere else.
//
// TWFlatComboEdit is the flat behaviour the three share; each editor is also the drop-down edit
// it mirrors, so the pad, calendar and list code is the same.

#include "TWComboBox.h"
#include "TWComboCalc.h"
#include "TWComboDate.h"

#include <functional>

class TWFlatComboEdit {
public:
    virtual ~TWFlatComboEdit() = default;

    // Asks for the Tab key (the grid's editors do).
    bool AcceptTab = false;
    // Entering the editor, and Enter with OnPressEnter connected, select the whole text.
    bool SelectAllOnEnter = true;
    // Key events; Enter goes through the drop-down edit's OnPressEnter signal.
    std::function<void()> OnPressTab, OnPressShiftTab, OnPressUp, OnPressDown;
    // When set, the button fires it instead of opening the drop-down.
    std::function<void()> OnDropDown;

    virtual TWComboEdit* comboEdit() = 0;

    // The filter is installed on the first opening of any flat editor and serves them all.
    static void InstallMouseFilter();
    static int MouseFilterInstalls();

protected:
    void setupFlat(TWComboEdit* edit);
    // The shared key handling; true when the event was taken.
    bool flatEvent(QEvent* ev);
    bool flatKeyPress(QKeyEvent* ev);
    bool flatKeyRelease(QKeyEvent* ev);
    void flatMousePress();
};

class TWFlatComboCalc : public TWComboCalc, public TWFlatComboEdit {
    Q_OBJECT
public:
    explicit TWFlatComboCalc(QWidget* parent = nullptr);
    TWComboEdit* comboEdit() override { return this; }

    // The pad follows the grid's rule (TWComboCalc::m_gridPad).
    void openCombo() override;

protected:
    bool event(QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
};

class TWFlatComboDate : public TWComboDate, public TWFlatComboEdit {
    Q_OBJECT
public:
    explicit TWFlatComboDate(QWidget* parent = nullptr);
    TWComboEdit* comboEdit() override { return this; }

    // Any valid "dd/mm/yyyy" date, with no lower limit; invalid when the text is none.
    static QDate readFlatDate(const QString& text);
    QDate date() const { return readFlatDate(text()); }
    void setDate(const QDate& d) { TWComboDate::setDate(d); }
    void openCombo() override;

protected:
    bool event(QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
};

class TWFlatComboBox : public TWComboBox, public TWFlatComboEdit {
    Q_OBJECT
public:
    explicit TWFlatComboBox(QWidget* parent = nullptr);
    TWComboEdit* comboEdit() override { return this; }

    // true: Value is the ItemsValues entry; false: the Items text.
    bool useIndice() const { return getValueFrom() == vfITEMSVALUES; }
    void setUseIndice(bool on) { setGetValueFrom(on ? vfITEMSVALUES : vfITEMS); }
    // Width of the drop-down; 0 = the editor's.
    int ComboWidth = 0;
    // The user picked "++": the handler answers the new entry's key (a non-zero number, else nothing
    // is added), its text and its work text. Hides the base's signal of the same name.
    std::function<void(QString& itemValue, QString& item, QString& itemWork)> OnNewItem;

    void pickItem(int index) override;
    void openCombo() override;

protected:
    bool event(QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;

private:
    void valueFollowsText();
    void search(QChar ch);
};
