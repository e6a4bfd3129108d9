/*
 * Connects the buttons and keys of a calculator window to Calculo, which holds the current number,
 * the memory and the tape. The text of ui.edNumero is the live input: sincronizarEdicao copies it
 * into Calculo before an operation, and mostrar copies Calculo's state back into the widgets
 * afterwards. Digit buttons do not edit the field but send it a key press through Teclar, so
 * clicks and typing pass the same checks in eventFilter. NovoNumero is the shared flag that makes
 * the next character start with an empty field.
 */
#include "TfrmCalculadora.h"
#include "ui_TfrmCalculadora.h"

#include "TWFormState.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Tape lines "operator;value": the operator 2 pixels from the left, the value right-aligned to 54.
class FitaDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the line without the base class, so no selection highlight is drawn here.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString line = index.data().toString();
        const QRect r = option.rect;
        p->save();
        p->setPen(option.palette.color(QPalette::Text));
        const QString op = line.section(u';', 0, 0);
        const QString value = line.section(u';', 1).trimmed();
        // A result line gets a rule along its top edge, like the line above a sum.
        if (op == QLatin1String("="))
            p->drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
        p->drawText(QRect(r.left() + 2, r.top(), 12, r.height()), Qt::AlignLeft | Qt::AlignVCenter, op);
        // The value ends 6 pixels before the right edge, but no closer than 54 pixels from the
        // left: a width of 100 gives a box from 14 to 94, a width of 50 one from 14 to 54.
        p->drawText(QRect(r.left() + 14, r.top(), std::max(54, r.width() - 6) - 14, r.height()),
                    Qt::AlignRight | Qt::AlignVCenter, value);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }
};

}  // namespace

TfrmCalculadora::TfrmCalculadora(QWidget* parent) : TWForm(parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmCalculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    // The window deletes itself when closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(375, 184);
    m_state = new TWFormState(this);
    ui.lbValores->setItemDelegate(new FitaDelegate(ui.lbValores));
    ui.lbValores->addAction(ui.acColar);
    ui.acColar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the form as well, because with this shortcut context the keys work only while the
    // focus is in the widget that owns the action or in a child of it.
    addAction(ui.acColar);
    connect(ui.acColar, &QAction::triggered, this, &TfrmCalculadora::Colar);

    QToolButton* digits[10] = {ui.bt0, ui.bt1, ui.bt2, ui.bt3, ui.bt4, ui.bt5, ui.bt6, ui.bt7, ui.bt8, ui.bt9};
    for (int i = 0; i < 10; ++i) {
        bt[i] = digits[i];
        connect(bt[i], &QToolButton::clicked, this, [this, i] { Teclar(QChar(u'0' + i)); });
    }
    connect(ui.btSeparador, &QToolButton::clicked, this, [this] { Teclar(u':'); });
    connect(ui.SpeedButton20, &QToolButton::clicked, this, [this] { Teclar(u','); });
    connect(ui.btMais, &QToolButton::clicked, this, [this] { operador(u'+'); });
    connect(ui.btMenos, &QToolButton::clicked, this, [this] { operador(u'-'); });
    connect(ui.btMultiplicacao, &QToolButton::clicked, this, [this] { operador(u'*'); });
    connect(ui.btDivisao, &QToolButton::clicked, this, [this] { operador(u'/'); });
    connect(ui.btIgual, &QToolButton::clicked, this, &TfrmCalculadora::igual);
    connect(ui.btLimparAtual, &QToolButton::clicked, this, [this] {
        // Clearing by code does not emit textEdited, so Calculo.Numero has to be emptied
        // separately.
        ui.edNumero->clear();
        Calculo.Numero.clear();
    });
    connect(ui.btLimparTudo, &QToolButton::clicked, this, [this] {
        Calculo.LimparTudo();
        mostrar(false);
    });
    connect(ui.btBackspace, &QToolButton::clicked, this, [this] {
        ui.edNumero->setFocus();
        // Sent as a key press so that the field acts as for the real key: it deletes the selection
        // or the character before the cursor, and textEdited updates Calculo.Numero.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QApplication::sendEvent(ui.edNumero, &press);
    });
    connect(ui.btMC, &QToolButton::clicked, this, [this] {
        Calculo.MemoriaLimpar();
        mostrar(false);
    });
    connect(ui.btMR, &QToolButton::clicked, this, [this] {
        Calculo.MemoriaLer();
        mostrar(true);
    });
    connect(ui.btMS, &QToolButton::clicked, this, [this] {
        sincronizarEdicao();
        Calculo.MemoriaGuardar();
        mostrar(false);
    });
    connect(ui.btM, &QToolButton::clicked, this, [this] {
        sincronizarEdicao();
        try {
            Calculo.MemoriaSomar();
        } catch (const WError& e) {
            ShowError(e.message(), false);
        }
        mostrar(false);
    });
    connect(ui.btHoraMinutos, &QToolButton::clicked, this, [this] { converter(&TCalculadoraHoras::HorasEmMinutos); });
    connect(ui.btMinutosHoras, &QToolButton::clicked, this, [this] { converter(&TCalculadoraHoras::MinutosEmHoras); });
    connect(ui.btDecimalHoras, &QToolButton::clicked, this, [this] { converter(&TCalculadoraHoras::DecimalEmHoras); });
    connect(ui.btHorasEmDecimal, &QToolButton::clicked, this,
            [this] { converter(&TCalculadoraHoras::HorasEmDecimal); });
    connect(ui.SpeedButton1, &QToolButton::clicked, this, [this] {
        sincronizarEdicao();
        try {
            Calculo.ValorNoturno();
        } catch (const WError& e) {
            // After an error the display stays as it was, since mostrar is skipped.
            ShowError(e.message(), false);
            return;
        }
        mostrar(true);
    });
    // textEdited comes only from user edits, not from setText, so mostrar does not feed back into
    // Calculo.
    connect(ui.edNumero, &QLineEdit::textEdited, this, [this](const QString& t) { Calculo.Numero = t; });
    ui.edNumero->installEventFilter(this);
    mostrar(false);
}

void TfrmCalculadora::sincronizarEdicao() { Calculo.Numero = ui.edNumero->text(); }

void TfrmCalculadora::mostrar(bool select)
{
    // Replaces the field's content, so input not yet in Calculo.Numero would be lost; operations
    // that use the typed number call sincronizarEdicao first. The tape is rebuilt in full and
    // scrolled to its newest line.
    ui.edNumero->setText(Calculo.Numero);
    if (select)
        ui.edNumero->selectAll();
    ui.lbMemoria->setText(Calculo.Memoria);
    ui.lbValores->clear();
    ui.lbValores->addItems(Calculo.Fita);
    ui.lbValores->scrollToBottom();
}

void TfrmCalculadora::Teclar(QChar c)
{
    ui.edNumero->setFocus();
    // The flag is reset here, so eventFilter does not clear the field a second time when the key
    // press below passes through it.
    if (Calculo.NovoNumero) {
        ui.edNumero->clear();
        Calculo.NovoNumero = false;
    }
    // The key code is unknown because only the text matters: eventFilter and the line edit both
    // take the character from it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(ui.edNumero, &press);
}

void TfrmCalculadora::operador(QChar op)
{
    sincronizarEdicao();
    Calculo.Operar(op);
    mostrar(false);
}

void TfrmCalculadora::igual()
{
    sincronizarEdicao();
    try {
        if (!Calculo.Igual()) {
            QApplication::beep();
            return;
        }
    } catch (const WError& e) {
        // Refreshes the display before the message appears, so Calculo's state is already visible
        // behind it.
        mostrar(false);
        ShowError(e.message(), false);
        return;
    }
    mostrar(true);
}

// Takes the conversion as a member pointer, so the four buttons share the copying of the input,
// the check for an empty field, the error message and the refresh. After an error the number is
// shown again and selected, ready to be typed over.
void TfrmCalculadora::converter(void (TCalculadoraHoras::*conversion)())
{
    sincronizarEdicao();
    if (Calculo.Numero.trimmed().isEmpty()) {
        QApplication::beep();
        return;
    }
    try {
        (Calculo.*conversion)();
    } catch (const WError& e) {
        ShowError(e.message(), false);
    }
    mostrar(true);
}

void TfrmCalculadora::Colar()
{
    try {
        Calculo.Colar(QApplication::clipboard()->text());
    } catch (const WError& e) {
        mostrar(false);
        ShowError(e.message(), false);
        return;
    }
    // mostrar would replace the number being typed with Calculo.Numero, so the field's text is
    // kept and put back; only the memory and the tape take on the new state.
    const QString shown = ui.edNumero->text();
    mostrar(false);
    ui.edNumero->setText(shown);
}

bool TfrmCalculadora::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.edNumero && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            igual();
            return true;
        }
        // Left to the line edit: deleting, keys without text such as the arrows, and Ctrl
        // combinations. This has to come before at(0), which needs a non-empty text, and Backspace
        // carries a character that would otherwise be checked as input.
        if (k->key() == Qt::Key_Backspace || k->text().isEmpty() || (k->modifiers() & Qt::ControlModifier))
            return false;
        const QChar c = k->text().at(0);
        // Operators are consumed here: typing 12+ runs operador with 12 in the field, and the plus
        // is not inserted.
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            operador(c);
            return true;
        }
        if (c == u'=') {
            igual();
            return true;
        }
        // After a finished number 15, typing 3 gives 3 and not 153. The field is emptied before
        // AceitaTecla, which judges the character by the text and cursor position it finds.
        if (Calculo.NovoNumero) {
            ui.edNumero->clear();
            Calculo.NovoNumero = false;
        }
        // Returning true swallows a character that does not fit; an accepted one goes on to the
        // line edit, which inserts it.
        if (!TCalculadoraHoras::AceitaTecla(ui.edNumero->text(), ui.edNumero->cursorPosition(), c))
            return true;
        return false;
    }
    return TWForm::eventFilter(watched, event);
}
