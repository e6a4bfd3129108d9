#pragma once
// The plain edit box of every input window.

#include "TWDataControl.h"

#include <QColor>
#include <QLineEdit>

class TWEdit : public QLineEdit, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(TChar Characters READ characters WRITE setCharacters)
    Q_PROPERTY(bool AcceptTab READ acceptTab WRITE setAcceptTab)
    Q_PROPERTY(QColor ColorEnabled READ colorEnabled WRITE setColorEnabled)
    Q_PROPERTY(QColor ColorDisabled READ colorDisabled WRITE setColorDisabled)
    Q_PROPERTY(int EncryptFactor READ encryptFactor WRITE setEncryptFactor)

public:
    enum TChar { chALL, chONLYNUMBER, chONLYALPHA, chFILENAMETYPE, chNOSYMBOLS, chONLYNUMERICSYMBOLS };
    Q_ENUM(TChar)

    explicit TWEdit(QWidget* parent = nullptr);

    TChar characters() const { return m_chars; }
    void setCharacters(TChar c) { m_chars = c; }
    bool acceptTab() const { return m_acceptTab; }
    void setAcceptTab(bool on) { m_acceptTab = on; }
    QColor colorEnabled() const { return m_colorEnabled; }
    void setColorEnabled(const QColor& c);
    QColor colorDisabled() const { return m_colorDisabled; }
    void setColorDisabled(const QColor& c);
    int encryptFactor() const { return m_factor; }
    void setEncryptFactor(int f) { m_factor = qBound(0, f, 10); }

    // The text in scrambled form (the column format of scrambled columns).
    QString textEncrypted() const;
    void setTextEncrypted(const QString& value);

    // Whether ch passes the filter (typing and pasting).
    static bool allowedChar(TChar filter, QChar ch);
    static QString filterText(TChar filter, const QString& text);

    // Pastes the clipboard's text, filtered; the clipboard itself is left as it was. A text the
    // field has no room for (maxLength) is not pasted, which would cut it: a box says so.
    void pasteFiltered();
    void focusSelectAll();
    bool validate() { return true; }

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::Edit; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& value) override;
    void compareFieldValue(const QVariant& value) override;
    bool isEmptyValue() const override { return text().isEmpty(); }
    bool missingRequired() const override;
    void clearValue() override { clear(); }
    QString iniValue() const override;
    void setIniValue(const QString& text) override;
    bool iniPersistable() const override { return echoMode() != QLineEdit::Password; }
    bool dataReadOnly() const override { return isReadOnly(); }
    void setDataReadOnly(bool ro) override { setReadOnly(ro); }

signals:
    void OnUserChange();
    void OnPressEnter();
    void OnPressTab();
    void OnPressShiftTab();
    void OnPressUp();
    void OnPressDown();

protected:
    bool event(QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    void contextMenuEvent(QContextMenuEvent* ev) override;

private:
    void applyColor();

    TChar m_chars = chALL;
    bool m_acceptTab = false;
    QColor m_colorEnabled;
    QColor m_colorDisabled;
    int m_factor = 0;
};

class QLabel;

// Keeps nota saying how much of the field's limit (maxLength) is taken, "31 de 40 caracteres",
// followed by texto: the limit is said where the text is typed.
void MostrarLimite(QLineEdit* campo, QLabel* nota, const QString& texto = {});
