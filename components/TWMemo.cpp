/*
 * Adapts a plain text editor to the data-control contract. Text is read as a field value or as a
 * list of lines ended by ";". Typing, pasting and text drops mark the control as changed by the
 * user, while dropped files bypass the text and leave through OnFileDrop.
 */
#include "TWMemo.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

TWMemo::TWMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TWMemo::setAcceptFiles(bool on)
{
    m_acceptFiles = on;
    // Text drops stay as the platform's; files only when accepted.
    setAcceptDrops(true);
    // In a scroll area the viewport is the widget under the mouse, so it needs the flag too.
    viewport()->setAcceptDrops(true);
}

QVariant TWMemo::fieldValue() const
{
    const QString t = toPlainText();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QString TWMemo::iniValue() const
{
    QString out;
    const QStringList lines = toPlainText().split(u'\n');
    // Splitting an empty text gives one empty line, which would be written as ";".
    if (toPlainText().isEmpty())
        return out;
    for (const QString& l : lines)
        out += l + u';';
    return out;
}

void TWMemo::setIniValue(const QString& text)
{
    QStringList lines = text.split(u';');
    // Removes only the piece after the final ";": "a;b;" gives two lines, and "a;;" keeps its
    // empty second line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setPlainText(lines.join(u'\n'));
}

void TWMemo::keyPressEvent(QKeyEvent* ev)
{
    QPlainTextEdit::keyPressEvent(ev);
    // Keys without text, such as arrows, change nothing. Copy is excluded because Ctrl+C can carry
    // a control character as its text.
    if (!ev->text().isEmpty() && !ev->matches(QKeySequence::Copy))
        markChangedByUser();
}

void TWMemo::insertFromMimeData(const QMimeData* source)
{
    // Covers pastes from the context menu, which keyPressEvent never sees.
    markChangedByUser();
    QPlainTextEdit::insertFromMimeData(source);
}

void TWMemo::dragEnterEvent(QDragEnterEvent* ev)
{
    if (m_acceptFiles && ev->mimeData()->hasUrls()) {
        ev->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(ev);
}

void TWMemo::dragMoveEvent(QDragMoveEvent* ev)
{
    if (m_acceptFiles && ev->mimeData()->hasUrls()) {
        ev->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(ev);
}

void TWMemo::dropEvent(QDropEvent* ev)
{
    if (m_acceptFiles && ev->mimeData()->hasUrls()) {
        QStringList files;
        for (const QUrl& u : ev->mimeData()->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
        // The drop is consumed even when no URL is a local file; then no signal is sent and no
        // text is inserted.
        ev->acceptProposedAction();
        if (!files.isEmpty())
            emit OnFileDrop(files);
        return;
    }
    QPlainTextEdit::dropEvent(ev);
}

void MemoScrollToCaret(QPlainTextEdit* edit)
{
    if (edit)
        edit->ensureCursorVisible();
}
