/*
 * Declares a multi-line editor that serves as a data control. Most of the contract is inline and
 * maps straight to QPlainTextEdit, while change tracking and file drops work through overridden
 * event handlers.
 */
#pragma once
// Multi-line text with dropped-file support.

#include "TWDataControl.h"

#include <QPlainTextEdit>
#include <QStringList>

class TWMemo : public QPlainTextEdit, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(bool AcceptFiles READ acceptFiles WRITE setAcceptFiles)

public:
    explicit TWMemo(QWidget* parent = nullptr);

    bool acceptFiles() const { return m_acceptFiles; }
    void setAcceptFiles(bool on);
    QString text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::Memo; }
    QVariant fieldValue() const override;
    // Trims both ends, so "  abc " loads as "abc"; a null value empties the text.
    void setFieldValue(const QVariant& v) override { setPlainText(v.isValid() ? v.toString().trimmed() : QString()); }
    // Nothing is trimmed here: a memo holding a single space is not empty.
    bool isEmptyValue() const override { return toPlainText().isEmpty(); }
    void clearValue() override { clear(); }
    // The lines as one list, ";" after each line.
    QString iniValue() const override;
    void setIniValue(const QString& text) override;
    bool dataReadOnly() const override { return isReadOnly(); }
    // Uses the editor's own read-only mode, so the text can still be selected and copied.
    void setDataReadOnly(bool ro) override { setReadOnly(ro); }

signals:
    // The dropped files, in drop order.
    void OnFileDrop(const QStringList& files);

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* ev) override;
    void dragMoveEvent(QDragMoveEvent* ev) override;
    void dropEvent(QDropEvent* ev) override;

private:
    // While false, drags with files get the base editor's handling.
    bool m_acceptFiles = false;
};

// Scrolls the edit so that its caret is visible.
void MemoScrollToCaret(QPlainTextEdit* edit);
