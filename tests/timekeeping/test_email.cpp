// E-mailing employees their punches: the body builder on a small template, and whole runs against
// an aiosmtpd sink on 127.0.0.1 (sent, refused recipient, no address, server down, TLS refused,
// resume after a cut without sending twice).
#include "LocalServer.h"
#include "DayCalcSupport.h"
#include "EmailApontamento.h"
#include "TWSendEmail.h"
#include "TestSessao.h"
#include "WErrors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace daycalc;

namespace {

// The local SMTP server, keeping what it receives in dir.
struct Sink : TestLocalServer {
    explicit Sink(const QString& dir)
        : TestLocalServer(QStringLiteral(INTERNET_SERVERS), {QStringLiteral("smtp"), dir}),
          port(TestLocalServer::port())
    {}
    const int port;
};

TEST(EmailBody, BlocksRowsAndSeparators)
{
    const QString modelo =
        QStringLiteral("A%DETALHEINICIAL%[%DIA% %DIASEMANA% %MARC1% %MARC2% %TRAB% %EXTRA%]%DETALHEFINAL%\n"
                       "B%FALTAINICIAL%{F %DIA% %DIASEMANA% %MARC1%}%FALTAFINAL%\n"
                       "C%SEMANAQUEBRAINICIAL%|%SEMANAQUEBRAFINAL%\nD");
    TDiaEmail sab{QDate(2019, 1, 5),
                  {QStringLiteral("8:00"), QStringLiteral("12:00")},
                  QStringLiteral("4:00"),
                  QStringLiteral("0:00"),
                  QString(),
                  QString()};
    TDiaEmail dom;
    dom.Data = QDate(2019, 1, 6);
    dom.Faltou = true;
    TDiaEmail seg{QDate(2019, 1, 7), {}, QString(), QStringLiteral("1:30"), QString(), QString()};
    struct Case {
        const char* name;
        QString modelo;
        QList<TDiaEmail> dias;
        QString expected;
    } cases[] = {
        // the absence row keeps its day and weekday; a separator only after the Sunday
        {"week",
         modelo,
         {sab, dom, seg},
         QStringLiteral("A[05 sáb 8:00 12:00 4:00 &nbsp;]{F 06 dom %MARC1%}|[07 seg &nbsp; &nbsp; &nbsp; 1:30]BCD")},
        {"no_days", modelo, {}, QStringLiteral("ABCD")},
        {"no_markers", QStringLiteral("só texto"), {sab}, QStringLiteral("só texto")},
        // without a day block the rows go to the start
        {"no_day_block", QStringLiteral("x%FALTAINICIAL%<%DIA%>%FALTAFINAL%.y"), {dom}, QStringLiteral("<06>xy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MontarCorpoEmailPonto(c.modelo, c.dias), c.expected);
    }
}

// The job title in the greeting; without one the greeting reads without it.
TEST(EmailBody, GreetingLeavesOutAMissingJobTitle)
{
    struct Case {
        const char* modelo;
        const char* cargo;
        const char* expected;
    } cases[] = {
        {"Olá, <b>Ana</b> (%CARGO%).", "Caixa & Cia", "Olá, <b>Ana</b> (Caixa &amp; Cia)."},
        {"Olá, <b>Ana</b> (%CARGO%).", "", "Olá, <b>Ana</b>."},
        {"Olá, <b>Ana</b> (%CARGO%).", "  ", "Olá, <b>Ana</b>."},
        {"Ana - %CARGO%; cargo: %CARGO%", "", "Ana; cargo: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreencherCargoEmail(QString::fromUtf8(c.modelo), QString::fromUtf8(c.cargo)),
                  QString::fromUtf8(c.expected))
            << c.modelo << " / " << c.cargo;
}

TEST(EmailBody, SuppliedTemplate)
{
    QFile f(QStringLiteral(EMAIL_TEMPLATE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TDiaEmail sab;
    sab.Data = QDate(2019, 1, 5);
    TDiaEmail dom;
    dom.Data = QDate(2019, 1, 6);
    dom.Faltou = true;
    const QString body = MontarCorpoEmailPonto(QString::fromUtf8(f.readAll()), {sab, dom});
    for (const char* marker : {"%DETALHE", "%FALTAINICIAL%", "%FALTAFINAL%", "%SEMANAQUEBRA"})
        EXPECT_FALSE(body.contains(QString::fromUtf8(marker))) << marker;
    EXPECT_FALSE(body.contains(QStringLiteral("%DIA")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>06</td><td>dom</td><td colspan=\"9\">Falta</td>")));
    // the hours the day moved into the hour bank have a column of their own
    EXPECT_TRUE(body.contains(QStringLiteral("<th>Desconto</th><th>Banco de Horas</th>")));
    EXPECT_FALSE(body.contains(QStringLiteral("%BANCO%")));
    EXPECT_TRUE(body.contains(QStringLiteral("%FUNCIONARIO%")));  // filled per employee by the sender
}

class EmailRun : public DaySuite {
protected:
    void SetUp() override
    {
        DaySuite::SetUp();
        mail = std::make_unique<QTemporaryDir>();
        sink = std::make_unique<Sink>(mail->path());
        ASSERT_GT(sink->port, 0);
        db().exec(QStringLiteral(
            "UPDATE dbo.funcionarios SET func_email = 'ana@example.com', func_nome = 'Ana <Teste> & Cia' WHERE "
            "func_ind = 1001;"
            "UPDATE dbo.funcionarios SET func_email = 'bruno@example.com' WHERE func_ind = 1002;"
            "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam) "
            "VALUES (1003, 1000, 'Carla Sem E-mail', '2018-01-01', '', 1000);"
            "INSERT INTO dbo.aponta (apo_func, apo_data, apo_marcacao1, apo_marcacao2) VALUES "
            "(1001, '2019-01-05', '1900-01-01 08:00', '1900-01-01 12:00'), (1001, '2019-01-06', NULL, NULL);"
            "INSERT INTO dbo.calculo (cal_func, cal_data, cal_trab, cal_faltahora) VALUES "
            "(1001, '2019-01-06', '1900-01-01 00:00', '1900-01-01 08:00'), (1001, '2019-01-05', '1900-01-01 04:00', "
            "'1900-01-01 00:00');"));
        s.Conn = &db();
        s.Ap1 = QDate(2019, 1, 1);
        s.Ap2 = QDate(2019, 1, 31);
        email.Host = QStringLiteral("127.0.0.1");
        email.Port = QString::number(sink->port);
        email.FromAddress = QStringLiteral("ponto@empresa.com.br");
        email.FromName = QStringLiteral("Departamento Pessoal");
        opcoes.Modelo = QStringLiteral("<p>%FUNCIONARIO% (%CARGO%) %PERIODOINICIAL% a %PERIODOFINAL%</p>"
                                       "%DETALHEINICIAL%<tr>%DIA% %DIASEMANA% %MARC1% %TRAB%</tr>%DETALHEFINAL%\n"
                                       "%FALTAINICIAL%<tr>%DIA% falta</tr>%FALTAFINAL%\n");
    }

    int received() { return int(QDir(mail->path()).entryList({QStringLiteral("*.eml")}).size()); }
    QJsonObject message(int n)
    {
        QFile f(mail->filePath(QString::number(n) + QStringLiteral(".json")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    bool stamped(int func)
    {
        return !db().scalar(QStringLiteral("SELECT func_email_enviadoem FROM dbo.funcionarios WHERE func_ind = %1")
                                .arg(func))
                    .isNull();
    }

    std::unique_ptr<QTemporaryDir> mail;
    std::unique_ptr<Sink> sink;
    TTestSessao s;
    TWSendEmail email;
    TEnvioEmailOpcoes opcoes;
};

TEST_F(EmailRun, SentRefusedAndWithoutAddress)
{
    db().exec(QStringLiteral("UPDATE dbo.funcionarios SET func_email = 'recusado@example.com' WHERE func_ind = 1002"));
    QStringList lines;
    opcoes.Progresso = [&](int, int, const QString& nome, const QString& linha) {
        lines << nome + u':' + linha;
        return true;
    };
    const TResultadoEnvioEmail r = EnviarApontamentoPorEmail(s, {1001, 1002, 1003}, email, opcoes);
    EXPECT_EQ(r.Enviados, 1);
    EXPECT_EQ(r.SemEmail, QStringList{QStringLiteral("Carla Sem E-mail")});
    ASSERT_EQ(r.Falhas.size(), 1);
    EXPECT_TRUE(r.Falhas[0].startsWith(QStringLiteral("Bruno Teste <recusado@example.com>: 550")))
        << r.Falhas[0].toStdString();
    EXPECT_TRUE(stamped(1001));
    EXPECT_FALSE(stamped(1002));  // a refused message is never stamped as sent
    EXPECT_FALSE(stamped(1003));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("Carla Sem E-mail:E-mail não cadastrado"));
    ASSERT_EQ(received(), 1);
    const QJsonObject m = message(1);
    EXPECT_EQ(m[u"subject"].toString(), QStringLiteral("Envio de Apontamento"));
    EXPECT_EQ(m[u"body"].toString(),
              QStringLiteral("<p>Ana &lt;Teste&gt; &amp; Cia 01/01/2019 a 31/01/2019</p>"  // she has no job title
                             "<tr>05 sáb 8:00 4:00</tr><tr>06 falta</tr>"));
}

TEST_F(EmailRun, HoursPostedToTheHourBankShowOnTheirDay)
{
    // Bruno in the hour bank: exit overtime on the 18th, Saturday the 19th as an extra day and the
    // holiday of the 25th as an extra holiday, absent from the 21st to the 24th; all of it went to
    // his bank, so the day's overtime and discount are empty
    db().exec(QStringLiteral(
        "UPDATE dbo.funcionarios SET func_bcohoras = 1 WHERE func_ind = 1002;"
        "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (1000, 1, 25, 'Cidade');"
        "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) VALUES "
        "(1002, '2019-01-19', 1001, 'E'), (1002, '2019-01-25', 1001, 'F')"));
    build(E2, QDate(2019, 1, 1), QDate(2019, 1, 31));
    const struct {
        int day;
        const char* punches;
    } worked[] = {{18, "08:00 12:00 13:00 19:00"}, {19, "08:00 12:06"}, {25, "08:00 12:00 13:00 16:23"}};
    for (const auto& w : worked)
        for (const QString& t : QString::fromLatin1(w.punches).split(u' '))
            importBadge(502, QDate(2019, 1, w.day), t);
    closeBracket();
    openBracket();
    s.Ap1 = QDate(2019, 1, 18);
    s.Ap2 = QDate(2019, 1, 25);
    opcoes.Modelo = QStringLiteral("%DETALHEINICIAL%<tr>%DIA% %TRAB% %EXTRA% %DESCONTO% %BANCO%</tr>%DETALHEFINAL%\n"
                                   "%FALTAINICIAL%<tr>%DIA% falta</tr>%FALTAFINAL%\n");
    const TResultadoEnvioEmail r = EnviarApontamentoPorEmail(s, {1002}, email, opcoes);
    ASSERT_EQ(r.Enviados, 1);
    EXPECT_EQ(message(1)[u"body"].toString(), QStringLiteral("<tr>18 8:00 &nbsp; &nbsp; 2:00</tr>"
                                                             "<tr>19 &nbsp; &nbsp; &nbsp; 4:06</tr>"
                                                             "<tr>20 &nbsp; &nbsp; &nbsp; &nbsp;</tr>"
                                                             "<tr>21 &nbsp; &nbsp; &nbsp; -8:00</tr>"
                                                             "<tr>22 &nbsp; &nbsp; &nbsp; -8:00</tr>"
                                                             "<tr>23 &nbsp; &nbsp; &nbsp; -8:00</tr>"
                                                             "<tr>24 &nbsp; &nbsp; &nbsp; -8:00</tr>"
                                                             "<tr>25 &nbsp; &nbsp; &nbsp; 7:23</tr>"));
}

TEST_F(EmailRun, ResumeAfterACutSendsNothingTwice)
{
    opcoes.Progresso = [](int feitos, int, const QString&, const QString&) { return feitos < 1; };
    const TResultadoEnvioEmail cut = EnviarApontamentoPorEmail(s, {1001, 1002}, email, opcoes);
    EXPECT_TRUE(cut.Cancelado);
    EXPECT_EQ(cut.Enviados, 1);
    EXPECT_EQ(received(), 1);

    TEnvioEmailOpcoes resume = opcoes;
    resume.Progresso = {};
    resume.RetomarDesde = cut.Inicio;
    const TResultadoEnvioEmail r = EnviarApontamentoPorEmail(s, {1001, 1002}, email, resume);
    EXPECT_FALSE(r.Cancelado);
    EXPECT_EQ(r.JaEnviados, 1);
    EXPECT_EQ(r.Enviados, 1);
    EXPECT_EQ(received(), 2);
    EXPECT_EQ(message(2)[u"rcpt"].toArray().first().toString(), QStringLiteral("bruno@example.com"));
}

TEST_F(EmailRun, ConnectionFailuresStopBeforeAnyMessage)
{
    struct Case {
        const char* name;
        std::function<void(TWSendEmail&)> change;
    } cases[] = {
        {"server_down", [](TWSendEmail& e) { e.Port = QStringLiteral("1"); }},
        {"tls_refused", [](TWSendEmail& e) { e.CriptographMethod = TMetodoCriptografia::mcTLS; }},
        {"no_settings", [](TWSendEmail& e) { e.FromAddress.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWSendEmail e;
        e.Host = email.Host;
        e.Port = email.Port;
        e.FromAddress = email.FromAddress;
        e.FromName = email.FromName;
        c.change(e);
        EXPECT_THROW(EnviarApontamentoPorEmail(s, {1001, 1002}, e, opcoes), WError);
        EXPECT_FALSE(stamped(1001));
    }
    EXPECT_EQ(received(), 0);
}

}  // namespace
