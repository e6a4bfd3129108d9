// Every road that stores or clears a dismissal date moves the employee's days of the open period
// with it, in the same transaction: the dismissal dialog, the employee window's "Demissão" and the
// inactive list's "Desfazer Demissão...". The days after a dismissal go (the main window's totals
// follow at once), the days an undone or later dismissal gives back come again, and an employee
// whose days another session holds keeps both his date and his days.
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

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RegistrarLancadoresApontamento(Lancadores());
    return RUN_ALL_TESTS();
}
