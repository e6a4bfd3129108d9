// Every road that stores or clears a dismissal date moves the employee's days of the open period
// with it, in the same transaction: the dismissal dialog, the employee window's "Demissão" and the
// inactive list's "Desfazer Demissão...". The days after a dismissal go (the main window's totals
// follow at once), the days an undone or later dismissal gives back come again, and an employee
// whose days another session holds keeps both his date and his days.
#include "ImportarMarcacoes.h"
#include "JustBankSupport.h"
#include "LancadoresApontamento.h"
#include "TComandosApontamento.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWLancadores.h"
#include "TWListWindow.h"
#include "TWLogin.h"
#include "TWNotificador.h"
#include "TfrmFuncionarioDemissao.h"
#include "TfrmFuncionariosInativos.h"
#include "TfrmPropFuncionario.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testui::Controle;

using namespace justbank;

namespace {

class DismissalDays : public Suite {
protected:
    void SetUp() override
    {
        Suite::SetUp();
        login.IsAdmin = true;
        sessao.LoginUsuario = &login;
        sessao.UsarLancadores = true;
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = NULL"));
        // Ana punches every workday up to Monday the 14th and none after
        QMap<QDate, QString> ausente;
        for (QDate d(2019, 1, 15); d <= QDate(2019, 1, 31); d = d.addDays(1))
            ausente[d] = QString();
        month(E1, ausente);
    }
    void TearDown() override
    {
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = NULL"));
        Suite::TearDown();
    }
    // The stored dismissal ("" = none) with the period's days built for it.
    void estado(const QString& demissao)
    {
        db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = $1::timestamp WHERE func_ind = 1001"),
                  {demissao.isEmpty() ? QVariant() : QVariant(demissao)});
        build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    }
    QString demissao()
    {
        return db()
            .scalar(QStringLiteral("SELECT coalesce(func_dt_dem::date::text, '') FROM dbo.funcionarios "
                                   "WHERE func_ind = 1001"))
            .toString();
    }
    QString ultimoDia()
    {
        return db()
            .scalar(QStringLiteral("SELECT max(cal_data)::date::text FROM dbo.calculo WHERE cal_func = 1001"))
            .toString();
    }
    // The absences of the main window's totals for the employee.
    QString faltas() { return TComandosApontamento(sessao).ResumoResultados(E1).Faltas; }

    // The roads, each given the date as typed ("" = none).
    void dialogo(const QString& data)
    {
        TfrmFuncionarioDemissao w(sessao);
        w.SetFuncionarios({E1}, QStringLiteral("Ana Teste"));
        Controle<TWComboDate>(w, "edData")->setText(data);
        w.buttons()->btOk()->click();
    }
    void propriedades(const QString& data)
    {
        TfrmPropFuncionario w(sessao);
        w.Abrir({E1});
        // typed, as the window saves only what the user changed
        auto* dem = Controle<TWComboDate>(w, "edDem");
        dem->selectAll();
        QTest::keyClick(dem, Qt::Key_Backspace);
        QTest::keyClicks(dem, data);
        ASSERT_EQ(dem->text(), data);
        w.buttons()->btOk()->click();
    }
    void desfazer()
    {
        std::unique_ptr<TWListWindow> w(
            NovaListaFuncionariosInativos(sessao, InativosDemitidos, 1000, QStringLiteral("Empresa")));
        w->CarregarLista();
        w->SelectKeys({E1});
        w->Command(QStringLiteral("acDesfazerDemissao"))->trigger();
    }

    // The punches of a clock's AFD file imported as the import wizard does; the log's lines, and
    // the summary's in resumo.
    QStringList importar(const QList<QDateTime>& marcacoes, QStringList* resumo = nullptr)
    {
        QByteArray afd = QByteArray("0000000001") + "1" + QByteArray(14, '1') + QByteArray(12, '0') +
                         QByteArray("EMPRESA TESTE").leftJustified(150, ' ') + "00004003650000001" + "01012019" +
                         "31012019" + "010220191200\r\n";
        int nsr = 2;
        for (const QDateTime& t : marcacoes)
            afd += (QStringLiteral("%1").arg(nsr++, 9, 10, QLatin1Char('0')) + QLatin1Char('3') +
                    t.toString(QStringLiteral("ddMMyyyyhhmm")) + QStringLiteral("012345678901\r\n"))
                       .toLatin1();
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("afd.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(afd);
        f.close();
        TParametrosImportacao p;
        p.Conn = &db();
        p.Grupo = Group;
        p.Afd = true;
        p.Arquivo = f.fileName();
        p.Inicio = QDate(2019, 1, 1);
        p.Termino = QDate(2019, 1, 31);
        QStringList log;
        const TResultadoImportacao r = ImportarArquivo(p, [&log](const QString& l) { log << l; });
        if (resumo)
            *resumo = Conclusao(r);
        return log;
    }
    // Ana's punch rows from the given day on: "hh:mm day status slot mark" each.
    QString marcacoesDesde(const QDate& d)
    {
        return db()
            .scalar(QStringLiteral("SELECT string_agg(concat_ws(' ', to_char(mrc_datahora, 'HH24:MI'), "
                                   "coalesce(to_char(mrc_dataap, 'DD'), '-'), mrc_status, mrc_marc_index, "
                                   "mrc_index_forcado), ', ' ORDER BY mrc_datahora) FROM dbo.marcacoes "
                                   "WHERE mrc_func = 1001 AND mrc_datahora >= $1"),
                    {d})
            .toString();
    }
    // Why each of Ana's punches from the given day on is in no day, as the punch list says it.
    QStringList motivosDesde(const QDate& d)
    {
        const PgResult r = db().exec(QStringLiteral("SELECT w.r_tipo || ': ' || w.r_motivo FROM dbo.marcacoes m "
                                                    "CROSS JOIN LATERAL dbo.fn_marcacao_motivo_fora(m.mrc_ind) w "
                                                    "WHERE m.mrc_func = 1001 AND m.mrc_datahora >= $1 "
                                                    "AND w.r_tipo IS NOT NULL ORDER BY m.mrc_datahora"),
                                     {d});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    // Everything the filing and the days keep of Ana, without the keys rows get when written.
    QString estadoAna()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                " SELECT concat_ws(' ', m.mrc_datahora, m.mrc_dataap, m.mrc_status, m.mrc_marc_index,"
                "   m.mrc_index_forcado) AS t FROM dbo.marcacoes m WHERE m.mrc_func = 1001"
                " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a WHERE a.apo_func = 1001"
                " UNION ALL SELECT (to_jsonb(c) - 'cal_ind')::text FROM dbo.calculo c WHERE c.cal_func = 1001"
                " UNION ALL SELECT (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p WHERE p.papo_func = 1001) s"))
            .toString();
    }

    testui::SettingsFolder folder;
    TWLogin login;
};

TEST_F(DismissalDays, EveryRoadOfTheDateMovesTheDaysWithIt)
{
    struct Caminho {
        const char* nome;
        const char* antes;  // the stored dismissal before ("" = none)
        std::function<void()> gravar;
        const char* depois;  // ... after
        const char* ultimoDia;
        const char* faltas;  // the workdays without punches from the 15th on
        bool anuncia;        // announces the days (the dialog leaves it to the main window's command)
    };
    const QList<Caminho> caminhos{
        {"dialog, dismissed", "", [this] { dialogo(QStringLiteral("16/01/2019")); }, "2019-01-16", "2019-01-16", "2",
         false},
        {"dialog, undone", "2019-01-16", [this] { dialogo(QString()); }, "", "2019-01-31", "13", false},
        {"employee window, dismissed", "", [this] { propriedades(QStringLiteral("16/01/2019")); }, "2019-01-16",
         "2019-01-16", "2", true},
        {"employee window, later", "2019-01-16", [this] { propriedades(QStringLiteral("23/01/2019")); }, "2019-01-23",
         "2019-01-23", "7", true},
        {"employee window, cleared", "2019-01-16", [this] { propriedades(QString()); }, "", "2019-01-31", "13", true},
        {"inactive list, undone", "2019-01-16", [this] { desfazer(); }, "", "2019-01-31", "13", true},
    };
    for (const Caminho& c : caminhos) {
        SCOPED_TRACE(c.nome);
        estado(QString::fromLatin1(c.antes));
        const QString antes = ultimoDia(), faltasAntes = faltas();
        int dias = 0;
        {
            QObject ctx;
            QObject::connect(&sessao.Notificador(), &TWNotificador::alterado, &ctx,
                             [&dias](const QString& tabela, const QVariant&) { dias += tabela == u"dbo.aponta"; });
            testui::Messages msgs;
            c.gravar();
            EXPECT_EQ(msgs.texts.size(), c.nome == std::string("inactive list, undone") ? 1 : 0)
                << msgs.texts.join(u'\n').toStdString();
        }
        EXPECT_EQ(dias, c.anuncia ? 1 : 0);
        EXPECT_EQ(demissao().toStdString(), c.depois);
        EXPECT_EQ(ultimoDia().toStdString(), c.ultimoDia);
        EXPECT_EQ(faltas().toStdString(), c.faltas);
        // the dismissal day is a day of the contract: a workday without punches is an absence
        if (*c.depois) {
            EXPECT_EQ(day(E1, QDate::fromString(QString::fromLatin1(c.depois), Qt::ISODate)).toStdString(),
                      "DESC=8:00 FALTA=8:00 ABONO=0:00 EXTRA=0:00");
        }

        // another session holds the days: neither the date nor the days change
        estado(QString::fromLatin1(c.antes));
        PgConnection holder;
        holder.open(dbParams());
        holder.exec(QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(9101, 1001)"));
        db().exec(QStringLiteral("SET lock_timeout = '300ms'"));
        {
            testui::Messages msgs;
            c.gravar();
            EXPECT_TRUE(!msgs.texts.isEmpty() && msgs.texts.last().startsWith(QStringLiteral(
                                                     "Os dias de Ana Teste estão em uso por outra sessão")))
                << msgs.texts.join(u'\n').toStdString();
        }
        holder.exec(QStringLiteral("ROLLBACK"));
        db().exec(QStringLiteral("RESET lock_timeout"));
        EXPECT_EQ(demissao().toStdString(), c.antes);
        EXPECT_EQ(ultimoDia(), antes);
        EXPECT_EQ(faltas(), faltasAntes);
    }
}

// A dismissal leaves every punch after its date outside every day (no day, no slot, no person's
// slot), with a reason naming the dismissal, whether the punches came before it or after it, and
// the import says so; undone, the days come back and the punches are filed again, alike in both
// orders.
TEST_F(DismissalDays, PunchesAfterTheDateAreFiledNowhereWhicheverCameFirst)
{
    const QDate thu(2019, 1, 24);
    const QList<QDateTime> punches{QDateTime(thu, QTime(7, 56)), QDateTime(thu, QTime(12, 3)),
                                   QDateTime(thu, QTime(13, 1)), QDateTime(thu, QTime(17, 0))};
    const QString filed = QStringLiteral("07:56 24 1 1 0, 12:03 24 2 2 0, 13:01 24 1 3 0, 17:00 24 2 4 0");
    const QString reason = QStringLiteral("demitido: após a demissão em 22/01/2019: o dia 24/01/2019 não entra no "
                                          "apontamento");
    struct Ordem {
        const char* nome;
        bool importarAntes;
    };
    QStringList demitido, desfeito;
    for (const Ordem& o : {Ordem{"dismissed, then imported", false}, Ordem{"imported, then dismissed", true}}) {
        SCOPED_TRACE(o.nome);
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes WHERE mrc_datahora >= '2019-01-15'"));
        estado(QString());
        QStringList log;
        if (o.importarAntes) {
            log = importar(punches);
            ASSERT_EQ(marcacoesDesde(thu), filed);
            // a person's slot too: the lunch exit moved into the slot it holds
            db().exec(QStringLiteral("SELECT dbo.marcacao_realocar(p_func => 1001, p_data => '2019-01-24', "
                                     "p_marcacao_index => 2, p_marcacao => (SELECT mrc_ind FROM dbo.marcacoes "
                                     "WHERE mrc_func = 1001 AND mrc_datahora = '2019-01-24 12:03'))"));
            ASSERT_EQ(marcacoesDesde(thu),
                      QStringLiteral("07:56 24 1 1 0, 12:03 24 2 2 1, 13:01 24 1 3 0, 17:00 24 2 4 0"));
        }
        dialogo(QStringLiteral("22/01/2019"));
        ASSERT_EQ(demissao(), QStringLiteral("2019-01-22"));
        if (!o.importarAntes) {
            QStringList resumo;
            log = importar(punches, &resumo);
            ASSERT_EQ(log.size(), 4);
            for (const QString& l : log)
                EXPECT_TRUE(
                    l.endsWith(QStringLiteral("Ana Teste: MARCAÇÃO FORA DA FAIXA (após a demissão em 22/01/2019: o dia "
                                              "24/01/2019 não entra no apontamento)")))
                    << l.toStdString();
            EXPECT_TRUE(resumo.contains(QStringLiteral("   4 em dias depois da demissão ou antes da admissão do "
                                                       "funcionário, fora do cálculo")))
                << resumo.join(u'\n').toStdString();
        }
        EXPECT_EQ(ultimoDia(), QStringLiteral("2019-01-22"));
        EXPECT_EQ(marcacoesDesde(thu), QStringLiteral("07:56 - 3 0 0, 12:03 - 3 0 0, 13:01 - 3 0 0, 17:00 - 3 0 0"));
        EXPECT_EQ(motivosDesde(thu), QStringList(4, reason));
        demitido << estadoAna();
        // a build of the period changes nothing
        db().exec(QStringLiteral("DELETE FROM dbo.apontaimpressao"));
        build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
        EXPECT_EQ(estadoAna(), demitido.last());

        dialogo(QString());
        EXPECT_EQ(demissao(), QString());
        EXPECT_EQ(ultimoDia(), QStringLiteral("2019-01-31"));
        EXPECT_EQ(marcacoesDesde(thu), filed);
        EXPECT_TRUE(motivosDesde(thu).isEmpty());
        desfeito << estadoAna();
    }
    EXPECT_EQ(demitido[0], demitido[1]);
    EXPECT_EQ(desfeito[0], desfeito[1]);
}

// The same at the other end of the contract: an admission moved later takes the days before it
// away at the next build of the period, and the punches filed into them are filed nowhere, with
// a reason naming the admission.
TEST_F(DismissalDays, PunchesBeforeAMovedAdmissionAreFiledNowhere)
{
    const QDate tue(2019, 1, 8);
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_adm = '2019-01-09' WHERE func_ind = 1001"));
    build(E1, QDate(2019, 1, 1), QDate(2019, 1, 31));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT min(apo_data)::date::text FROM dbo.aponta WHERE apo_func = 1001"))
                  .toString(),
              QStringLiteral("2019-01-09"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT string_agg(DISTINCT concat_ws(' ', mrc_status, mrc_marc_index, "
                                         "mrc_index_forcado, coalesce(mrc_dataap::text, '-')), ', ') "
                                         "FROM dbo.marcacoes WHERE mrc_func = 1001 AND mrc_datahora < '2019-01-09'"))
                  .toString(),
              QStringLiteral("3 0 0 -"));
    const QStringList motivos = motivosDesde(tue);
    ASSERT_FALSE(motivos.isEmpty());
    EXPECT_EQ(motivos.first(), QStringLiteral("antes_da_admissao: antes da admissão em 09/01/2019: o dia 08/01/2019 "
                                              "não entra no apontamento"));
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_adm = '2018-01-01' WHERE func_ind = 1001"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RegistrarLancadoresApontamento(Lancadores());
    return RUN_ALL_TESTS();
}
