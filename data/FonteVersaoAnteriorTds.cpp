// The previous version's SQL Server databases read through FreeTDS's db-lib.
#include "FonteVersaoAnterior.h"

#include <sybfront.h>
#include <sybdb.h>

#include <QByteArray>
#include <QMutex>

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
        m_proc = dbopen(login, c.servidor.toUtf8().constData());
        dbloginfree(login);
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
