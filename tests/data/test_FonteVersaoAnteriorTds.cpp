// The previous version's SQL Server as db-lib reaches it: a server on the network that cannot
// encrypt is refused before the login (which carries the password) is sent, with the message that
// says what to fix; a server on this machine is reached as before.
#include "FonteVersaoAnterior.h"
#include "LocalServer.h"
#include "ScopedEnvironment.h"
#include "WErrors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString lerLog(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What the stand-in saw of one connection attempt, and the message the source raised.
std::pair<QString, QString> tentar(const QString& servidor, const QString& log)
{
    QFile::remove(log);
    TConexaoAnterior c;
    c.servidor = servidor;
    c.login = QStringLiteral("sa");
    c.senha = QStringLiteral("senha-secreta");
    c.tempoLimiteLogin = 5;
    QString erro;
    try {
        NovaFonteSqlServer()->Conectar(c);
    } catch (const WError& e) {
        erro = e.message();
    }
    return {lerLog(log), erro};
}
}  // namespace

TEST(FonteVersaoAnteriorTds, ANetworkServerThatCannotEncryptNeverReceivesTheLogin)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("tds.log");
    TestLocalServer stub(QStringLiteral(TDS_STUB_SERVER), {log});
    ASSERT_GT(stub.port(), 0);
    // "127.1" is no address this machine's rule knows as its own: a server on the network, which the
    // resolver still finds here; a routing variable of FreeTDS's own changes nothing
    const ScopedEnvironment vars({{"TDSVER", "7.0"}, {"TDSPORT", "1"}});
    const auto [visto, erro] = tentar(QStringLiteral("127.1:%1").arg(stub.port()), log);
    EXPECT_TRUE(visto.contains("prelogin")) << visto.toStdString();
    EXPECT_FALSE(visto.contains("login7")) << "the login went to a server that cannot encrypt";
    EXPECT_TRUE(erro.contains(QStringLiteral("Um SQL Server da rede só é usado com a conexão criptografada")))
        << erro.toStdString();
    EXPECT_FALSE(qEnvironmentVariableIsSet("FREETDSCONF")) << "the connection's own file is not left behind";
}

TEST(FonteVersaoAnteriorTds, AServerOnThisMachineIsReachedAsBefore)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("tds.log");
    TestLocalServer stub(QStringLiteral(TDS_STUB_SERVER), {log});
    ASSERT_GT(stub.port(), 0);
    const auto [visto, erro] = tentar(QStringLiteral("127.0.0.1:%1").arg(stub.port()), log);
    EXPECT_TRUE(visto.contains("login7")) << visto.toStdString();
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(erro.contains(QStringLiteral("criptografada"))) << erro.toStdString();
}

TEST(FonteVersaoAnteriorTds, AServerFieldThatCannotBeWrittenIntoTheConfigurationIsRefused)
{
    for (const QString& servidor : {QStringLiteral("servidor\nhost = outro"), QStringLiteral("servidor:12ab"),
                                    QStringLiteral("servidor\\inst]ancia")}) {
        SCOPED_TRACE(servidor.toStdString());
        TConexaoAnterior c;
        c.servidor = servidor;
        try {
            NovaFonteSqlServer()->Conectar(c);
            ADD_FAILURE() << "connected";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não pôde ser lido"))) << e.message().toStdString();
        }
    }
}
