/*
 * Holds a path as the text of the edit and lets a dialog fill it, so name, field value and stored
 * setting all read and write that one text. The dialog type, filter, extension and start folder
 * are kept here until openCombo hands them to the dialog. A user's choice is reported by
 * OnAfterSelectFile, which setting the name from code does not emit.
 */
#pragma once
// File or folder picker: the edit's button opens the dialog.

#include "TWComboEdit.h"

class TWComboFile : public TWComboEdit {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ fileName WRITE setFileName)
    Q_PROPERTY(TDialogType DialogType READ dialogType WRITE setDialogType)
    Q_PROPERTY(QString Filter READ filter WRITE setFilter)
    Q_PROPERTY(QString DefaultExt READ defaultExt WRITE setDefaultExt)
    Q_PROPERTY(QString InitialDir READ initialDir WRITE setInitialDir)

public:
    enum TDialogType { dtFile, dtDir };
    Q_ENUM(TDialogType)

    explicit TWComboFile(QWidget* parent = nullptr);

    QString fileName() const { return text(); }
    void setFileName(const QString& n) { setText(n); }
    TDialogType dialogType() const { return m_type; }
    void setDialogType(TDialogType t) { m_type = t; }
    QString filter() const { return m_filter; }
    void setFilter(const QString& f) { m_filter = f; }
    QString defaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString& e) { m_defaultExt = e; }
    QString initialDir() const { return m_initialDir; }
    void setInitialDir(const QString& d) { m_initialDir = d; }

    // Shows the dialog (no panel of its own).
    void openCombo() override;
    // m_panel stays null for this control, so there is nothing to close and toggleCombo goes on to
    // open each time.
    void closeCombo() override {}

    TWControlClass controlClass() const override { return TWControlClass::ComboFile; }
    QVariant fieldValue() const override;
    // Surrounding blanks are dropped here, whereas setFileName keeps them.
    void setFieldValue(const QVariant& v) override { setText(v.isValid() ? v.toString().trimmed() : QString()); }
    bool isEmptyValue() const override { return text().isEmpty(); }
    void clearValue() override { clear(); }
    QString iniValue() const override { return text(); }
    void setIniValue(const QString& t) override { setText(t); }

signals:
    void OnAfterSelectFile();

private:
    TDialogType m_type = dtFile;
    QString m_filter;
    QString m_defaultExt;
    QString m_initialDir;
};
