// Hour-bank entries by hand on the small company of fixture.sql: the stored routines, the routines
// of the main window's commands, the manual-entry dialog, the statement and the payroll posting.
#include "BancoHoras.h"
#include "Direitos.h"
#include "LancadoresApontamento.h"
#include "JustBankSupport.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWHour.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "TfrmBancoHorasManual.h"
#include "TfrmBcoHoras.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using testui::Controle;

using namespace justbank;

namespace {

const QDate Wed16(2019, 1, 16), Thu17(2019, 1, 17), Fri18(2019, 1, 18), Thu31(2019, 1, 31);

class HourBank : public Suite {
protected:
    void SetUp() override
    {
        Suite::SetUp();
        db().exec(QStringLiteral(
            "INSERT INTO dbo.eventos (eve_ind, eve_grupo, eve_cod, eve_descricao) VALUES "
            "(2030, 1000, 30, 'BANCO PAGO'), (2031, 1000, 31, 'BANCO DESCONTADO') ON CONFLICT DO NOTHING"));
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    QString error(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const PgError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }
    void insert(int func, const QString& data, const QString& valor, int status,
                const QString& desc = QStringLiteral("x"))
    {
        db().exec(QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) "
                                 "VALUES ($1, $2, $3, $4, $5)"),
                  {func, data, valor, status, desc});
    }
};

}  // namespace

TEST_F(HourBank, StatusTexts)
{
    struct Case {
        int status;
        const char* tipo;
        const char* evento;
    };
    const Case cases[] = {
        {0, "Lançamento Avulso", ""},
        {1, "Horas Extras", "Extra Diurna Automática"},
        {2, "Horas Extras Noturnas", "Extra Noturna Automática"},
        {3, "Horas Extras em Folgas/Feriados", "Extra em Feriado Automática"},
        {4, "Horas Extras Noturnas em Folgas/Feriados", "Extra Noturna em Folga Automática"},
        {10, "Faltas", "Falta Automática"},
        {11, "Descontos", "Desconto Automático"},
        {71, "Horas Extras", "Extra Diurna Lançada no Banco"},
        {72, "Horas Extras Noturnas", "Extra Noturna Lançada no Banco"},
        {73, "Horas Extras em Folgas/Feriados", "Extra em Feriado Lançada no Banco"},
        {74, "Horas Extras Noturnas em Folgas/Feriados", "Extra Noturna em Folga Lançada no Banco"},
        {80, "Faltas", "Falta Lançada no Banco"},
        {81, "Descontos", "Desconto Lançado no Banco"},
        {90, "", "BANCO DE HORAS PAGO"},
        {91, "", "BANCO DE HORAS DESCONTADO"},
        {100, "", ""},
        {5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(DescricaoTipoLancamentoBanco(c.status), QString::fromUtf8(c.tipo));
        EXPECT_EQ(DescricaoEventoBancoAutomatico(c.status), QString::fromUtf8(c.evento));
    }
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT string_agg(s || '=' || coalesce(dbo.bancohoras_descricao_padrao(s), '-'), '|' ORDER BY s) "
                "FROM unnest(ARRAY[0, 71, 80, 81, 100, 101, 1]) s"))
            .toString(),
        "0=Valor Avulso Lançado no Banco|1=-|71=Extra Diurna Lançada no Banco|80=Falta Lançada no Banco|"
        "81=Desconto Lançado no Banco|100=Crédito Avulso Lançado no Banco|101=Débito Avulso Lançado no Banco");
}

TEST_F(HourBank, ManualEntriesMoveTheDaysResults)
{
    month(E1, {{Wed16, QStringLiteral("08:00 12:00 13:00 19:00")},
               {Thu17, QString()},
               {Fri18, QStringLiteral("09:00 12:00 13:00 17:00")}});
    ASSERT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=2:00");

    // one entry per status and day: the later value stays; the day keeps what was not moved
    LancarBancoHoras(sessao, E1, Wed16, QStringLiteral("2:00"), 71, QString());
    EXPECT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");
    LancarBancoHoras(sessao, E1, Wed16, QStringLiteral("1:30"), 71, QString());
    EXPECT_EQ(bank(E1, Wed16), "71 1:30 Extra Diurna Lançada no Banco");
    EXPECT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:30");
    EXPECT_EQ(TotalCalculoDia(db(), E1, Wed16, 71), "2:00");

    // a discount of the whole missed day is an absence; debits are stored negative
    LancarBancoHoras(sessao, E1, Thu17, QStringLiteral("8:00"), 81, QStringLiteral("Compensar"));
    EXPECT_EQ(bank(E1, Thu17), "80 -8:00 Compensar");
    EXPECT_EQ(day(E1, Thu17), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");
    LancarBancoHoras(sessao, E1, Fri18, QStringLiteral("1:00"), 81, QString());
    EXPECT_EQ(bank(E1, Fri18), "81 -1:00 Desconto Lançado no Banco");
    EXPECT_EQ(day(E1, Fri18), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");

    // a loose entry keeps its sign and does not touch the day
    LancarBancoHoras(sessao, E1, Fri18, QStringLiteral("-3:00"), 0, QString());
    EXPECT_EQ(bank(E1, Fri18), "0 -3:00 Valor Avulso Lançado no Banco; 81 -1:00 Desconto Lançado no Banco");

    // refusals: nothing of them stays
    const int before = count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras"));
    EXPECT_EQ(error([&] { LancarBancoHoras(sessao, E1, Wed16, QStringLiteral("0:00"), 0, QString()); }),
              "Valor nulo não permitido");
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-16'"));
    EXPECT_EQ(
        error([&] { LancarBancoHoras(sessao, E1, Wed16, QStringLiteral("0:30"), 71, QString()); }),
        "O dia 16/01/2019 está marcado como apontado: seus lançamentos no banco de horas não podem ser alterados.");
    EXPECT_EQ(bank(E1, Wed16), "71 1:30 Extra Diurna Lançada no Banco");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras")), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.bancohoras_manual_lancar_tudo(1001, '2019-01-16', 1, 1)")).toInt(),
              0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dbo.bancohoras_desconsiderar_automatico(1001, '2019-01-16')")).toInt(),
              -1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohorasdesconsiderados")), 0);
}

TEST_F(HourBank, PostingEverythingForADepartment)
{
    month(E1, {{Wed16, QStringLiteral("08:00 12:00 13:00 19:00")}, {Thu17, QString()}});
    month(E2, {{Wed16, QStringLiteral("08:30 12:00 13:00 17:00")}});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const int n = LancarTudoBancoHoras(sessao, {E1, E2}, {Wed16, Thu17});
        EXPECT_EQ(n, pass == 0 ? 3 : 0);
        EXPECT_EQ(bank(E1, Wed16), "71 2:00 Extra Diurna Lançada no Banco");
        EXPECT_EQ(bank(E1, Thu17), "80 -8:00 Falta Lançada no Banco");
        EXPECT_EQ(bank(E2, Wed16), "81 -0:30 Desconto Lançado no Banco");
        EXPECT_EQ(bank(E2, Thu17), "");
        EXPECT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");
        EXPECT_EQ(day(E1, Thu17), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");
        EXPECT_EQ(day(E2, Wed16), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");
    }
}

TEST_F(HourBank, SwitchingTheAutomaticBankOffAndOn)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    month(E1, {{Wed16, QStringLiteral("08:00 12:00 13:00 18:00")}});
    ASSERT_EQ(bank(E1, Wed16), "1 1:00 Extra Diurna Automática");
    DesconsiderarBancoHorasAutomatico(sessao, {E1}, {Wed16});
    EXPECT_EQ(bank(E1, Wed16), "");
    EXPECT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=0:00 EXTRA=1:00");
    build(E1, Wed16, Wed16);  // a rebuild keeps it off
    EXPECT_EQ(bank(E1, Wed16), "");
    DesconsiderarBancoHorasAutomatico(sessao, {E1}, {Wed16});
    EXPECT_EQ(bank(E1, Wed16), "1 1:00 Extra Diurna Automática");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohorasdesconsiderados")), 0);
}

TEST_F(HourBank, StatementRunningBalanceAcrossAMonth)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    month(E1, {{Wed16, QStringLiteral("08:00 12:00 13:00 18:00")}});
    struct Entry {
        const char* data;
        const char* valor;
        int status;
    };
    const Entry entries[] = {{"2018-12-10", "5:00", 0}, {"2018-12-20", "-1:30", 0},  {"2018-12-31", "0:45", 100},
                             {"2019-01-02", "2:15", 0}, {"2019-01-10", "-0:40", 81}, {"2019-01-31", "-3:10", 0}};
    int before = 0, all = 0;
    for (const Entry& e : entries) {
        insert(E1, QLatin1String(e.data), QLatin1String(e.valor), e.status);
        const QString v = QLatin1String(e.valor);
        const int m =
            (v.startsWith(u'-') ? -1 : 1) *
            (v.mid(v.startsWith(u'-') ? 1 : 0).section(u':', 0, 0).toInt() * 60 + v.section(u':', 1, 1).toInt());
        all += m;
        if (QLatin1String(e.data) < QLatin1String("2019-01-01"))
            before += m;
    }
    all += 60;  // the automatic overtime of the 16th

    int changed = 0;
    QStringList asked;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        changed += tabela == QLatin1String("dbo.bcohoras");
    });
    TfrmBcoHoras w(sessao);
    w.PerguntarDescricao = [&](const QString& atual) {
        asked << atual;
        return QStringLiteral("Acerto combinado");
    };
    EXPECT_EQ(w.windowTitle(), "Banco de Horas");
    w.SetFuncionario(E1, QStringLiteral("Ana Teste"));
    const TWStringGrid* g = w.Grid();
    QStringList rows;
    int last = -1;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
        if (g->RowKind(r) != TWRowKind::Data || g->Cells(TfrmBcoHoras::colData, r).isEmpty())
            continue;
        rows
            << QStringList({g->Cells(1, r), g->Cells(2, r), g->Cells(3, r), g->Cells(4, r), g->Cells(5, r)}).join(u'|');
        last = r;
    }
    EXPECT_EQ(rows, QStringList({"31/12/2018|4:15||SALDO ANTERIOR******|4:15", "02/01/2019|2:15||x|6:30",
                                 "10/01/2019||0:40|x|5:50", "16/01/2019|1:00||Extra Diurna Automática|6:50",
                                 "31/01/2019||3:10|x|3:40"}));
    EXPECT_EQ(before, 4 * 60 + 15);
    ASSERT_GE(last, 0);
    EXPECT_EQ(g->Cells(TfrmBcoHoras::colSaldo, last), hhmm(all));

    // the search panel's period: everything from December on, no opening balance
    w.acPesquisarExecute();
    Controle<TWComboDate>(w, "edData1")->setDate(QDate(2018, 12, 1));
    Controle<TWComboDate>(w, "edData2")->setDate(QDate(2019, 1, 31));
    Controle<QPushButton>(w, "btPesquisar")->click();
    EXPECT_EQ(g->Cells(TfrmBcoHoras::colDescricao, g->FixedRows() + 1), "x");
    int lastAll = -1;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        if (g->RowKind(r) == TWRowKind::Data && !g->Cells(TfrmBcoHoras::colInd, r).isEmpty())
            lastAll = r;
    EXPECT_EQ(g->Cells(TfrmBcoHoras::colSaldo, lastAll), hhmm(all));
    w.acPesquisarExecute();

    // the description of the chosen entry only (an automatic one of the same day stays)
    insert(E1, QStringLiteral("2019-01-16"), QStringLiteral("0:20"), 71, QStringLiteral("Manual"));
    db().exec(QStringLiteral("SELECT dbo.calcular_apontamento(1001, '2019-01-16', '2019-01-16', 0)"));
    w.CarregarExtrato();
    auto rowOf = [&](int status) {
        for (int r = g->FixedRows(); r < g->RowCount(); ++r)
            if (g->Cells(TfrmBcoHoras::colStatus, r).trimmed().toInt() == status &&
                g->Cells(TfrmBcoHoras::colData, r) == "16/01/2019")
                return r;
        return -1;
    };
    w.Grid()->SelectRow(rowOf(71));
    w.acEditarDescricaoExecute();
    EXPECT_EQ(asked, QStringList{"Manual"});
    EXPECT_EQ(bank(E1, Wed16), "1 0:40 Extra Diurna Automática; 71 0:20 Acerto combinado");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_descricao_edit = 1")), 1);

    // deleting a selection of an automatic and a manual entry deletes the manual one; its day
    // gets its overtime back
    testui::Messages msgs;
    w.SelectKeys({db().scalar(QStringLiteral("SELECT bco_ind FROM dbo.bcohoras WHERE bco_status = 1")).toInt(),
                  db().scalar(QStringLiteral("SELECT bco_ind FROM dbo.bcohoras WHERE bco_status = 71")).toInt()});
    w.acExcluirLancamentosExecute();
    EXPECT_EQ(msgs.texts, QStringList{"Excluir os 2 registros selecionados?"});
    EXPECT_EQ(bank(E1, Wed16), "1 1:00 Extra Diurna Automática");
    EXPECT_EQ(changed, 1);
}

// "Lançar Saldo em Folha" opens the payroll posting for the employee on the day of the chosen entry,
// kept with its row as the statement read it, whatever the row shows.
TEST_F(HourBank, StatementPostsToPayrollOnTheChosenEntrysDay)
{
    insert(E1, QStringLiteral("2019-01-05"), QStringLiteral("1:00"), 0);
    insert(E1, QStringLiteral("2019-01-20 10:30"), QStringLiteral("2:00"), 0);
    TfrmBcoHoras w(sessao);
    w.SetFuncionario(E1, QStringLiteral("Ana Teste"));
    TWStringGrid* g = w.Grid();
    int row = -1;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        if (g->Cells(TfrmBcoHoras::colData, r) == QLatin1String("20/01/2019"))
            row = r;
    ASSERT_GT(row, 0);
    g->SelectRow(row);
    g->setCells(TfrmBcoHoras::colData, row, QStringLiteral("05/01/2019"));
    w.acLancarFolhaExecute();
    ASSERT_EQ(sessao.Abertos, QStringList{"AbrirBancoHorasFolha"});
    EXPECT_EQ(sessao.Argumentos.last().value(QStringLiteral("funcionario")), QVariant(E1));
    EXPECT_EQ(sessao.Argumentos.last().value(QStringLiteral("dia")), QVariant(QDate(2019, 1, 20)));
}

// The statement opens by its name with the employee; it reloads when the bank is announced, and
// deleting entries needs the right to administer the bank.
TEST_F(HourBank, StatementOpensByNameReloadsOnTheBankAndDeletingNeedsTheAdministrationRight)
{
    TWLogin login;
    login.IsAdmin = true;
    sessao.LoginUsuario = &login;
    TWLancadores lancadores;
    RegistrarLancadoresApontamento(lancadores);
    insert(E1, QStringLiteral("2019-01-05"), QStringLiteral("1:00"), 0);
    QPointer<TfrmBcoHoras> w = qobject_cast<TfrmBcoHoras*>(
        lancadores.Abrir(sessao, QStringLiteral("AbrirBcoHoras"), {{QStringLiteral("funcionario"), E1}}).Janela);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->DireitoExcluir, Direito::AdministrarBancoDeHoras);
    auto entries = [&] {
        int n = 0;
        for (int r = w->Grid()->FixedRows(); r < w->Grid()->RowCount(); ++r)
            n += !w->Grid()->Cells(TfrmBcoHoras::colInd, r).trimmed().isEmpty();
        return n;
    };
    EXPECT_EQ(entries(), 1);
    insert(E1, QStringLiteral("2019-01-06"), QStringLiteral("2:00"), 0);
    EXPECT_EQ(entries(), 1);
    sessao.Notificador().Alterado(QStringLiteral("dbo.bcohoras"));
    EXPECT_EQ(entries(), 2);

    const int key = count(QStringLiteral("SELECT bco_ind FROM dbo.bcohoras WHERE bco_data = '2019-01-05'"));
    w->SelectKeys({key});
    testui::Messages msgs;
    login.IsAdmin = false;
    EXPECT_THROW(w->acExcluirLancamentosExecute(), WError);
    EXPECT_TRUE(msgs.texts.isEmpty());  // refused before the question
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001")), 2);
    login.IsAdmin = true;
    w->acExcluirLancamentosExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_func = 1001")), 1);
    EXPECT_EQ(entries(), 1);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HourBank, PayrollPosting)
{
    testui::SettingsFolder settings;
    TWRegistry reg(HorvaneRegistryRoot);
    sessao.Registry = &reg;
    insert(E1, QStringLiteral("2019-01-05"), QStringLiteral("12:30"), 0);
    insert(E2, QStringLiteral("2019-01-05"), QStringLiteral("-3:00"), 0);

    TfrmBancoHorasFolha w(sessao);
    w.Preparar(E1, QDate(2019, 1, 10));
    EXPECT_EQ(Controle<QLabel>(w, "lbValor")->text(), "12:30");
    EXPECT_EQ(Controle<TWHour>(w, "edPagar")->hour(), "12:30");
    EXPECT_EQ(Controle<QLabel>(w, "lbPermanecer")->text(), "0:00");
    EXPECT_EQ(Controle<QLineEdit>(w, "edDescricao")->text(), "Crédito lançado em folha");
    Controle<TWHour>(w, "edPagar")->setHour(QStringLiteral("5:00"));
    w.edPagarChange();
    EXPECT_EQ(Controle<QLabel>(w, "lbPermanecer")->text(), "7:30");
    Controle<TWHour>(w, "edPagar")->setHour(QStringLiteral("20:00"));  // never more than the balance
    w.edPagarChange();
    EXPECT_EQ(Controle<TWHour>(w, "edPagar")->hour(), "12:30");
    Controle<TWHour>(w, "edPagar")->setHour(QStringLiteral("0:00"));
    w.edPagarChange();
    EXPECT_FALSE(w.buttons()->btOk()->isEnabled());
    Controle<TWHour>(w, "edPagar")->setHour(QStringLiteral("5:00"));
    w.edPagarChange();
    EXPECT_TRUE(w.buttons()->btOk()->isEnabled());
    Controle<TWComboBox>(w, "edEvento")->SetValueAsInteger(2030);
    bool validate = false;
    w.WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(bank(E1, QDate(2019, 1, 10)), "100 -5:00 Crédito lançado em folha");
    EXPECT_EQ(db()
                  .scalar(QStringLiteral(
                      "SELECT concat_ws(' ', var_func, var_evento, btrim(var_hora), var_mes, var_ano, var_lancadopor) "
                      "FROM dbo.variaveis"))
                  .toString(),
              "1001 2030 5:00 1 2019 1");
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Opcoes"), QStringLiteral("Banco de horas evento folha credito")), "2030");
    EXPECT_EQ(SaldoBancoHoras(db(), E1, QDate(2019, 1, 10)), "7:30");

    // the same posting again on that day: neither the entry nor the variable is stored twice
    testui::Messages msgs;
    TfrmBancoHorasFolha again(sessao);
    again.Preparar(E1, QDate(2019, 1, 10));
    EXPECT_EQ(Controle<TWComboBox>(again, "edEvento")->GetValueAsInteger(), 2030);
    validate = false;
    EXPECT_ANY_THROW(again.WButtonsDialog1Ok(validate));
    EXPECT_FALSE(validate);
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts.first().startsWith("O lançamento em folha não foi gravado"))
        << msgs.texts.first().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.bcohoras WHERE bco_status = 100")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.variaveis")), 1);

    // all of a debit balance leaves "0:00" without a sign
    TfrmBancoHorasFolha d(sessao);
    d.Preparar(E2, QDate(2019, 1, 10));
    EXPECT_EQ(Controle<QLabel>(d, "lbValor")->text(), "-3:00");
    EXPECT_EQ(Controle<TWHour>(d, "edPagar")->hour(), "3:00");
    EXPECT_EQ(Controle<QLabel>(d, "lbPermanecer")->text(), "0:00");
    EXPECT_EQ(Controle<QLineEdit>(d, "edDescricao")->text(), "Desconto lançado em folha");
    Controle<TWHour>(d, "edPagar")->setHour(QStringLiteral("1:00"));
    d.edPagarChange();
    EXPECT_EQ(Controle<QLabel>(d, "lbPermanecer")->text(), "-2:00");
    Controle<TWHour>(d, "edPagar")->setHour(QStringLiteral("3:00"));
    d.edPagarChange();
    Controle<TWComboBox>(d, "edEvento")->SetValueAsInteger(2031);
    d.WButtonsDialog1Ok(validate);
    EXPECT_EQ(bank(E2, QDate(2019, 1, 10)), "101 3:00 Desconto lançado em folha");
    EXPECT_EQ(SaldoBancoHoras(db(), E2, QDate(2019, 1, 10)), "0:00");
}

TEST_F(HourBank, PayrollPostingFollowsTheChosenDate)
{
    testui::SettingsFolder settings;
    TWRegistry reg(HorvaneRegistryRoot);
    sessao.Registry = &reg;
    insert(E1, QStringLiteral("2019-01-05"), QStringLiteral("26:29"), 0);
    insert(E1, QStringLiteral("2019-01-25"), QStringLiteral("-0:08"), 0);
    insert(E1, QStringLiteral("2019-01-29"), QStringLiteral("-30:00"), 0);

    TfrmBancoHorasFolha w(sessao);
    w.Preparar(E1, QDate(2019, 1, 21));
    auto shown = [&] {
        return QStringList{Controle<QLabel>(w, "lbTitCalculadas")->text(), Controle<QLabel>(w, "lbValor")->text(),
                           Controle<TWHour>(w, "edPagar")->hour(), Controle<QLabel>(w, "lbPermanecer")->text(),
                           Controle<QLineEdit>(w, "edDescricao")->text()}
            .join(u'|');
    };
    EXPECT_EQ(shown(), "Horas Calculadas em 21/01/2019|26:29|26:29|0:00|Crédito lançado em folha");
    Controle<TWHour>(w, "edPagar")->setHour(QStringLiteral("10:00"));
    emit Controle<TWHour>(w, "edPagar")->OnUserChange();
    EXPECT_EQ(shown(), "Horas Calculadas em 21/01/2019|26:29|10:00|16:29|Crédito lançado em folha");

    // another date: the balance, the remainder and the entry are that date's; the amount typed stays
    Controle<TWComboDate>(w, "edData")->setDate(QDate(2019, 1, 30));
    EXPECT_EQ(shown(), "Horas Calculadas em 30/01/2019|-3:39|3:39|0:00|Desconto lançado em folha");
    Controle<TWComboDate>(w, "edData")->setDate(QDate(2019, 1, 28));
    EXPECT_EQ(shown(), "Horas Calculadas em 28/01/2019|26:21|10:00|16:21|Crédito lançado em folha");
    Controle<TWComboBox>(w, "edEvento")->SetValueAsInteger(2030);
    bool validate = false;
    w.WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(bank(E1, QDate(2019, 1, 28)), "100 -10:00 Crédito lançado em folha");
    EXPECT_EQ(bank(E1, QDate(2019, 1, 21)), "");
    EXPECT_EQ(SaldoBancoHoras(db(), E1, QDate(2019, 1, 28)), "16:21");
}

TEST_F(HourBank, ManualEntryDialog)
{
    month(E1, {{Wed16, QStringLiteral("08:00 12:00 13:00 19:00")}});
    testui::Messages msgs;
    int depois = 0;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        depois += tabela == QLatin1String("dbo.bcohoras");
    });
    TfrmBancoHorasManual w(sessao);
    w.CarregarLancamento(E1, Wed16, 71);
    EXPECT_EQ(Controle<QLabel>(w, "lbTituloVista")->text(), "Ana Teste");
    EXPECT_EQ(Controle<QLabel>(w, "lbTipoBanco")->text(), "Horas Extras");
    EXPECT_EQ(Controle<QLabel>(w, "lbData")->text(), "16/01/2019");
    EXPECT_EQ(Controle<TWHour>(w, "edValor")->hour(), "2:00");
    EXPECT_EQ(Controle<QLineEdit>(w, "edDescricao")->text(), "Extra Diurna Lançada no Banco");
    EXPECT_TRUE(Controle<TWRadioButton>(w, "rbCredito")->isChecked());
    EXPECT_FALSE(Controle<TWRadioButton>(w, "rbDebito")->isEnabled());
    Controle<TWHour>(w, "edValor")->setHour(QStringLiteral("0:00"));
    bool validate = true;
    EXPECT_THROW(w.WButtonsDialog1Ok(validate), WAbort);
    EXPECT_EQ(msgs.texts, QStringList{"Informe o valor do lançamento"});
    Controle<TWHour>(w, "edValor")->setHour(QStringLiteral("1:15"));
    w.WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(depois, 1);
    EXPECT_EQ(bank(E1, Wed16), "71 1:15 Extra Diurna Lançada no Banco");

    // a loose entry: no sign chosen is refused; the day comes from the date box
    TfrmBancoHorasManual a(sessao);
    a.CarregarLancamento(E1, QDate(), 0);
    EXPECT_EQ(Controle<QLabel>(a, "lbTipoBanco")->text(), "Lançamento Avulso");
    EXPECT_EQ(Controle<TWComboDate>(a, "edData")->date(), QDate(2019, 1, 1));
    EXPECT_FALSE(Controle<TWRadioButton>(a, "rbCredito")->isChecked() ||
                 Controle<TWRadioButton>(a, "rbDebito")->isChecked());
    Controle<TWHour>(a, "edValor")->setHour(QStringLiteral("4:00"));
    msgs.texts.clear();
    EXPECT_THROW(a.WButtonsDialog1Ok(validate), WAbort);
    EXPECT_EQ(msgs.texts, QStringList{"Informe o sinal do lançamento"});
    Controle<TWRadioButton>(a, "rbDebito")->setChecked(true);
    Controle<TWComboDate>(a, "edData")->setDate(Thu17);
    a.WButtonsDialog1Ok(validate);
    EXPECT_EQ(bank(E1, Thu17), "0 -4:00 Valor Avulso Lançado no Banco");
}

TEST_F(HourBank, TimesheetLabelOfAnEntryWithATime)
{
    month(E1, {{Thu31, QString()}});
    insert(E1, QStringLiteral("2019-01-31 10:00"), QStringLiteral("-8:00"), 80, QStringLiteral("Falta compensada"));
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT \"ESP_MARCACOES\" FROM dbo.rst_espelho(p_func => 1001, p_datainicial => '2019-01-01', "
                        "p_datafinal => '2019-01-31') WHERE \"ESP_DIA\" = 31"))
            .toString(),
        "Falta compensada");
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
