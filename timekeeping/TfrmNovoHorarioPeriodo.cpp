#include "TfrmNovoHorarioPeriodo.h"
#include "ui_TfrmNovoHorarioPeriodo.h"
#include "ui_TfrmNovoHorarioPeriodoEscala.h"

#include "Cadastros.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWHour.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"

#include <optional>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace {
const char* const kDias[] = {"Domingo",      "Segunda-feira", "Terça-feira", "Quarta-feira",
                             "Quinta-feira", "Sexta-feira",   "Sábado"};

QDate inicioPadrao(const TWSessao& s)
{
    if (s.DataAp1().isValid())
        return s.DataAp1();
    const QDate hoje = QDate::currentDate();
    return QDate(hoje.year(), hoje.month(), 1);
}
}  // namespace

QString LegendaTipoHorario(int tipo)
{
    if (tipo < 1 || tipo > 7)
        return QStringLiteral("Horário Principal");
    return QStringLiteral("Horário ") + QString::fromUtf8(kDias[tipo - 1]);
}

int CodigoHorarioEscalaDia(PgConnection& conn, int funcionario, int escala, const QDate& dia)
{
    return conn
        .scalar(QStringLiteral("SELECT coalesce(dbo.fn_codhorario_escala_dia($1, $2, $3), 0)"),
                {funcionario, QDateTime(dia, QTime(0, 0)), escala})
        .toInt();
}

QString TextoCodigoDia(int codigo)
{
    switch (codigo) {
    case CodigoDsr:
        return QStringLiteral("DSR");
    case CodigoFeriado:
        return QStringLiteral("FER");
    case CodigoFolga:
        return QStringLiteral("FOL");
    default:
        return QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0'));
    }
}

// ---------------------------------------------------------------------------------------------

TfrmNovoHorarioPeriodo::TfrmNovoHorarioPeriodo(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmNovoHorarioPeriodo"));
    setWindowTitle(QStringLiteral("Horário"));
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        if (tabela == QLatin1String("dbo.expedientes"))
            GuardedCall([this] { FiltrarHorarios(); });
    });
    edHora = {ui.edHora11, ui.edHora12, ui.edHora21, ui.edHora22, ui.edHora31, ui.edHora32, ui.edHora41, ui.edHora42};
    cbProxDia = {ui.cbProxDiaHora11, ui.cbProxDiaHora12, ui.cbProxDiaHora21, ui.cbProxDiaHora22,
                 ui.cbProxDiaHora31, ui.cbProxDiaHora32, ui.cbProxDiaHora41, ui.cbProxDiaHora42};
    for (TWHour* h : edHora) {
        h->setHour(QString());
        connect(h, &TWHour::OnUserChange, this, [this] { ui.btAplicarFiltro->setVisible(true); });
    }
    ui.gbFiltro->hide();
    ui.btAplicarFiltro->hide();
    resize(480, 258);
    connect(ui.btFiltragem, &QPushButton::clicked, this, [this] {
        ui.btFiltragem->hide();
        ui.gbFiltro->show();
        resize(width(), 487);
    });
    connect(ui.btAplicarFiltro, &QPushButton::clicked, this, [this] { GuardedCall([this] { FiltrarHorarios(); }); });
    ui.edDataInicial->setDate(inicioPadrao(m_sessao));
    FiltrarHorarios();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmNovoHorarioPeriodo::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda, int tipo)
{
    m_funcionarios = funcionarios;
    m_tipo = tipo;
    setTituloVista(legenda);
    ui.lbTipo->setText(LegendaTipoHorario(tipo));
}

TFiltroHorarios TfrmNovoHorarioPeriodo::Filtro() const { return LerFiltroHorarios(edHora, cbProxDia); }

void TfrmNovoHorarioPeriodo::FiltrarHorarios()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const QString escolhido = ui.edHorario->value();
    CarregarComboExpedientes(*conn, m_sessao.GrupoAtivo(), ui.edHorario, true, Filtro(),
                             TipoExibicaoExpediente(m_sessao.Configuracoes()));
    ui.edHorario->setValue(escolhido);
    ui.btAplicarFiltro->hide();
}

void TfrmNovoHorarioPeriodo::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    if (!ui.edDataInicial->date().isValid())
        ShowErrorFocus(QStringLiteral("Informe a data inicial."), ui.edDataInicial);
    const int horario = ui.edHorario->GetValueAsInteger();
    if (horario == 0)
        ShowErrorFocus(QStringLiteral("Informe o horário."), ui.edHorario);
    {
        // One transaction of its own, or the caller's.
        std::optional<PgTransaction> t;
        if (!conn->inTransaction())
            t.emplace(*conn);
        for (int f : m_funcionarios)
            conn->exec(
                QStringLiteral(
                    "SELECT dbo.horario_funcionario_salvar(p_func => $1, p_tipo => $2, p_data => $3, p_horario => $4)"),
                {f, m_tipo, QDateTime(ui.edDataInicial->date(), QTime(0, 0)), horario});
        if (t)
            t->commit();
    }
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.hora"));
    validate = true;
}

// ---------------------------------------------------------------------------------------------

TfrmNovoHorarioPeriodoEscala::TfrmNovoHorarioPeriodoEscala(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmNovoHorarioPeriodoEscala"));
    setWindowTitle(QStringLiteral("Horário"));
    resize(560, 470);
    ui.edDataInicial->setDate(inicioPadrao(m_sessao));
    if (PgConnection* conn = m_sessao.Conexao())
        CarregarComboEscalas(*conn, m_sessao.GrupoAtivo(), ui.edEscala);
    ui.sgCalendario->setColCount(7);
    ui.sgCalendario->setFixedRows(1);
    ui.sgCalendario->setRowCount(6);
    for (int c = 0; c < 7; ++c) {
        ui.sgCalendario->setColWidths(c, 70);
        ui.sgCalendario->setCells(c, 0, QString::fromUtf8(kDias[c]).left(3));
    }
    ui.sgCalendario->hide();
    ui.lbCalendarioTitulo->hide();
    connect(ui.edEscala, &TWComboBox::OnUserChange, this, [this] { GuardedCall([this] { DesenharCalendario(); }); });
    // The preview follows the dates as they are typed (a date half typed leaves it as it was).
    for (TWComboDate* data : {ui.edDataInicial, ui.edDataFinal})
        connect(data, &QLineEdit::textChanged, this, [this, data] {
            if (data->text().trimmed().isEmpty() || data->date().isValid())
                GuardedCall([this] { DesenharCalendario(); });
        });
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmNovoHorarioPeriodoEscala::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda)
{
    m_funcionarios = funcionarios;
    setTituloVista(legenda);
    DesenharCalendario();
}

void TfrmNovoHorarioPeriodoEscala::DesenharCalendario()
{
    const int escala = ui.edEscala->GetValueAsInteger();
    PgConnection* conn = m_sessao.Conexao();
    const bool mostrar = escala != 0 && conn && !m_funcionarios.isEmpty();
    ui.sgCalendario->setVisible(mostrar);
    ui.lbCalendarioTitulo->setVisible(mostrar);
    if (!mostrar)
        return;
    // The open period, unless the start typed lies outside it: then the month of that start.
    QDate ini = m_sessao.DataAp1(), fim = m_sessao.DataAp2();
    const QDate inicio = ui.edDataInicial->date(), final = ui.edDataFinal->date();
    const bool periodo = ini.isValid() && fim.isValid() && (!inicio.isValid() || (inicio >= ini && inicio <= fim));
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (!periodo) {
        const QDate mes = inicio.isValid() ? inicio : QDate::currentDate();
        ini = QDate(mes.year(), mes.month(), 1);
        fim = ini.addMonths(1).addDays(-1);
        ui.lbCalendarioTitulo->setText(br.toString(ini, QStringLiteral("MMMM/yyyy")));
    } else if (ini.month() == fim.month() && ini.year() == fim.year()) {
        ui.lbCalendarioTitulo->setText(br.toString(ini, QStringLiteral("MMMM/yyyy")));
    } else {
        ui.lbCalendarioTitulo->setText(br.toString(ini, QStringLiteral("MMMM")) + QStringLiteral(" - ") +
                                       br.toString(fim, QStringLiteral("MMMM/yyyy")));
    }
    // From the Sunday on or before the start, one day per cell, row by row; the days shown that the
    // assignment does not reach (outside the month or period, before its start, after its end) are marked.
    QDate d = ini.addDays(-(ini.dayOfWeek() % 7));
    for (int r = 1; r < ui.sgCalendario->RowCount(); ++r)
        for (int c = 0; c < 7; ++c, d = d.addDays(1)) {
            const int codigo = CodigoHorarioEscalaDia(*conn, m_funcionarios.first(), escala, d);
            const bool fora = d < ini || d > fim || (inicio.isValid() && d < inicio) || (final.isValid() && d > final);
            ui.sgCalendario->setCells(c, r,
                                      QStringLiteral("%1  %2%3")
                                          .arg(d.day(), 2)
                                          .arg(TextoCodigoDia(codigo), fora ? QStringLiteral(" ·") : QString()));
        }
}

void TfrmNovoHorarioPeriodoEscala::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    if (!ui.edDataInicial->date().isValid())
        ShowErrorFocus(QStringLiteral("Informe a data inicial."), ui.edDataInicial);
    const int escala = ui.edEscala->GetValueAsInteger();
    if (escala == 0)
        ShowErrorFocus(QStringLiteral("Informe a escala."), ui.edEscala);
    const QDate fim = ui.edDataFinal->date();
    if (fim.isValid() && fim < ui.edDataInicial->date())
        ShowErrorFocus(QStringLiteral("A data final deve ser maior ou igual à data inicial."), ui.edDataFinal);
    {
        // One transaction of its own, or the caller's.
        std::optional<PgTransaction> t;
        if (!conn->inTransaction())
            t.emplace(*conn);
        for (int f : m_funcionarios)
            conn->exec(
                QStringLiteral("SELECT dbo.escala_funcionario_salvar(p_func => $1, p_data => $2, p_datafinal => $3, "
                               "p_escala => $4)"),
                {f, QDateTime(ui.edDataInicial->date(), QTime(0, 0)),
                 fim.isValid() ? QVariant(QDateTime(fim, QTime(0, 0))) : QVariant(), escala});
        if (t)
            t->commit();
    }
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.horaescala"));
    validate = true;
}
