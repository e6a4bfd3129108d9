/*
 * Two dialogs post entries to the hour bank: one a manual credit or debit, the other an amount of
 * the balance moved to a payroll event. Each must first be given its employee, through
 * CarregarLancamento or Preparar. In the payroll dialog a change of date loads the balance, its
 * sign and the proposed amount; edPagarChange then derives the remainder and the state of the Ok
 * button from them. Both Ok handlers check the fields, post the entry and announce the changed
 * tables.
 */
#include "TfrmBancoHorasManual.h"
#include "ui_TfrmBancoHorasFolha.h"
#include "ui_TfrmBancoHorasManual.h"

#include "BancoHoras.h"
#include "Cadastros.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWHour.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WHours.h"

#include <QPushButton>

namespace {
const QString Opcoes = QStringLiteral("Opcoes");

QString nomeFuncionario(TWSessao& sessao, int funcionario)
{
    PgConnection* conn = sessao.Conexao();
    return conn ? conn->scalar(QStringLiteral("SELECT btrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"),
                               {funcionario})
                      .toString()
                : QString();
}
}  // namespace

TfrmBancoHorasManual::TfrmBancoHorasManual(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmBancoHorasManual"));
    setWindowTitle(QStringLiteral("Banco de Horas"));
    setTituloVista(QStringLiteral("Banco de Horas"));
    resize(440, 260);
    ui.edValor->setHour(QStringLiteral("0:00"));
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// Works in two ways. With a valid day the date is fixed and shown as a label, and the day's
// calculated total is proposed as the amount. Without one the date field appears, starting at the
// open period's start or at today, and the amount is left as it is.
void TfrmBancoHorasManual::CarregarLancamento(int funcionario, const QDate& dia, int status)
{
    m_funcionario = funcionario;
    m_dia = dia;
    m_status = status;
    ui.lbTipoBanco->setText(DescricaoTipoLancamentoBanco(status));
    setTituloVista(nomeFuncionario(m_sessao, funcionario));
    const bool comDia = dia.isValid();
    ui.lbData->setVisible(comDia);
    ui.edData->setVisible(!comDia);
    if (comDia) {
        ui.lbData->setText(dia.toString(QStringLiteral("dd/MM/yyyy")));
        if (PgConnection* conn = m_sessao.Conexao())
            ui.edValor->setHour(TotalCalculoDia(*conn, funcionario, dia, status));
    } else {
        ui.edData->setDate(m_sessao.DataAp1().isValid() ? m_sessao.DataAp1() : QDate::currentDate());
    }
    ui.edDescricao->setText(DescricaoEventoBancoAutomatico(status));
    // The credit test is a range, so it depends on the numeric order of the BCO_ constants: a new
    // status placed between these two would count as credit.
    const bool credito = status >= BCO_EXTD_MANUAL && status <= BCO_EXTNF_MANUAL,
               debito = status == BCO_FALTA_MANUAL || status == BCO_DESC_MANUAL;
    ui.rbCredito->setChecked(credito);
    ui.rbDebito->setChecked(debito);
    // A status that fixes the sign disables the opposite button; any other status leaves both
    // enabled.
    ui.rbCredito->setEnabled(!debito);
    ui.rbDebito->setEnabled(!credito);
    if (!credito && !debito) {  // neither ticked: the clerk chooses
        // Qt does not let the checked button of an auto-exclusive group be unchecked, so
        // exclusivity is lifted for the reset and restored afterwards. Without this, the sign from
        // an earlier load could remain ticked.
        ui.rbCredito->setAutoExclusive(false);
        ui.rbCredito->setChecked(false);
        ui.rbDebito->setChecked(false);
        ui.rbCredito->setAutoExclusive(true);
    }
}

void TfrmBancoHorasManual::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (!ui.rbCredito->isChecked() && !ui.rbDebito->isChecked())
        ShowErrorFocus(QStringLiteral("Informe o sinal do lançamento"), ui.rbCredito);
    QString valor = ui.edValor->hour();
    if (HourStringToMinutes(valor) == 0)
        ShowErrorFocus(QStringLiteral("Informe o valor do lançamento"), ui.edValor);
    // The day given on loading wins; the date field counts only when there was none.
    const QDate dia = m_dia.isValid() ? m_dia : ui.edData->date();
    if (!dia.isValid())
        ShowErrorFocus(QStringLiteral("Informe a data do lançamento"), ui.edData);
    // The sign travels in the text: a debit of "2:30" is posted as "-2:30".
    if (ui.rbDebito->isChecked())
        valor = QStringLiteral("-") + valor;
    LancarBancoHoras(m_sessao, m_funcionario, dia, valor, m_status, ui.edDescricao->text().trimmed());
    validate = true;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
}

TfrmBancoHorasFolha::TfrmBancoHorasFolha(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmBancoHorasFolha"));
    setWindowTitle(QStringLiteral("Banco de Horas: Lançamento em Folha"));
    setTituloVista(QStringLiteral("Banco de Horas: Lançamento em Folha"));
    resize(480, 300);
    if (PgConnection* conn = m_sessao.Conexao())
        CarregarComboEventos(*conn, m_sessao.GrupoAtivo(), ui.edEvento, QStringLiteral(" - "), TOrdemEventos::Codigo);
    connect(ui.edPagar, &TWHour::OnChange, this, [this] { edPagarChange(); });
    // Only this handler stores m_pagarDigitado. An amount proposed by the dialog must not pass for
    // a typed one, or it would be carried over to the next date instead of that date's full
    // balance.
    connect(ui.edPagar, &TWHour::OnUserChange, this, [this] {
        m_pagarDigitado = ui.edPagar->hour();
        edPagarChange();
    });
    connect(ui.edData, &QLineEdit::textChanged, this, [this] { edDataChange(); });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

// The employee is set first because setDate may already trigger edDataChange, which does nothing
// without one. Clearing m_diaSaldo and m_tipoCarregado forces the balance, event and description
// to be loaded again, even for the same day as before.
void TfrmBancoHorasFolha::Preparar(int funcionario, const QDate& dia)
{
    m_funcionario = funcionario;
    m_pagarDigitado.clear();
    m_diaSaldo = QDate();
    m_tipoCarregado.clear();
    setTituloVista(nomeFuncionario(m_sessao, funcionario));
    ui.edData->setDate(dia);
    // Called directly because setDate raises no textChanged when the text stays the same. If the
    // signal did come, the check on m_diaSaldo makes this second call return at once for a valid
    // date.
    edDataChange();
}

void TfrmBancoHorasFolha::edDataChange()
{
    if (m_funcionario <= 0)
        return;
    const QDate dia = ui.edData->date();
    // The signal comes with every change of the text; a date whose balance is already loaded needs
    // no new query.
    if (dia.isValid() && dia == m_diaSaldo)
        return;
    // Stored even when invalid, so that returning to the earlier date loads its balance again
    // after the labels were cleared.
    m_diaSaldo = dia;
    if (!dia.isValid()) {  // a date being typed: nothing of another date stays in sight
        ui.lbTitCalculadas->setText(QStringLiteral("Horas Calculadas em"));
        ui.lbValor->clear();
        ui.lbPermanecer->clear();
        buttons()->btOk()->setEnabled(false);
        return;
    }
    ui.lbTitCalculadas->setText(QStringLiteral("Horas Calculadas em ") + dia.toString(QStringLiteral("dd/MM/yyyy")));
    const QString saldo =
        m_sessao.Conexao() ? SaldoBancoHoras(*m_sessao.Conexao(), m_funcionario, dia) : QStringLiteral("0:00");
    ui.lbValor->setText(saldo);
    // The sign moves to m_credor and m_saldo keeps the size alone: "-3:20" becomes false and
    // "3:20". A balance that is not negative counts as credit.
    m_credor = !IsNegativeHourString(saldo);
    m_saldo = HourStringAbs(saldo);
    // the event and description last used for this kind of balance, when the kind is new here
    const QString tipo = m_credor ? QStringLiteral("credito") : QStringLiteral("debito");
    // Moving between dates with the same kind of balance keeps the event and description the clerk
    // has entered; only a switch between credit and debit replaces them.
    if (tipo != m_tipoCarregado) {
        m_tipoCarregado = tipo;
        QString evento, descricao;
        if (TWRegistry* reg = m_sessao.Configuracoes()) {
            evento = reg->ReadValue(QStringLiteral("Opcoes"), QStringLiteral("Banco de horas evento folha ") + tipo);
            descricao =
                reg->ReadValue(QStringLiteral("Opcoes"), QStringLiteral("Banco de horas descricao folha ") + tipo);
        }
        // With no remembered event the combo keeps its current choice, whereas the description
        // always gets a text, if need be the default one.
        if (!evento.isEmpty())
            ui.edEvento->setValue(evento);
        ui.edDescricao->setText(!descricao.isEmpty() ? descricao
                                : m_credor           ? QStringLiteral("Crédito lançado em folha")
                                                     : QStringLiteral("Desconto lançado em folha"));
    }
    // the whole balance, unless an amount was typed (kept while it fits)
    ui.edPagar->setHour(m_pagarDigitado.isEmpty() ? m_saldo : m_pagarDigitado);
    // Needed even if the amount is unchanged, because the remainder and the Ok button depend on
    // the new balance too. A typed 2:00 stays for a balance of 5:00 but is cut to 1:00 for a
    // balance of 1:00.
    edPagarChange();
}

void TfrmBancoHorasFolha::edPagarChange()
{
    const int saldo = HourStringToMinutes(m_saldo);
    int pagar = HourStringToMinutes(ui.edPagar->hour());
    if (pagar > saldo) {  // never more than the balance
        pagar = saldo;
        // If this raises OnChange, the method runs again with pagar equal to saldo, so the
        // correction is not repeated.
        ui.edPagar->setHour(m_saldo);
    }
    const QString resto = MinutesToHourString(saldo - pagar);
    // The calculation uses sizes without sign, so a debt gets its minus back here: balance -5:00,
    // amount 2:00, remainder "-3:00". A remainder of "0:00" carries no sign.
    ui.lbPermanecer->setText(!m_credor && resto != QLatin1String("0:00") ? QStringLiteral("-") + resto : resto);
    buttons()->btOk()->setEnabled(pagar > 0 && m_diaSaldo.isValid());
}

void TfrmBancoHorasFolha::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    // Converting to minutes and back gives the posted amount one uniform notation, whatever way it
    // was typed.
    const QString valor = MinutesToHourString(HourStringToMinutes(ui.edPagar->hour()));
    if (HourStringToMinutes(valor) <= 0)
        ShowErrorFocus(QStringLiteral("Informe o valor do lançamento"), ui.edPagar);
    const int evento = ui.edEvento->GetValueAsInteger();
    if (evento <= 0)
        ShowErrorFocus(QStringLiteral("Informe o evento"), ui.edEvento);
    if (!ui.edData->date().isValid())
        ShowErrorFocus(QStringLiteral("Informe a data do lançamento"), ui.edData);
    const QString tipo = m_credor ? QStringLiteral("credito") : QStringLiteral("debito");
    // Remembered separately for credit and debit, under the same keys that edDataChange reads.
    // This happens before the posting, so the choice is kept even when the posting fails.
    if (TWRegistry* reg = m_sessao.Configuracoes()) {
        reg->WriteValue(QStringLiteral("Opcoes"), QStringLiteral("Banco de horas evento folha ") + tipo,
                        QString::number(evento));
        reg->WriteValue(QStringLiteral("Opcoes"), QStringLiteral("Banco de horas descricao folha ") + tipo,
                        ui.edDescricao->text().trimmed());
    }
    try {
        LancarSaldoFolha(m_sessao, m_funcionario, ui.edData->date(), valor, m_credor, evento,
                         ui.edDescricao->text().trimmed());
    } catch (const PgError& e) {
        // 23505 is PostgreSQL's unique violation, which gets a message the clerk can understand;
        // other database errors are passed on unchanged.
        if (e.sqlState() == QLatin1String("23505"))
            ShowError(QStringLiteral(
                "O lançamento em folha não foi gravado: já existe um lançamento em folha deste funcionário "
                "nesta data, ou uma variável deste evento no período. Nada foi alterado."));
        throw;
    }
    validate = true;
    // Reached only after a successful posting. Two tables are announced, so views of the hour bank
    // and of the payroll variables can both refresh.
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.variaveis"));
}
