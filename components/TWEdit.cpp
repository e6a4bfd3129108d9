#include "TWEdit.h"

#include "TWControlUtils.h"
#include "CryptText.h"
#include "WDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>

#include <algorithm>

TWEdit::TWEdit(QWidget* parent) : QLineEdit(parent)
{
    setLabelFollows(true, true);
    m_colorEnabled = palette().color(QPalette::Base);
    m_colorDisabled = palette().color(QPalette::Button);
    applyColor();
}

void TWEdit::setColorEnabled(const QColor& c)
{
    m_colorEnabled = c;
    applyColor();
}

void TWEdit::setColorDisabled(const QColor& c)
{
    m_colorDisabled = c;
    applyColor();
}

void TWEdit::applyColor()
{
    QPalette p = palette();
    const QColor c = isEnabled() ? m_colorEnabled : m_colorDisabled;
    // The disabled group is the one painted while disabled; keep both in step.
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    p.setColor(QPalette::Disabled, QPalette::Base, c);
    setPalette(p);
}

void TWEdit::changeEvent(QEvent* ev)
{
    if (ev->type() == QEvent::EnabledChange)
        applyColor();
    QLineEdit::changeEvent(ev);
}

bool TWEdit::allowedChar(TChar filter, QChar ch)
{
    const ushort u = ch.unicode();
    const bool digit = u >= '0' && u <= '9';
    const bool alpha = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    switch (filter) {
    case chONLYNUMBER:
        return digit || u == '-' || u == ',';
    case chONLYALPHA:
        return alpha;
    case chNOSYMBOLS:
        return digit || alpha || u == ' ';
    case chONLYNUMERICSYMBOLS:
        return digit;
    case chALL:
    case chFILENAMETYPE:
        return true;
    }
    return true;
}

QString TWEdit::filterText(TChar filter, const QString& text)
{
    QString out;
    for (QChar ch : text)
        if (allowedChar(filter, ch))
            out += ch;
    return out;
}

void TWEdit::pasteFiltered()
{
    markChangedByUser();
    if (isReadOnly())
        return;
    const QMimeData* md = QApplication::clipboard()->mimeData();
    if (!md || !md->hasText())
        return;
    // Filter a copy: the user's clipboard stays as it was.
    const QString colado = filterText(m_chars, md->text());
    const qsizetype cabe = maxLength() - (text().size() - selectedText().size());
    if (colado.size() > cabe) {
        ShowMessageFocus(QStringLiteral("O texto colado tem %1 caracteres e não cabe no campo, que guarda até %2%3: "
                                        "nada foi colado.")
                             .arg(colado.size())
                             .arg(maxLength())
                             .arg(cabe < maxLength()
                                      ? QStringLiteral(" (cabem mais %1)").arg(std::max<qsizetype>(cabe, 0))
                                      : QString()),
                         this, QMessageBox::Warning);
        return;
    }
    insert(colado);
}

void TWEdit::focusSelectAll()
{
    if (isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool TWEdit::event(QEvent* ev)
{
    if (m_acceptTab && ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            ke->accept();  // taken before the focus chain moves; never inserted
            return true;
        }
    }
    return QLineEdit::event(ev);
}

void TWEdit::keyPressEvent(QKeyEvent* ev)
{
    const int key = ev->key();
    if (ev->matches(QKeySequence::Paste)) {
        pasteFiltered();
        ev->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        isSignalConnected(QMetaMethod::fromSignal(&TWEdit::OnPressEnter))) {
        ev->accept();
        emit OnPressEnter();
        selectAll();
        return;
    }
    if ((key == Qt::Key_Up && isSignalConnected(QMetaMethod::fromSignal(&TWEdit::OnPressUp))) ||
        (key == Qt::Key_Down && isSignalConnected(QMetaMethod::fromSignal(&TWEdit::OnPressDown)))) {
        ev->accept();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        ev->ignore();
        return;
    }
    const QString t = ev->text();
    if (!t.isEmpty() && t[0].unicode() >= 32 && !(ev->modifiers() & Qt::ControlModifier)) {
        for (QChar ch : t)
            if (!allowedChar(m_chars, ch)) {
                ev->accept();
                return;
            }
    }
    QLineEdit::keyPressEvent(ev);
}

void TWEdit::keyReleaseEvent(QKeyEvent* ev)
{
    const int key = ev->key();
    if (key == Qt::Key_Up)
        emit OnPressUp();
    else if (key == Qt::Key_Down)
        emit OnPressDown();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (key == Qt::Key_Backtab || (ev->modifiers() & Qt::ShiftModifier))
            emit OnPressShiftTab();
        else
            emit OnPressTab();
    } else {
        markChangedByUser();
        emit OnUserChange();
    }
    QLineEdit::keyReleaseEvent(ev);
}

void TWEdit::contextMenuEvent(QContextMenuEvent* ev)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's paste goes through the filter like Ctrl+V.
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        paste->disconnect();
        connect(paste, &QAction::triggered, this, &TWEdit::pasteFiltered);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ev->globalPos());
}

QString TWEdit::textEncrypted() const { return CryptText(text().trimmed(), m_factor); }

void TWEdit::setTextEncrypted(const QString& value)
{
    QString plain = CryptText(value, -m_factor);
    const QString& marker = crypttext::EndMarker();
    if (plain.trimmed().endsWith(marker)) {
        plain = plain.trimmed();
        plain.chop(marker.size());
        plain = plain.leftJustified(value.size(), u' ');
    }
    setText(plain);
}

QVariant TWEdit::fieldValue() const
{
    const QString v = m_factor > 0 ? textEncrypted() : text();
    return v.isEmpty() ? QVariant() : QVariant(v);
}

void TWEdit::setFieldValue(const QVariant& value)
{
    const QString t = value.isValid() ? value.toString() : QString();
    if (m_factor > 0)
        setTextEncrypted(echoMode() == QLineEdit::Password ? t : t.trimmed());
    else
        setText(t.trimmed());
}

void TWEdit::compareFieldValue(const QVariant& value)
{
    const QString mine = text();
    setFieldValue(value);
    if (text() != mine)
        clear();
}

bool TWEdit::missingRequired() const { return fieldNotNull() && associateLabel() && text().isEmpty(); }

QString TWEdit::iniValue() const { return m_factor > 0 ? textEncrypted() : text(); }

void TWEdit::setIniValue(const QString& t)
{
    if (m_factor > 0)
        setTextEncrypted(t);
    else
        setText(t);
}

void MostrarLimite(QLineEdit* campo, QLabel* nota, const QString& texto)
{
    auto mostrar = [campo, nota, texto] {
        nota->setText(QStringLiteral("%1 de %2 caracteres").arg(campo->text().size()).arg(campo->maxLength()) +
                      (texto.isEmpty() ? QString() : QStringLiteral(". ") + texto));
    };
    QObject::connect(campo, &QLineEdit::textChanged, nota, mostrar);
    mostrar();
}
