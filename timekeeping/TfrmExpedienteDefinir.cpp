/*
 * Stores a schedule exception for each chosen employee on each chosen day and rebuilds those days.
 * The dialog gets its employees and days from SetDias, offers the group's schedules through a
 * picker that can be narrowed by times, and at Ok turns the controls into a schedule, an overtime
 * letter and a weekly-rest flag. DefinirExpedienteDias does the writing without touching the
 * dialog, and the announcements follow once it has returned.
 */
#include "TfrmExpedienteDefinir.h"
#include "ui_TfrmExpedienteDefinir.h"

#include "Apontamento.h"
#include "Expedientes.h"
#include "PgConnection.h"
#include "TDescDsrBracket.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWSessao.h"
#include "WDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

void DefinirExpedienteDias(PgConnection& conn, const QList<int>& funcionarios, const QList<QDate>& dias,
                           const QVariant& horario, const QString& tipoExtra, int dsr)
{
    // Opened around the whole edit, not per day, so the weekly-rest work is bracketed once for all
    // employees and days.
    TDescDsrBracket bracket(conn);
    EditarDiasFuncionarios(conn, funcionarios, [&] {
        for (int f : funcionarios)
            for (const QDate& d : dias) {
                // Invalid dates are passed over without stopping the rest.
                if (!d.isValid())
                    continue;
                // An invalid horario is what callers pass to leave the schedule as it is; the day
                // goes in as midnight of the date.
                conn.exec(QStringLiteral("SELECT dbo.horario_movel_funcionario_salvar(p_func => $1, p_data => $2, "
                                         "p_horario => $3, p_tipoextra => $4, p_dsr => $5)"),
                          {f, QDateTime(d, QTime(0, 0)), horario, tipoExtra, dsr});
                // Rebuilt after the exception is stored, within the same edit, so that the new
                // definition is there when the day is computed.
                CriarApontamentoDia(conn, f, d);
            }
    });
    // Reached only when the edit went through; an exception from it skips this call.
    bracket.close();
}

TfrmExpedienteDefinir::TfrmExpedienteDefinir(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmExpedienteDefinir"));
    setWindowTitle(QStringLiteral("Definição de Expediente"));
    ui.rbPadrao->setChecked(true);
    // The two arrays run in parallel: the box at an index belongs to the time at the same index,
    // and the filter is read from both together.
    edHora = {ui.edHora11, ui.edHora12, ui.edHora21, ui.edHora22, ui.edHora31, ui.edHora32, ui.edHora41, ui.edHora42};
    cbProxDia = {ui.cbProxDiaHora11, ui.cbProxDiaHora12, ui.cbProxDiaHora21, ui.cbProxDiaHora22,
                 ui.cbProxDiaHora31, ui.cbProxDiaHora32, ui.cbProxDiaHora41, ui.cbProxDiaHora42};
    for (TWHour* h : edHora) {
        // The apply button appears only after the user types a time; FiltrarHorarios hides it
        // again once the picker reflects the filter.
        h->setHour(QString());
        connect(h, &TWHour::OnUserChange, this, [this] { ui.btAplicarFiltro->setVisible(true); });
    }
    // The filter starts folded away. Opening it grows the window from 353 to 585 in height and
    // removes the button that opened it, so it is not folded again.
    ui.gbFiltro->hide();
    ui.btAplicarFiltro->hide();
    resize(480, 353);
    connect(ui.btFiltragem, &QPushButton::clicked, this, [this] {
        ui.btFiltragem->hide();
        ui.gbFiltro->show();
        resize(width(), 585);
    });
    connect(ui.btAplicarFiltro, &QPushButton::clicked, this, [this] { GuardedCall([this] { FiltrarHorarios(); }); });
    // First fill of the picker, with the filter times still empty.
    FiltrarHorarios();
    connect(ui.edFolga, &QCheckBox::toggled, this, [this] { atualizar(); });
    connect(ui.edHorario, &TWComboBox::OnUserChange, this, [this] { atualizar(); });
    connect(ui.btAbrirExpediente, &QPushButton::clicked, this, [this] {
        if (ui.edHorario->GetValueAsInteger() > 0)
            GuardedCall([this] {
                m_sessao.Abrir(QStringLiteral("AbrirExpediente"),
                               {{QStringLiteral("chave"), ui.edHorario->GetValueAsInteger()}});
            });
    });
    atualizar();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmExpedienteDefinir::FiltrarHorarios()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // The refill replaces the items, so the choice is kept and set again afterwards.
    const QString escolhido = ui.edHorario->value();
    CarregarComboExpedientes(*conn, m_sessao.GrupoAtivo(), ui.edHorario, false, LerFiltroHorarios(edHora, cbProxDia),
                             TipoExibicaoExpediente(m_sessao.Configuracoes()));
    ui.edHorario->setValue(escolhido);
    ui.btAplicarFiltro->hide();
    atualizar();
}

void TfrmExpedienteDefinir::atualizar()
{
    // A day off has neither a schedule nor an overtime choice, so both are disabled. The button
    // that opens the schedule needs a real row to open, hence a key above zero.
    const bool folga = ui.edFolga->isChecked();
    ui.edHorario->setEnabled(!folga);
    ui.gbDefinicao->setEnabled(!folga);
    ui.btAbrirExpediente->setVisible(!folga && ui.edHorario->GetValueAsInteger() > 0);
}

void TfrmExpedienteDefinir::SetDias(const QList<int>& funcionarios, const QString& legendaFuncionarios,
                                    const QList<QDate>& dias)
{
    m_funcionarios = funcionarios;
    m_dias = dias;
    setTituloVista(legendaFuncionarios);
    // One day shows its date, while three show "3 Dias Selecionados".
    ui.lbNDiasSelecionados->setText(dias.size() == 1 ? dias.first().toString(QStringLiteral("dd/MM/yyyy"))
                                                     : QStringLiteral("%1 Dias Selecionados").arg(dias.size()));
}

void TfrmExpedienteDefinir::WButtonsDialog1Ok(bool& validate)
{
    // Stays false on every early exit, including a dialog that was given no employees or no days.
    validate = false;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionarios.isEmpty() || m_dias.isEmpty())
        return;
    const bool folga = ui.edFolga->isChecked();
    // Left invalid when neither a day off nor a schedule is chosen, which the write takes as "keep
    // the schedule".
    QVariant horario;
    if (folga)
        horario = CodigoFolga;
    else if (ui.edHorario->GetValueAsInteger() > 0)
        horario = ui.edHorario->GetValueAsInteger();
    // Stays empty for a day off; otherwise it is the letter of the checked option.
    QString tipoExtra;
    if (!folga) {
        if (ui.rbHoraExtra->isChecked())
            tipoExtra = QStringLiteral("E");
        else if (ui.rbHoraExtraFeriado->isChecked())
            tipoExtra = QStringLiteral("F");
        else if (ui.rbPadrao->isChecked())
            tipoExtra = QStringLiteral("P");
    }
    const int dsr = ui.edDsr->isChecked() ? 1 : 0;
    // The weekly-rest flag may be set alone: with it checked and no schedule, only the flag and
    // the overtime letter accompany a null schedule. Without the flag a schedule or a day off is
    // required.
    if (!dsr && !horario.isValid())
        ShowErrorFocus(QStringLiteral("Informe o horário a definir no dia"), ui.edHorario);
    DefinirExpedienteDias(*conn, m_funcionarios, m_dias, horario, tipoExtra, dsr);
    // The rebuilt days are announced with the employees' keys, so listeners can tell whose days
    // changed.
    QVariantList funcionarios;
    for (int f : m_funcionarios)
        funcionarios << f;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.hmovel"));
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.aponta"), funcionarios);
    validate = true;
}
