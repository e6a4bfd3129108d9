/*
 * Keeps one value per Fields line in a parallel list, found by the line's name without regard to
 * case.
 */
#include "TWIndice.h"

void TWFieldsValues::setFields(const QStringList& lines)
{
    m_fields = lines;
    // With an equal count, values stay by position, even under new names; indexOf relies on both
    // lists having the same length.
    if (m_values.size() != m_fields.size()) {
        m_values.clear();
        for (int i = 0; i < m_fields.size(); ++i)
            m_values << QString();
    }
}

int TWFieldsValues::indexOf(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (lineName(m_fields[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TWFieldsValues::SetFieldValue(const QString& name, const QString& value)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_values[i] = value;
}

QString TWFieldsValues::GetFieldValue(const QString& name) const
{
    const int i = indexOf(name);
    return i >= 0 ? m_values.value(i) : QString();
}
