#pragma once
// The look-up combo: display texts with a parallel list of keys (and a third list for the
// window's own use), incremental search and a drop-down list.

#include "TWComboEdit.h"
#include "TWListBox.h"

#include <QStringList>
#include <QVariantList>

class PgConnection;

class TWComboBox : public TWComboEdit {
    Q_OBJECT
    Q_PROPERTY(QString Value READ value WRITE setValue)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(TValueFrom GetValueFrom READ getValueFrom WRITE setGetValueFrom)
    Q_PROPERTY(int DropDownCount READ dropDownCount WRITE setDropDownCount)
    Q_PROPERTY(bool AcceptValuesNotInCombo READ acceptValuesNotInCombo WRITE setAcceptValuesNotInCombo)
    Q_PROPERTY(bool Capitalize READ capitalize WRITE setCapitalize)
    Q_PROPERTY(bool Upper READ upper WRITE setUpper)
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(QStringList ItemsValues READ itemsValues WRITE setItemsValues)
    Q_PROPERTY(QStringList ItemsWork READ itemsWork WRITE setItemsWork)

public:
    enum TValueFrom { vfITEMSVALUES, vfITEMS };
    Q_ENUM(TValueFrom)

    explicit TWComboBox(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& v) { m_items = v; }
    QStringList itemsValues() const { return m_values; }
    void setItemsValues(const QStringList& v) { m_values = v; }
    QStringList itemsWork() const { return m_work; }
    void setItemsWork(const QStringList& v) { m_work = v; }
    void clearItems();

    QString value() const;
    void setValue(const QString& v);
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int i);
    TValueFrom getValueFrom() const { return m_valueFrom; }
    void setGetValueFrom(TValueFrom v) { m_valueFrom = v; }
    int dropDownCount() const { return m_dropDownCount; }
    void setDropDownCount(int n) { m_dropDownCount = n; }
    bool acceptValuesNotInCombo() const { return m_acceptNotIn; }
    void setAcceptValuesNotInCombo(bool on) { m_acceptNotIn = on; }
    bool capitalize() const { return m_capitalize; }
    void setCapitalize(bool on) { m_capitalize = on; }
    bool upper() const { return m_upper; }
    void setUpper(bool on) { m_upper = on; }
    // Handed to the drop-down list.
    TDrawItemEvent onDrawItem() const { return m_drawItem; }
    void setOnDrawItem(TDrawItemEvent fn) { m_drawItem = std::move(fn); }
    TWComboBox* associateWComboBox() const { return m_associate; }
    void setAssociateWComboBox(TWComboBox* other) { m_associate = other; }

    void AddItem(const QString& display, const QString& value = {}, int index = -1, bool select = false,
                 const QString& work = {});
    void DeleteItem(int index);
    void CopyItemsFrom(const TWComboBox* other);
    int GetValueAsInteger() const;
    void SetValueAsInteger(int n) { setValue(QString::number(n)); }

    // Fills the lists from a query whose columns are the key, the display text and, optionally,
    // the work text. Outside values go only through params ($1, $2, ...).
    void fillFromSql(PgConnection& conn, const QString& sql, const QVariantList& params = {});

    // Height of the drop-down list for the current items.
    int dropDownHeight() const;
    TWListBox* dropDownList() const { return m_list; }
    // A pick in the drop-down list (what a mouse release on entry `index` does).
    virtual void pickItem(int index);

    void openCombo() override;
    void closeCombo() override;

    // contract
    TWControlClass controlClass() const override { return TWControlClass::ComboBox; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override;
    void compareFieldValue(const QVariant& v) override;
    bool isEmptyValue() const override;
    bool missingRequired() const override;
    void clearValue() override { setValue(QString()); }
    QString iniValue() const override { return value(); }
    void setIniValue(const QString& text) override { setValue(text); }

signals:
    void OnUserChange();
    void OnUserSelectItem();
    void OnNewItem();

protected:
    // The stored key alone (the text stays as it is).
    void setStoredValue(const QString& v) { m_value = v; }
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    bool valueFromItems() const { return m_valueFrom == vfITEMS || m_values.isEmpty(); }
    QString entryValue(int index) const;
    void takeEntry(int index);
    void search(QChar ch);

    QStringList m_items;
    QStringList m_values;
    QStringList m_work;
    QString m_value;
    int m_itemIndex = -1;
    TValueFrom m_valueFrom = vfITEMSVALUES;
    int m_dropDownCount = 8;
    bool m_acceptNotIn = false;
    bool m_capitalize = false;
    bool m_upper = false;
    QPointer<TWComboBox> m_associate;
    QPointer<TWListBox> m_list;
    TDrawItemEvent m_drawItem;
};
