#include "TfrmVariaveisDigitacao.h"

#include "Cadastros.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboCalc.h"
#include "TWHour.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmVariaveisDigitacao::TfrmVariaveisDigitacao(const TVariaveisContexto& ctx, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmVariaveisDigitacao"));
    setWindowTitle(QStringLiteral("Digitação de Variáveis"));
    lbTituloVista->setText(QStringLiteral("Digitação de Variáveis"));

    QWidget* c = clientArea();
    auto* lay = new QVBoxLayout(c);
    lay->setContentsMargins(12, 8, 12, 8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("Evento"), c), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Valor"), c), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hora"), c), 0, 2);
    for (int i = 0; i < Linhas; ++i) {
        const QString n = QString::number(i + 1);
        edEvento[i] = new TWComboBox(c);
        edEvento[i]->setObjectName(QStringLiteral("edEvento") + n);
        edEvento[i]->setMinimumWidth(260);
        edValor[i] = new TWComboCalc(c);
        edValor[i]->setObjectName(QStringLiteral("edValor") + n);
        edValor[i]->setFixedWidth(110);
        edHora[i] = new TWHour(c);
        edHora[i]->setObjectName(QStringLiteral("edHora") + n);
        edHora[i]->setMax(QStringLiteral("999:59"));
        grid->addWidget(edEvento[i], i + 1, 0);
        grid->addWidget(edValor[i], i + 1, 1);
        grid->addWidget(edHora[i], i + 1, 2);
    }
    lay->addLayout(grid);

    gbPeriodo = new QGroupBox(QStringLiteral("Período de Aplicação"), c);
    gbPeriodo->setObjectName(QStringLiteral("gbPeriodo"));
    auto* pl = new QHBoxLayout(gbPeriodo);
    rbApenasPeriodo = new TWRadioButton(QStringLiteral("Apenas neste período"), gbPeriodo);
    rbApenasPeriodo->setObjectName(QStringLiteral("rbApenasPeriodo"));
    rbIndeterminado = new TWRadioButton(QStringLiteral("Indeterminado"), gbPeriodo);
    rbIndeterminado->setObjectName(QStringLiteral("rbIndeterminado"));
    rbApenasPeriodo->setChecked(true);
    pl->addWidget(rbApenasPeriodo);
    pl->addWidget(rbIndeterminado);
    pl->addStretch();
    lay->addWidget(gbPeriodo);
    lay->addStretch();
    resize(520, 520);

    if (m_ctx.Conn) {
        CarregarComboEventos(*m_ctx.Conn, m_ctx.Grupo, edEvento[0], QStringLiteral(" - "), TOrdemEventos::Codigo);
        for (int i = 1; i < Linhas; ++i)
            edEvento[i]->CopyItemsFrom(edEvento[0]);
    }
    WButtonsDialog1->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmVariaveisDigitacao::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda)
{
    m_funcionarios = funcionarios;
    lbTituloVista->setText(legenda);
}

void TfrmVariaveisDigitacao::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    salvar();
    validate = true;
}

void TfrmVariaveisDigitacao::salvar()
{
    if (!m_ctx.Conn)
        return;
    // The rows with an event; an hour other than "0:00" is stored as hours, else the value.
    QStringList eventos, valores, horas;
    for (int i = 0; i < Linhas; ++i) {
        const int evento = edEvento[i]->GetValueAsInteger();
        if (evento <= 0)
            continue;
        const QString hora = edHora[i]->hour();
        const bool comHora = !hora.isEmpty() && hora != QLatin1String("0:00");
        eventos << QString::number(evento);
        // The value as typed ("1.234,56"), written with "." as the decimal point.
        valores << (comHora ? QString() : CurrencyToSqlText(edValor[i]->value()));
        horas << (comHora ? hora : QString());
    }
    if (eventos.isEmpty() || m_funcionarios.isEmpty())
        return;

    QVariant mes, ano;
    if (rbApenasPeriodo->isChecked()) {
        if (!m_ctx.DataAp1.isValid())
            ShowError(QStringLiteral("Não há um apontamento aberto: escolha \"Indeterminado\" para lançar as variáveis."));
        mes = m_ctx.DataAp1.month();
        ano = m_ctx.DataAp1.year();
    }
    QStringList funcs;
    for (int f : m_funcionarios)
        funcs << QString::number(f);
    try {
        // One statement: every employee and row is stored, or none; the same event and period
        // typed again is added to the stored row.
        m_ctx.Conn->exec(QStringLiteral("SELECT dbo.variaveis_digitar(string_to_array($1, ',')::integer[], "
                                        "string_to_array($2, ',')::integer[], string_to_array($3, ',', '')::numeric[], "
                                        "string_to_array($4, ',', ''), $5, $6, $7)"),
                         {funcs.join(u','), eventos.join(u','), valores.join(u','), horas.join(u','), mes, ano,
                          m_ctx.Usuario});
    } catch (const PgError& e) {
        QString motivo;
        if (e.sqlState() == QLatin1String("23503"))
            motivo = QStringLiteral("Um funcionário ou evento informado não existe mais.");
        else if (e.sqlState() == QLatin1String("23505"))
            motivo = QStringLiteral("Outra estação lançou o mesmo evento neste momento. Tente novamente.");
        else
            motivo = e.message();
        ShowError(QStringLiteral("As variáveis não foram gravadas; nenhuma delas foi salva.\n\n") + motivo);
    }
    if (m_ctx.VariaveisAlteradas)
        m_ctx.VariaveisAlteradas();
}
