#pragma once
// The contract every data-bound control carries: the column it shows, the row group it belongs to,
// the required flag and caption label, where its value is kept between runs, and the flag that tells
// user edits from values set by code.
//
// The binding engine, the INI keeper and the window state keeper see controls only through this
// interface. Find a control's interface with qobject_cast<TWDataControl*>(obj) or TWDataControlOf(obj).
//
// Contract properties live as properties of the control's QObject, so .ui files set them with
// stdset="0": tagField (string), group (int), fieldNotNull (bool), associateLabel (object name of the
// label; resolved by TWBindAssociateLabels after setupUi), iniSection, iniKey, iniDefault (strings).
//
// Every widget class also declares the Qt signals OnUserChange() (only for user edits; setters never
// emit it) and, where it applies, OnPressEnter().

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class QLabel;
class QWidget;

// The class of a control, for the engine's per-class rules (which classes are read, saved, checked).
enum class TWControlClass {
    Edit,
    Memo,
    ComboBox,
    ComboCalc,
    ComboDate,
    ComboFile,
    CheckBox,
    RadioButton,
    SpinEdit,
    Hour,
    Label,
    LabelMoney,
    FileSelection,
    CheckListBox,
    ListBox,
    FieldsValues,
    Indice,
    MonthYear,
};

class TWDataControl {
public:
    virtual ~TWDataControl();

    // The QObject that carries the contract properties (the widget itself).
    virtual QObject* controlObject() = 0;
    const QObject* controlObject() const { return const_cast<TWDataControl*>(this)->controlObject(); }
    virtual TWControlClass controlClass() const = 0;

    // --- contract properties -------------------------------------------------------------------
    QString tagField() const;  // bound column; empty = not bound
    void setTagField(const QString& column);
    int group() const;  // row group (default 0)
    void setGroup(int group);
    bool fieldNotNull() const;  // required column
    void setFieldNotNull(bool required);
    QString iniSection() const;
    void setIniSection(const QString& section);
    QString iniKey() const;
    void setIniKey(const QString& key);
    QString iniDefault() const;
    void setIniDefault(const QString& value);
    bool hasIniPlace() const { return !iniSection().isEmpty() && !iniKey().isEmpty(); }

    // The caption label: follows the control's visibility (and, for edits, drop-downs and the hour
    // control, its enabled state); its caption names the control in the required-field message.
    QLabel* associateLabel() const;
    void setAssociateLabel(QLabel* label);
    // The label's caption without accelerator marks ("&Nome:" -> "Nome:"); empty without a label.
    QString captionText() const;

    // --- value for the binding engine ----------------------------------------------------------
    // The value written to the column: an invalid QVariant is NULL (the class's empty value);
    // texts are QString, dates QDate, date-times QDateTime, flags int 1/0, money a QString decimal
    // with "." (exact). Ready to be bound as a parameter. An unchecked radio button answers an
    // invalid QVariant meaning "write nothing" (only the checked button of a column writes).
    // Raises WError when the control holds what is no value (a mistyped date, a check box whose
    // texts are no truth), so bad input is refused instead of written as NULL.
    virtual QVariant fieldValue() const = 0;
    // Takes a column's value (as PgValue::toVariant gives it; invalid = NULL). Never sets the
    // changed-by-user flag nor emits OnUserChange.
    virtual void setFieldValue(const QVariant& value) = 0;
    // Compare mode (several rows read into one form): keeps the value when the row would give the
    // same one, else empties the control.
    virtual void compareFieldValue(const QVariant& value);
    // The class's empty value (see each class).
    virtual bool isEmptyValue() const = 0;
    // Required check: fieldNotNull, an associate label, and the class's own emptiness rule.
    // Classes that are never required answer false.
    virtual bool missingRequired() const;
    // Empties the control as the form's group clearing does (edit texts '', money 0, date none,
    // spin 0, hour "0:00", radio unchecked, check box checked). No flag, no signal.
    virtual void clearValue() = 0;

    // --- value as kept in the settings file -------------------------------------------------------
    // A null text means "write nothing" (an unchecked radio button).
    virtual QString iniValue() const = 0;
    virtual void setIniValue(const QString& text) = 0;
    // Password edits are never written to the settings file.
    virtual bool iniPersistable() const { return true; }

    // --- changed-by-user flag --------------------------------------------------------------------
    bool changedByUser() const { return m_changedByUser; }
    void clearChangedByUser() { m_changedByUser = false; }
    // Whether the group reset of the form clears this class's flag (the hour control's is not).
    virtual bool resetWithGroup() const { return true; }

    // --- read-only ---------------------------------------------------------------------------
    virtual bool dataReadOnly() const = 0;
    virtual void setDataReadOnly(bool readOnly) = 0;

protected:
    void markChangedByUser() { m_changedByUser = true; }
    // Whether the caption label follows the control's visibility (default) and enabled state
    // (edits, drop-downs, hour control). Call in the constructor.
    void setLabelFollows(bool visibility, bool enabled)
    {
        m_labelFollowsVisibility = visibility;
        m_labelFollowsEnabled = enabled;
    }

private:
    bool m_changedByUser = false;
    bool m_labelFollowsVisibility = true;
    bool m_labelFollowsEnabled = false;
    QPointer<QLabel> m_label;
    QObject* m_follower = nullptr;
};

#define TWDataControl_iid "br.com.tervalis.TWDataControl/1"
Q_DECLARE_INTERFACE(TWDataControl, TWDataControl_iid)

// The contract of obj, or nullptr when obj is no data-bound control.
TWDataControl* TWDataControlOf(QObject* obj);

// Every data-bound control under root (root included), in creation order (depth first).
QList<TWDataControl*> TWDataControls(QObject* root);
// Those bound to a column (non-empty tagField) of the given group.
QList<TWDataControl*> TWBoundControls(QObject* root, int group);

// After setupUi: each control whose "associateLabel" property names a QLabel under form gets it.
void TWBindAssociateLabels(QWidget* form);

// The required-field check over a group: the message "O seguintes campos são obrigatórios:", two
// line feeds and each missing control's caption followed by a line feed, in creation order;
// empty when nothing is missing.
QString TWMissingRequiredMessage(QObject* root, int group);
