// The previous version's SQL Server databases read through FreeTDS's db-lib.
#include "FonteVersaoAnterior.h"

#include "SqlScripts.h"

#include <sybfront.h>
#include <sybdb.h>

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <optional>

namespace {
// db-lib reports through process-wide handlers; the last report is kept for the message raised.
QMutex g_mutex;
QString g_ultimoErro;

int tratarErro(DBPROCESS*, int, int dberr, int, char* dberrstr, char* oserrstr)
{
    QMutexLocker lock(&g_mutex);
    // "Check messages from the server": the server's own message, already kept, says more.
    if (dberr == SYBESMSG && !g_ultimoErro.isEmpty())
        return INT_CANCEL;
    QString erro = QString::fromUtf8(dberrstr ? dberrstr : "");
    if (oserrstr && *oserrstr)
        erro += QStringLiteral(" (") + QString::fromUtf8(oserrstr) + u')';
    g_ultimoErro = g_ultimoErro.isEmpty() ? erro : g_ultimoErro + QStringLiteral("; ") + erro;
    return INT_CANCEL;
}

int tratarMensagem(DBPROCESS*, DBINT, int, int severity, char* msgtext, char*, char*, int)
{
    if (severity > 10) {  // below are informational ("changed database context")
        QMutexLocker lock(&g_mutex);
        g_ultimoErro = QString::fromUtf8(msgtext ? msgtext : "");
    }
    return 0;
}

QString ultimoErro()
{
    QMutexLocker lock(&g_mutex);
    return g_ultimoErro;
}

void limparErro()
{
    QMutexLocker lock(&g_mutex);
    g_ultimoErro.clear();
}

void iniciarBiblioteca()
{
    static const bool iniciado = [] {
        if (dbinit() == FAIL)
            return false;
        dberrhandle(tratarErro);
        dbmsghandle(tratarMensagem);
        return true;
    }();
    if (!iniciado)
        throw WError(QStringLiteral("Não foi possível iniciar a biblioteca de acesso ao SQL Server (FreeTDS)."));
}

// FreeTDS's own environment: a host, port or protocol of the workstation would take the place of
// the ones typed, and a dump file would keep the login packets. They leave the process's
// environment before a connection opens, as libpq's do.
void esquecerAmbienteFreeTds()
{
    for (const char* nome :
         {"TDSHOST", "TDSPORT", "TDSVER", "TDSQUERY", "DSQUERY", "TDSDUMP", "TDSDUMPCONFIG", "FREETDS", "FREETDSCONF"})
        if (qEnvironmentVariableIsSet(nome))
            qunsetenv(nome);
}

// The server field: "host", "host:porta" or "host\instância".
struct TServidorTds {
    QString host, porta, instancia;
};

TServidorTds partesServidor(const QString& servidor)
{
    TServidorTds s;
    const QString t = servidor.trimmed();
    if (const qsizetype barra = t.indexOf(u'\\'); barra >= 0) {
        s.host = t.left(barra);
        s.instancia = t.mid(barra + 1);
    } else if (const qsizetype dois = t.lastIndexOf(u':'); dois > 0 && t.count(u':') == 1) {
        s.host = t.left(dois);
        s.porta = t.mid(dois + 1);
    } else {
        s.host = t;
    }
    return s;
}

// A server on the network is reached only with the connection encrypted and the server's
// certificate checked: db-lib has no login property for either (FreeTDS does not implement
// DBSETLENCRYPT), so the server is described in a freetds.conf of the connection's own, under a
// name no other file holds, with "encryption = require" (no login is sent to a server that cannot
// encrypt) and the CA file (the program's, else the system's authorities) with the host name checked.
class TConfiguracaoTds {
public:
    TConfiguracaoTds(const QString& servidor, const QString& ca)
    {
        const TServidorTds s = partesServidor(servidor);
        static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9._-]+$"));
        static const QRegularExpression numero(QStringLiteral("^[0-9]{1,5}$"));
        if (!nome.match(s.host).hasMatch() || (!s.porta.isEmpty() && !numero.match(s.porta).hasMatch()) ||
            (!s.instancia.isEmpty() && !nome.match(s.instancia).hasMatch()))
            throw WError(QStringLiteral("O servidor \"%1\" não pôde ser lido: informe o nome ou o endereço do "
                                        "servidor, seguido de \":porta\" ou de \"\\instância\" se preciso.")
                             .arg(servidor));
        if (ca.contains(u'\n') || ca.contains(u';') || ca.contains(u'#'))
            throw WError(QStringLiteral("O arquivo do certificado da CA \"%1\" tem no nome um caractere que a "
                                        "biblioteca do SQL Server (FreeTDS) não lê (\";\" ou \"#\"): renomeie-o.")
                             .arg(ca));
        m_secao = QStringLiteral("tavrino4_") + QUuid::createUuid().toString(QUuid::Id128);
        QString texto = QStringLiteral("[%1]\n\thost = %2\n").arg(m_secao, s.host);
        if (!s.instancia.isEmpty())
            texto += QStringLiteral("\tinstance = %1\n").arg(s.instancia);
        else if (!s.porta.isEmpty())
            texto += QStringLiteral("\tport = %1\n").arg(s.porta);
        texto += QStringLiteral("\ttds version = auto\n\tencryption = require\n\tca file = %1\n"
                                "\tcheck certificate hostname = yes\n")
                     .arg(ca.isEmpty() ? QStringLiteral("system") : ca);
        QFile f(m_pasta.filePath(QStringLiteral("freetds.conf")));
        if (!m_pasta.isValid() || !f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0)
            throw WError(
                QStringLiteral("Não foi possível preparar a conexão criptografada com o servidor %1.").arg(servidor));
        m_arquivo = f.fileName();
    }
    QString Secao() const { return m_secao; }
    // The file for db-lib while the connection opens (read at dbopen only).
    void Usar() const { qputenv("FREETDSCONF", QFile::encodeName(m_arquivo)); }
    ~TConfiguracaoTds() { qunsetenv("FREETDSCONF"); }

private:
    QTemporaryDir m_pasta;
    QString m_secao, m_arquivo;
};

TTipoColunaAnterior tipoDe(int t)
{
    switch (t) {
    case SYBINT1:
    case SYBINT2:
    case SYBINT4:
    case SYBINT8:
    case SYBINTN:
    case SYBBIT:
    case SYBBITN:
        return TTipoColunaAnterior::Inteiro;
    case SYBFLT8:
    case SYBFLTN:
    case SYBREAL:
    case SYBMONEY:
    case SYBMONEY4:
    case SYBMONEYN:
    case SYBDECIMAL:
    case SYBNUMERIC:
        return TTipoColunaAnterior::Real;
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBDATETIMN:
    case SYBMSDATE:
    case SYBMSDATETIME2:
    case SYBMSDATETIMEOFFSET:
        return TTipoColunaAnterior::DataHora;
    case SYBBINARY:
    case SYBVARBINARY:
    case SYBIMAGE:
        return TTipoColunaAnterior::Outro;
    default:
        return TTipoColunaAnterior::Texto;
    }
}

class TFonteSqlServer final : public TFonteVersaoAnterior {
public:
    ~TFonteSqlServer() override { fechar(); }

    void Conectar(const TConexaoAnterior& c) override
    {
        iniciarBiblioteca();
        fechar();
        limparErro();
        m_servidor = c.servidor;
        dbsetlogintime(c.tempoLimiteLogin > 0 ? c.tempoLimiteLogin : 15);
        LOGINREC* login = dblogin();
        if (!login)
            throw WError(QStringLiteral("Não foi possível preparar a conexão com o servidor %1.").arg(c.servidor));
        DBSETLUSER(login, c.login.toUtf8().constData());
        DBSETLPWD(login, c.senha.toUtf8().constData());
        DBSETLAPP(login, "tavrino4");
        DBSETLCHARSET(login, "UTF-8");
        esquecerAmbienteFreeTds();
        const bool rede = ServerPlace(partesServidor(c.servidor).host) == TServerPlace::Network;
        if (rede) {
            std::optional<TConfiguracaoTds> conf;
            try {
                conf.emplace(c.servidor, c.sslRootCert);
            } catch (...) {
                dbloginfree(login);
                throw;
            }
            conf->Usar();
            m_proc = dbopen(login, conf->Secao().toUtf8().constData());
        } else {
            m_proc = dbopen(login, c.servidor.toUtf8().constData());
        }
        dbloginfree(login);
        if (!m_proc && rede)
            throw WError(
                QStringLiteral("Não foi possível conectar ao servidor %1: %2\n\nUm SQL Server da rede só é usado com a "
                               "conexão criptografada e o certificado do servidor conferido, para que a senha não "
                               "trafegue aberta. Ative a criptografia no SQL Server (\"Forçar criptografia\", com um "
                               "certificado emitido para o nome do servidor por uma autoridade certificadora que esta "
                               "estação conheça, ou a do campo \"Certificado da CA\" da configuração do banco de "
                               "dados) e informe em \"Servidor\" o nome que está no certificado.")
                    .arg(c.servidor, ultimoErro()));
        if (!m_proc)
            throw WError(QStringLiteral("Não foi possível conectar ao servidor %1: %2").arg(c.servidor, ultimoErro()));
        if (!c.banco.isEmpty() && dbuse(m_proc, c.banco.toUtf8().constData()) == FAIL) {
            const QString erro = ultimoErro();
            fechar();
            throw WError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(c.banco, erro));
        }
    }

    QStringList Bancos() override
    {
        const TTabelaAnterior t = consultar(QStringLiteral("SELECT name FROM master.dbo.sysdatabases ORDER BY name"),
                                            {QStringLiteral("name")});
        QStringList nomes;
        for (const auto& l : t.linhas)
            nomes << l.value(0).toString();
        return nomes;
    }

    TTabelaAnterior Ler(const QString& tabela, const QStringList& colunas) override
    {
        return consultar(TextoSelect(tabela, colunas), colunas);
    }

private:
    void fechar()
    {
        if (m_proc)
            dbclose(m_proc);
        m_proc = nullptr;
    }

    TTabelaAnterior consultar(const QString& sql, const QStringList& colunas)
    {
        if (!m_proc)
            throw WError(QStringLiteral("Sem conexão com o servidor do banco de dados anterior."));
        limparErro();
        if (dbcmd(m_proc, sql.toUtf8().constData()) == FAIL || dbsqlexec(m_proc) == FAIL ||
            dbresults(m_proc) != SUCCEED)
            throw WError(QStringLiteral("Erro ao ler o banco de dados anterior (%1): %2").arg(sql, ultimoErro()));
        TTabelaAnterior t;
        t.colunas = colunas;
        const int n = dbnumcols(m_proc);
        QVector<int> tiposServidor;
        for (int c = 1; c <= n; ++c) {
            tiposServidor << dbcoltype(m_proc, c);
            t.tipos << tipoDe(tiposServidor.back());
        }
        STATUS s;
        while ((s = dbnextrow(m_proc)) != NO_MORE_ROWS) {
            if (s == FAIL)
                throw WError(QStringLiteral("Erro ao ler o banco de dados anterior (%1): %2").arg(sql, ultimoErro()));
            if (s != REG_ROW)
                continue;  // compute rows: none in a plain select
            QVector<QVariant> linha;
            linha.reserve(n);
            for (int c = 1; c <= n; ++c)
                linha << valor(c, tiposServidor[c - 1], t.tipos[c - 1]);
            t.linhas << linha;
        }
        while (dbresults(m_proc) != NO_MORE_RESULTS) {
        }
        return t;
    }

    QVariant valor(int c, int tipoServidor, TTipoColunaAnterior tipo)
    {
        const BYTE* dado = dbdata(m_proc, c);
        const DBINT tamanho = dbdatlen(m_proc, c);
        if (!dado)
            return QVariant();
        switch (tipo) {
        case TTipoColunaAnterior::Inteiro: {
            DBBIGINT v = 0;
            if (dbconvert(m_proc, tipoServidor, dado, tamanho, SYBINT8, reinterpret_cast<BYTE*>(&v), sizeof v) < 0)
                return QVariant();
            return QVariant(qint64(v));
        }
        case TTipoColunaAnterior::DataHora: {
            DBDATETIME v{};
            if (dbconvert(m_proc, tipoServidor, dado, tamanho, SYBDATETIME, reinterpret_cast<BYTE*>(&v), sizeof v) < 0)
                return QVariant();
            // Days since 1900-01-01 and three-hundredths of a second since midnight.
            const QDate dia = QDate(1900, 1, 1).addDays(v.dtdays);
            const qint64 ms = (qint64(quint32(v.dttime)) * 10 + 1) / 3;
            return QVariant(QDateTime(dia, QTime(0, 0)).addMSecs(ms));
        }
        case TTipoColunaAnterior::Outro:
            return QVariant(QByteArray(reinterpret_cast<const char*>(dado), tamanho));
        case TTipoColunaAnterior::Real:
        case TTipoColunaAnterior::Texto: {
            if (tamanho == 0)
                return QVariant(QString());
            // -1: a NUL-terminated text in a buffer large enough (a fixed length would be blank-padded).
            QByteArray texto(tamanho * 4 + 64, '\0');
            if (dbconvert(m_proc, tipoServidor, dado, tamanho, SYBCHAR, reinterpret_cast<BYTE*>(texto.data()), -1) < 0)
                return QVariant();
            texto.truncate(int(qstrnlen(texto.constData(), uint(texto.size()))));
            QString s = QString::fromUtf8(texto);
            if (tipo == TTipoColunaAnterior::Real)
                s = s.trimmed().replace(u',', u'.');
            return QVariant(s);
        }
        }
        return QVariant();
    }

    DBPROCESS* m_proc = nullptr;
    QString m_servidor;
};
}  // namespace

std::unique_ptr<TFonteVersaoAnterior> NovaFonteSqlServer() { return std::make_unique<TFonteSqlServer>(); }
