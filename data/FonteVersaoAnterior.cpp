#include "FonteVersaoAnterior.h"

#include "PgConnection.h"
#include "SqlScripts.h"

#include <QRegularExpression>

QString TFonteVersaoAnterior::TextoSelect(const QString& tabela, const QStringList& colunas)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!nome.match(tabela).hasMatch())
        throw WError(QStringLiteral("Nome de tabela inválido: %1").arg(tabela));
    if (colunas.isEmpty())
        throw WError(QStringLiteral("Nenhuma coluna pedida da tabela %1").arg(tabela));
    for (const QString& c : colunas)
        if (!nome.match(c).hasMatch())
            throw WError(QStringLiteral("Nome de coluna inválido: %1").arg(c));
    return QStringLiteral("SELECT %1 FROM %2").arg(colunas.join(QStringLiteral(", ")), tabela);
}

qint64 MinutosHoraAnterior(const QString& hora, bool* ok)
{
    if (ok)
        *ok = true;
    QString txt = hora.trimmed();
    if (txt.isEmpty() || !txt.contains(u':'))
        return 0;
    const bool negativo = txt.startsWith(u'-');
    if (negativo)
        txt = txt.mid(1);
    const int pos = int(txt.indexOf(u':'));
    const QString horas = txt.left(pos).trimmed();
    const QString minutos = txt.mid(pos + 1, 2).trimmed();
    bool okH = true, okM = true;
    const qint64 h = horas.isEmpty() ? 0 : horas.toLongLong(&okH);
    const qint64 m = minutos.isEmpty() ? 0 : minutos.toLongLong(&okM);
    if (!okH || !okM) {
        if (ok)
            *ok = false;
        return 0;
    }
    return (negativo ? -1 : 1) * (h * 60 + m);
}

QString HoraDeMinutosAnterior(qint64 minutos)
{
    const qint64 a = minutos < 0 ? -minutos : minutos;
    return (minutos < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 60) + u':' +
           QStringLiteral("%1").arg(a % 60, 2, 10, QLatin1Char('0'));
}

namespace {
class TFontePostgres final : public TFonteVersaoAnterior {
public:
    void Conectar(const TConexaoAnterior& c) override
    {
        try {
            // The program's own rules for a server field: its TLS mode and CA file, channel binding.
            PgConnectionParams p = ServerParams({c.servidor, c.login, c.senha, c.sslMode, c.sslRootCert}, c.banco);
            p.connectTimeout = c.tempoLimiteLogin;
            p.applicationName = QStringLiteral("tavrino4 importação");
            m_conn.open(p);
        } catch (const WError& e) {
            throw WError(QStringLiteral("Não foi possível conectar ao servidor %1: %2").arg(c.servidor, e.message()));
        }
    }
    QStringList Bancos() override
    {
        QStringList nomes;
        const PgResult r =
            m_conn.exec(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY 1"));
        for (int i = 0; i < r.rowCount(); ++i)
            nomes << r.value(i, 0).toString();
        return nomes;
    }
    TTabelaAnterior Ler(const QString& tabela, const QStringList& colunas) override
    {
        const PgResult r = m_conn.exec(TextoSelect(tabela, colunas));
        TTabelaAnterior t;
        t.colunas = colunas;
        for (int c = 0; c < r.columnCount(); ++c)
            t.tipos << tipo(r.columnType(c));
        t.linhas.reserve(r.rowCount());
        for (int i = 0; i < r.rowCount(); ++i) {
            QVector<QVariant> linha;
            linha.reserve(r.columnCount());
            for (int c = 0; c < r.columnCount(); ++c) {
                const PgValue v = r.value(i, c);
                if (v.isNull()) {
                    linha << QVariant();
                    continue;
                }
                switch (t.tipos[c]) {
                case TTipoColunaAnterior::Inteiro:
                    linha << QVariant(r.columnType(c) == PgOid::OidBool ? qint64(v.toBool() ? 1 : 0) : v.toInt64());
                    break;
                case TTipoColunaAnterior::Real:
                    linha << QVariant(v.toString());
                    break;
                case TTipoColunaAnterior::DataHora:
                    linha << QVariant(v.toDateTime());
                    break;
                case TTipoColunaAnterior::Texto:
                    linha << QVariant(v.toString());
                    break;
                case TTipoColunaAnterior::Outro:
                    linha << QVariant(v.toBytes());
                    break;
                }
            }
            t.linhas << linha;
        }
        return t;
    }

private:
    static TTipoColunaAnterior tipo(unsigned oid)
    {
        switch (oid) {
        case PgOid::OidBool:
        case PgOid::OidInt2:
        case PgOid::OidInt4:
        case PgOid::OidInt8:
            return TTipoColunaAnterior::Inteiro;
        case PgOid::OidFloat4:
        case PgOid::OidFloat8:
        case PgOid::OidNumeric:
            return TTipoColunaAnterior::Real;
        case PgOid::OidDate:
        case PgOid::OidTimestamp:
        case PgOid::OidTimestampTz:
            return TTipoColunaAnterior::DataHora;
        case PgOid::OidBytea:
            return TTipoColunaAnterior::Outro;
        default:
            return TTipoColunaAnterior::Texto;
        }
    }
    PgConnection m_conn;
};
}  // namespace

std::unique_ptr<TFonteVersaoAnterior> NovaFontePostgres() { return std::make_unique<TFontePostgres>(); }
