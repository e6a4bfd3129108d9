#pragma once
// The non-visual row components: the key holder of a group and the extra columns of a row.
// A .ui file cannot hold them: the window creates them in code.

#include "TWDataControl.h"

#include <QObject>
#include <QStringList>

class TWIndice : public QObject, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(int Indice READ indice WRITE setIndice)
public:
    explicit TWIndice(QObject* parent = nullptr) : QObject(parent) {}
    int indice() const { return m_indice; }
    void setIndice(int n) { m_indice = n; }

    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::Indice; }
    QVariant fieldValue() const override { return m_indice; }
    void setFieldValue(const QVariant& v) override { m_indice = v.toInt(); }
    bool isEmptyValue() const override { return m_indice == 0; }
    void clearValue() override { m_indice = 0; }
    QString iniValue() const override { return QString::number(m_indice); }
    void setIniValue(const QString& text) override { m_indice = text.toInt(); }
    bool iniPersistable() const override { return false; }
    bool dataReadOnly() const override { return false; }
    void setDataReadOnly(bool) override {}

private:
    int m_indice = 0;
};

// Lines "NAME" (a column whose value the window supplies) or "NAME=VALUE" (a constant column).
class TWFieldsValues : public QObject, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(QStringList Fields READ fields WRITE setFields)
public:
    explicit TWFieldsValues(QObject* parent = nullptr) : QObject(parent) {}
    QStringList fields() const { return m_fields; }
    // Copies the lines; the kept values are rebuilt (all empty) when their count differs.
    void setFields(const QStringList& lines);
    // The name of a line: its text before the first "=".
    static QString lineName(const QString& line) { return line.section(u'=', 0, 0); }
    // The first line whose name equals name (without regard to case) takes value; no match: nothing.
    void SetFieldValue(const QString& name, const QString& value);
    QString GetFieldValue(const QString& name) const;
    QStringList values() const { return m_values; }

    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::FieldsValues; }
    QVariant fieldValue() const override { return {}; }
    void setFieldValue(const QVariant&) override {}
    bool isEmptyValue() const override { return false; }
    void clearValue() override {}
    QString iniValue() const override { return {}; }
    void setIniValue(const QString&) override {}
    bool iniPersistable() const override { return false; }
    bool dataReadOnly() const override { return false; }
    void setDataReadOnly(bool) override {}

private:
    int indexOf(const QString& name) const;
    QStringList m_fields;
    QStringList m_values;
};
