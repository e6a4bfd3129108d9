// Justifications on the small company of fixture.sql: the stored routine, the routines the
// dialogs call (each day recomputed in the same transaction), the dialogs' refusals, the list and
// the attached documents.
#include "JustBankSupport.h"
#include "Justificativas.h"
#include "TDescDsrBracket.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWStringGrid.h"
#include "TfrmAbono.h"
#include "TfrmJustificativas.h"
#include "TWListWindow.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QListWidget>

using testui::Controle;

#include <memory>

using namespace justbank;

namespace {

const QDate Wed16(2019, 1, 16), Thu17(2019, 1, 17), Fri18(2019, 1, 18), Sun20(2019, 1, 20), Mon21(2019, 1, 21),
    Sun27(2019, 1, 27);

TJustificativa tudo(const QString& descricao)
{
    TJustificativa j;
    j.Tudo = true;
    j.Descricao = descricao;
    return j;
}

class Justifications : public Suite {
protected:
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

}  // namespace

TEST_F(Justifications, JustifiedAbsenceRemovesItAndRestoresTheWeeksDsr)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_descdsr = 1 WHERE func_ind = 1002"));
    month(E2, {{Wed16, QString()}});
    ASSERT_EQ(day(E2, Wed16), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
    ASSERT_EQ(dsr(E2, Sun20), "DSR=0:00 DDSR=7:20");

    EXPECT_EQ(Justificar(sessao, {E2}, {Wed16}, tudo(QStringLiteral("Atestado médico"))), 1);
    EXPECT_EQ(day(E2, Wed16), "DESC=0:00 FALTA=0:00 ABONO=8:00 EXTRA=0:00");
    EXPECT_EQ(dsr(E2, Sun20), "DSR=7:20 DDSR=0:00");
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT concat(btrim(jus_descricao), '|', jus_tudo, '|', jus_abonadopor) FROM dbo.justificativas"))
            .toString(),
        "Atestado médico|1|1");

    // deleting it brings the absence and the discounted DSR back
    const int key = db().scalar(QStringLiteral("SELECT jus_ind FROM dbo.justificativas")).toInt();
    ExcluirJustificativasDias(sessao, {key});
    EXPECT_EQ(day(E2, Wed16), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
    EXPECT_EQ(dsr(E2, Sun20), "DSR=0:00 DDSR=7:20");
    EXPECT_FALSE(TDescDsrBracket::tableExists(db()));
}

TEST_F(Justifications, PartialJustificationAndReplacement)
{
    month(E1, {{Thu17, QStringLiteral("10:00 12:00 13:00 17:00")}});
    ASSERT_EQ(day(E1, Thu17), "DESC=2:00 FALTA=0:00 ABONO=0:00 EXTRA=0:00");

    TJustificativa j;
    j.Valor = QStringLiteral("1:30");
    j.Descricao = QStringLiteral("Consulta");
    EXPECT_EQ(Justificar(sessao, {E1}, {Thu17}, j), 1);
    EXPECT_EQ(day(E1, Thu17), "DESC=0:30 FALTA=0:00 ABONO=1:30 EXTRA=0:00");

    // a second one replaces the first, also with another description; the description is cut to 50
    j.Valor = QStringLiteral("2:00");
    j.Descricao = QString(60, QLatin1Char('x'));
    Justificar(sessao, {E1}, {Thu17}, j);
    EXPECT_EQ(day(E1, Thu17), "DESC=0:00 FALTA=0:00 ABONO=2:00 EXTRA=0:00");
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT string_agg(length(btrim(jus_descricao))::text, ',') FROM dbo.justificativas"))
                  .toString(),
              "50");
}

TEST_F(Justifications, RangeAcrossAWeekForTwoEmployees)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_descdsr = 1 WHERE func_ind IN (1001, 1002)"));
    month(E1, {{Fri18, QString()}, {Mon21, QString()}});
    month(E2, {{Fri18, QString()}, {Mon21, QString()}});
    for (int f : {E1, E2}) {
        ASSERT_EQ(dsr(f, Sun20), "DSR=0:00 DDSR=7:20");
        ASSERT_EQ(dsr(f, Sun27), "DSR=0:00 DDSR=7:20");
    }
    QList<QDate> dias;
    for (QDate d = Fri18; d <= Mon21; d = d.addDays(1))
        dias << d;
    // Saturday and Sunday have no discount: justified, they change nothing
    Justificar(sessao, {E1, E2}, dias, tudo(QStringLiteral("Licença")));
    for (int f : {E1, E2}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(day(f, Fri18), "DESC=0:00 FALTA=0:00 ABONO=8:00 EXTRA=0:00");
        EXPECT_EQ(day(f, Mon21), "DESC=0:00 FALTA=0:00 ABONO=8:00 EXTRA=0:00");
        EXPECT_EQ(dsr(f, Sun20), "DSR=7:20 DDSR=0:00");
        EXPECT_EQ(dsr(f, Sun27), "DSR=7:20 DDSR=0:00");
    }
}

TEST_F(Justifications, AbsenceAndDiscountEntriesOfTheBankGo)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1001"));
    month(E1, {{Wed16, QString()}, {Thu17, QStringLiteral("09:00 12:00 13:00 17:00")}});
    ASSERT_EQ(bank(E1, Wed16), "10 -8:00 Falta Automática");
    ASSERT_EQ(bank(E1, Thu17), "11 -1:00 Desconto Automático");
    Justificar(sessao, {E1}, {Wed16, Thu17}, tudo(QStringLiteral("Atestado")));
    EXPECT_EQ(bank(E1, Wed16), "");
    EXPECT_EQ(bank(E1, Thu17), "");
}

TEST_F(Justifications, ClosedDaysAndTheWholePeriod)
{
    month(E1, {{Wed16, QString()}, {Thu17, QString()}});
    db().exec(
        QStringLiteral("UPDATE dbo.calculo SET cal_apontado = 1 WHERE cal_func = 1001 AND cal_data = '2019-01-17'"));
    // an earlier justification of a day without discount goes
    db().exec(QStringLiteral(
        "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_descricao) VALUES (1001, '2019-01-15', 'antiga')"));

    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-17', p_descricao => 'x', p_abonadopor => 1)"))
            .toInt(),
        0);
    EXPECT_EQ(day(E1, Thu17), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");

    EXPECT_EQ(AbonarPeriodo(sessao, {E1}, QStringLiteral("Abono geral")), 1);
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT string_agg(to_char(jus_data, 'DD') || ' ' || btrim(jus_descricao), ',' ORDER BY jus_data) "
                "FROM dbo.justificativas"))
            .toString(),
        "16 Abono geral");
    EXPECT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=8:00 EXTRA=0:00");
    EXPECT_EQ(day(E1, Thu17), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
}

TEST_F(Justifications, DialogRefusalsWriteNothing)
{
    month(E1, {{Wed16, QString()}});
    testui::Messages msgs;
    struct Case {
        const char* name;
        bool tudo;
        const char* valor;
        const char* descricao;
        const char* message;
    };
    const Case cases[] = {
        {"no time", false, "0:00", "Atestado", "Informe o tempo a ser justificado"},
        {"no reason", false, "1:00", "  ", "Informe o motivo da justificativa"},
        {"whole day without reason", true, "0:00", "", "Informe o motivo da justificativa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.texts.clear();
        TfrmAbono w(sessao);
        w.SetFuncionarios({E1}, QStringLiteral("Ana Teste"));
        w.SetDias({Wed16}, QStringLiteral("16/01/2019"));
        Controle<TWCheckBox>(w, "edAbonarTudo")->setChecked(c.tudo);
        Controle<TWHour>(w, "edValor")->setHour(QLatin1String(c.valor));
        Controle<TWComboBox>(w, "edDescricao")->setText(QString::fromUtf8(c.descricao));
        bool validate = true;
        EXPECT_THROW(w.WButtonsDialog1Ok(validate), WAbort);
        EXPECT_FALSE(validate);
        EXPECT_EQ(msgs.texts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.justificativas")), 0);
    }
    // the editors stop below a day; the server refuses 24:00 or more from any client
    TfrmAbono w(sessao);
    EXPECT_EQ(Controle<TWHour>(w, "edValor")->max(), "23:59");
    EXPECT_FALSE(Controle<TWHour>(w, "edValor")->isEnabled() == false);
    Controle<TWCheckBox>(w, "edAbonarTudo")->setChecked(true);
    EXPECT_FALSE(Controle<TWHour>(w, "edValor")->isEnabled());
    try {
        db().exec(QStringLiteral(
            "SELECT dbo.justificar(p_func => 1001, p_data => '2019-01-16', p_valor => '24:00', p_tudo => 0)"));
        ADD_FAILURE() << "24:00 accepted";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("deve ficar entre 0:00 e 23:59"))) << e.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.justificativas")), 0);

    TfrmAbonoTudo t(sessao);
    t.CarregarFuncionarios({E1}, {QStringLiteral("Ana Teste")});
    EXPECT_EQ(Controle<QListWidget>(t, "sgFuncionarios")->count(), 1);
    msgs.texts.clear();
    bool validate = true;
    EXPECT_THROW(t.WButtonsDialog1Ok(validate), WAbort);
    EXPECT_EQ(msgs.texts, QStringList{"Informe a descrição do abono"});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.justificativas")), 0);

    // through the dialog: the reasons of the group are offered, the days recomputed at once
    db().exec(QStringLiteral(
        "INSERT INTO dbo.motivos (mot_grupo, mot_descricao) VALUES (1000, 'Atestado médico'), (1000, 'Consulta')"));
    int depois = 0;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        depois += tabela == QLatin1String("dbo.justificativas");
    });
    TfrmAbono ok(sessao);
    EXPECT_EQ(Controle<TWComboBox>(ok, "edDescricao")->items(), QStringList({"Atestado médico", "Consulta"}));
    ok.SetFuncionarios({E1}, QStringLiteral("Ana Teste"));
    ok.SetDias({Wed16}, QStringLiteral("16/01/2019"));
    Controle<TWCheckBox>(ok, "edAbonarTudo")->setChecked(true);
    Controle<TWComboBox>(ok, "edDescricao")->setText(QStringLiteral("Atestado médico"));
    validate = false;
    ok.WButtonsDialog1Ok(validate);
    EXPECT_TRUE(validate);
    EXPECT_EQ(depois, 1);
    EXPECT_EQ(day(E1, Wed16), "DESC=0:00 FALTA=0:00 ABONO=8:00 EXTRA=0:00");
}

TEST_F(Justifications, ListValuesAttachmentsAndDelete)
{
    month(E1, {{Wed16, QString()}, {Thu17, QStringLiteral("10:00 12:00 13:00 17:00")}});
    month(E2, {{Wed16, QString()}});
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("atestado ana.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 test");
    }
    TJustificativa j = tudo(QStringLiteral("Atestado"));
    j.Arquivo = pdf;
    Justificar(sessao, {E1}, {Wed16}, j);
    TJustificativa p;
    p.Valor = QStringLiteral("1:15");
    p.ValorNoturno = QStringLiteral("0:30");
    p.Descricao = QStringLiteral("Consulta");
    Justificar(sessao, {E1}, {Thu17}, p);
    Justificar(sessao, {E2}, {Wed16}, tudo(QStringLiteral("Licença")));
    db().exec(QStringLiteral("UPDATE dbo.justificativas SET jus_abonadopor = NULL WHERE jus_func = 1002"));

    int alteradas = 0;
    QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, [&](const QString& tabela, const QVariant&) {
        alteradas += tabela == QLatin1String("dbo.justificativas");
    });
    std::unique_ptr<TWListWindow> lista(NovaListaJustificativas(sessao));
    TWListWindow& w = *lista;
    w.SetEscopoDepartamento(1000, QStringLiteral("Empresa"));
    QStringList rows;
    for (int r = w.Grid()->FixedRows(); r < w.Grid()->RowCount(); ++r) {
        if (w.Grid()->RowKind(r) == TWRowKind::Group) {
            rows << QStringLiteral("# ") + w.Grid()->Cells(jusFuncionario, r);
            continue;
        }
        if (w.Grid()->Cells(jusInd, r).isEmpty())
            continue;
        QStringList cells;
        for (int c = jusDescricao; c <= jusNoturno; ++c)
            cells << w.Grid()->Cells(c, r);
        cells << w.Grid()->Cells(jusArquivo, r);
        rows << cells.join(u'|') + QStringLiteral(" h=") + QString::number(w.Grid()->RowHeights(r));
    }
    // the whole-day one shows the day's calculated justified time, the other its own hours
    const QString h = QString::number(w.Grid()->DefaultRowHeight());
    EXPECT_EQ(rows, QStringList({"# Ana Teste", "Atestado|16/01/2019|08:00|00:00|atestado ana.pdf h=47",
                                 "Consulta|17/01/2019|01:15|00:30| h=" + h, "# Bruno Teste",
                                 "Licença|16/01/2019|08:00|00:00| h=" + h}));

    // the attachment opens from a private folder under its own name; other types are refused
    QStringList opened;
    SetOpenUrlHandler([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    const int ana =
        db().scalar(QStringLiteral(
                        "SELECT jus_ind FROM dbo.justificativas WHERE jus_func = 1001 AND jus_data = '2019-01-16'"))
            .toInt();
    const QString path = AbrirArquivoJustificativa(db(), ana);
    ASSERT_EQ(opened, QStringList{path});
    EXPECT_EQ(QFileInfo(path).fileName(), "atestado ana.pdf");
    EXPECT_TRUE(path.startsWith(GetTempFolder()));
    EXPECT_EQ(
        QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), 0);
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("%PDF-1.4 test"));
    testui::Messages msgs;
    for (const char* bad : {"sh", "desktop", ""}) {
        SCOPED_TRACE(bad);
        db().exec(
            QStringLiteral("UPDATE dbo.justificativas SET jus_arquivo_nome = $1, "
                           "jus_arquivo_extensao = CASE WHEN length($2) > 5 THEN NULL ELSE $2 END WHERE jus_ind = $3"),
            {QStringLiteral("../../x.") + QLatin1String(bad), QLatin1String(bad), ana});
        opened.clear();
        EXPECT_THROW(AbrirArquivoJustificativa(db(), ana), WAbort);
        EXPECT_TRUE(opened.isEmpty());
    }
    SetOpenUrlHandler({});

    // Open File and Delete lead the pop-up menu, Delete the tool bar; Open File shows for a row with a file
    w.CarregarLista();
    QStringList menu;
    for (const QAction* a : w.PopupMenu()->actions())
        menu << a->objectName();
    EXPECT_EQ(menu, QStringList({"acAbrirArquivo", "acExcluir", "", "acImprimir"}));
    EXPECT_EQ(w.toolBar()->actions().value(0)->objectName(), "acExcluir");
    w.SelectKeys({ana});
    EXPECT_TRUE(w.Command(QStringLiteral("acAbrirArquivo"))->isVisible());
    w.SelectKeys(
        {db().scalar(QStringLiteral("SELECT jus_ind FROM dbo.justificativas WHERE jus_data = '2019-01-17'")).toInt()});
    EXPECT_FALSE(w.Command(QStringLiteral("acAbrirArquivo"))->isVisible());

    // deleting two days of two employees recomputes both
    msgs.answer = QMessageBox::Yes;
    msgs.texts.clear();
    w.SelectKeys(QList<int>{
        ana, db().scalar(QStringLiteral("SELECT jus_ind FROM dbo.justificativas WHERE jus_func = 1002")).toInt()});
    ASSERT_EQ(w.SelectedKeys().size(), 2);
    w.Command(QStringLiteral("acExcluir"))->trigger();
    EXPECT_EQ(msgs.texts, QStringList{"Excluir os 2 registros selecionados?"});
    EXPECT_EQ(alteradas, 1);
    EXPECT_EQ(day(E1, Wed16), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
    EXPECT_EQ(day(E2, Wed16), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.justificativas")), 1);
}

TEST_F(Justifications, ABusyEmployeeLosesNothing)
{
    month(E1, {{Wed16, QString()}});
    db().exec(QStringLiteral("SET lock_timeout = '300ms'"));
    PgConnection other;
    other.open(dbParams());
    other.begin();
    other.exec(QStringLiteral("SELECT pg_advisory_xact_lock(9101, 1001)"));  // a period run or an import of Ana
    testui::Messages msgs;
    EXPECT_THROW(Justificar(sessao, {E2, E1}, {Wed16}, tudo(QStringLiteral("Atestado"))), WAbort);
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts.first().startsWith(QStringLiteral("Os dias de Ana Teste estão em uso por outra sessão")) ||
                msgs.texts.first().startsWith(QStringLiteral("Os dias dos funcionários selecionados estão em uso")))
        << msgs.texts.first().toStdString();
    other.rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dbo.justificativas")), 0);
    EXPECT_EQ(day(E1, Wed16), "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
    EXPECT_FALSE(TDescDsrBracket::tableExists(db()));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
