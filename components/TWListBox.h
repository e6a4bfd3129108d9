/*
 * Two list widgets that keep, beside the visible rows, two further string lists which the inline
 * setters replace without touching the rows. The plain list holds its drawing settings and an
 * optional paint callback. The check list turns its check marks into one text of indexes: setting,
 * clearing and the ini methods all go through CheckedIndexes and SetCheckedIndexes, so a single
 * format serves them.
 */
#pragma once
// Owned-drawn list (also the list of the combo's drop-down) and the check list.

#include "TWDataControl.h"

#include <QColor>
#include <QListWidget>
#include <QStringList>

#include <functional>

class QPainter;

// Paints one item in the window's own way (the list's painting is replaced).
using TDrawItemEvent = std::function<void(QPainter* painter, const QRect& rect, int index, bool selected)>;

class TWListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TWListBox(QWidget* parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList& items);
    QStringList itemsValues() const { return m_values; }
    // Stores the list as given, with no check against the number of rows; a caller that pairs
    // values with rows by index must pass them in row order.
    void setItemsValues(const QStringList& v) { m_values = v; }
    QStringList itemsWork() const { return m_work; }
    void setItemsWork(const QStringList& v) { m_work = v; }
    QColor colorSelection() const { return m_colorSelection; }
    void setColorSelection(const QColor& c);
    bool drawSelection() const { return m_drawSelection; }
    void setDrawSelection(bool on);
    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int h);
    TDrawItemEvent onDrawItem() const { return m_drawItem; }
    void setOnDrawItem(TDrawItemEvent fn);

private:
    QStringList m_values;
    QStringList m_work;
    QColor m_colorSelection;
    bool m_drawSelection = true;
    int m_itemHeight = 16;
    TDrawItemEvent m_drawItem;
};

// QListWidget stays the first base because Qt's moc needs the QObject side first; Q_INTERFACES
// lets qobject_cast find the TWDataControl side.
class TWCheckListBox : public QListWidget, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
public:
    explicit TWCheckListBox(QWidget* parent = nullptr);

    QStringList itemsValues() const { return m_values; }
    void setItemsValues(const QStringList& v) { m_values = v; }
    QStringList itemsWork() const { return m_work; }
    void setItemsWork(const QStringList& v) { m_work = v; }
    void AddItem(const QString& display, const QString& value, const QString& work = {});
    bool isChecked(int index) const;
    void setChecked(int index, bool on);

    // "0;3;" for items 0 and 3 checked; empty when none.
    QString CheckedIndexes() const;
    // "***" checks every item, an empty text none; otherwise the listed indexes.
    void SetCheckedIndexes(const QString& text);

    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::CheckListBox; }
    QVariant fieldValue() const override;
    // A null field value converts to an empty text, so loading a null unchecks every item.
    void setFieldValue(const QVariant& value) override { SetCheckedIndexes(value.toString()); }
    // Empty means that no item is checked, even when the list has rows.
    bool isEmptyValue() const override { return CheckedIndexes().isEmpty(); }
    void clearValue() override { SetCheckedIndexes(QString()); }
    QString iniValue() const override { return CheckedIndexes(); }
    void setIniValue(const QString& text) override { SetCheckedIndexes(text); }
    bool dataReadOnly() const override { return !isEnabled(); }
    // Read-only is expressed by disabling the whole widget. isEnabled() is also false while a
    // parent is disabled, so dataReadOnly() then reports true without a call here.
    void setDataReadOnly(bool ro) override { setEnabled(!ro); }

private:
    QStringList m_values;
    QStringList m_work;
};
