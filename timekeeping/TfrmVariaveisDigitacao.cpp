/*
 * Turns the typed rows into parallel arrays and hands them, with the employee list, to one
 * database function that stores the whole set. SetFuncionarios has to supply the employees first,
 * since with none salvar returns without storing. The Ok button runs WButtonsDialog1Ok, which
 * calls salvar and accepts the dialog when it returns normally. A database error is translated
 * into a message, and a successful call is announced under the table's name.
 */
#include "TfrmVariaveisDigitacao.h"
#include "ui_TfrmVariaveisDigitacao.h"

#include "Cadastros.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboCalc.h"
#include "TWHour.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

TfrmVariaveisDigitacao::TfrmVariaveisDigitacao(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmVariaveisDigitacao"));
    setWindowTitle(QStringLiteral("Digitação de Variáveis"));
    setTituloVista(QStringLiteral("Digitação de Variáveis"));
    resize(520, 520);

    // Index i stands for form row i + 1 in all three arrays; salvar pairs event, value and hour by
    // that index.
    edEvento = {ui.edEvento1, ui.edEvento2, ui.edEvento3, ui.edEvento4, ui.edEvento5,
                ui.edEvento6, ui.edEvento7, ui.edEvento8, ui.edEvento9, ui.edEvento10};
    edValor = {ui.edValor1, ui.edValor2, ui.edValor3, ui.edValor4, ui.edValor5,
               ui.edValor6, ui.edValor7, ui.edValor8, ui.edValor9, ui.edValor10};
    edHora = {ui.edHora1, ui.edHora2, ui.edHora3, ui.edHora4, ui.edHora5,
              ui.edHora6, ui.edHora7, ui.edHora8, ui.edHora9, ui.edHora10};

    // The events are queried once and copied to the other nine pickers. Without a connection the
    // pickers are left unfilled.
    if (PgConnection* conn = m_sessao.Conexao()) {
        CarregarComboEventos(*conn, m_sessao.GrupoAtivo(), edEvento[0], QStringLiteral(" - "), TOrdemEventos::Codigo);
        for (int i = 1; i < Linhas; ++i)
            edEvento[i]->CopyItemsFrom(edEvento[0]);
    }
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmVariaveisDigitacao::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda)
{
    m_funcionarios = funcionarios;
    setTituloVista(legenda);
}

void TfrmVariaveisDigitacao::WButtonsDialog1Ok(bool& validate)
{
    // Set to false beforehand so that an exception leaving salvar leaves the dialog refused. A
    // plain return, including one with nothing to store, accepts it.
    validate = false;
    salvar();
    validate = true;
}

void TfrmVariaveisDigitacao::salvar()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // The rows with an event; an hour other than "0:00" is stored as hours, else the value.
    QVariantList eventos, valores, horas;
    for (int i = 0; i < Linhas; ++i) {
        // A row without a chosen event is dropped even if a value or hour was typed in it.
        const int evento = edEvento[i]->GetValueAsInteger();
        if (evento <= 0)
            continue;
        const QString hora = edHora[i]->hour();
        const bool comHora = !hora.isEmpty() && hora != QLatin1String("0:00");
        // Each kept row adds one element to all three lists, with a null where nothing applies, so
        // positions stay aligned. Hour "2:30" gives a null value and "2:30"; hour "0:00" with
        // "1.234,56" gives "1234.56" and a null hour.
        eventos << evento;
        // The value as typed ("1.234,56"), written with "." as the decimal point; none: NULL.
        const QString valor = comHora ? QString() : CurrencyToSqlText(edValor[i]->value());
        valores << (valor.isEmpty() ? QVariant() : QVariant(valor));
        horas << (comHora ? QVariant(hora) : QVariant());
    }
    if (eventos.isEmpty() || m_funcionarios.isEmpty())
        return;

    // Both stay null for "Indeterminado", so the function receives no period.
    QVariant mes, ano;
    if (ui.rbApenasPeriodo->isChecked()) {
        const QDate dataAp1 = m_sessao.DataAp1();
        if (!dataAp1.isValid())
            ShowError(
                QStringLiteral("Não há um apontamento aberto: escolha \"Indeterminado\" para lançar as variáveis."));
        mes = dataAp1.month();
        ano = dataAp1.year();
    }
    QVariantList funcs;
    for (int f : m_funcionarios)
        funcs << f;
    try {
        // One statement: every employee and row is stored, or none; the same event and period
        // typed again is added to the stored row.
        conn->exec(QStringLiteral("SELECT dbo.variaveis_digitar($1, $2, $3::numeric[], $4, $5, $6, $7)"),
                   {PgArray(PgArray::Integer, funcs), PgArray(PgArray::Integer, eventos),
                    PgArray(PgArray::Text, valores), PgArray(PgArray::Text, horas), mes, ano, m_sessao.Usuario()});
    } catch (const PgError& e) {
        // 23503 is PostgreSQL's foreign-key violation and 23505 its unique violation; other states
        // show the error's own text.
        QString motivo;
        if (e.sqlState() == QLatin1String("23503"))
            motivo = QStringLiteral("Um funcionário ou evento informado não existe mais.");
        else if (e.sqlState() == QLatin1String("23505"))
            motivo = QStringLiteral("Outra estação lançou o mesmo evento neste momento. Tente novamente.");
        else
            motivo = e.message();
        ShowError(QStringLiteral("As variáveis não foram gravadas; nenhuma delas foi salva.\n\n") + motivo);
    }
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.variaveis"));
}
