#include "TraduzirExcecao.h"

#include "PgConnection.h"

#include <exception>

const TFrase Frases[5] = {
    {"invalid object name", "Nome de objeto inválido"},
    {"invalid column name", "Nome de campo inválido"},
    {"list index out of bounds", "Índice de lista fora de faixa"},
    {"login failed for user", "Falha de logon do usuário"},
    {"Exclusive access could not be obtained because the database is in use",
     "Não foi possível obter acesso exclusivo. Motivo: Banco de dados em uso"},
};

QString TraduzirMensagem(const QString& message)
{
    QString msg = message.toLower();
    for (const TFrase& f : Frases)
        msg.replace(QString::fromLatin1(f.procura), QString::fromUtf8(f.substituto), Qt::CaseInsensitive);
    return msg;
}

namespace {
int fraseOfState(const QString& state)
{
    if (state == QLatin1String("42P01"))
        return 0;
    if (state == QLatin1String("42703"))
        return 1;
    if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return 3;
    if (state == QLatin1String("55006"))
        return 4;
    return -1;
}
}  // namespace

QString TraduzirExcecao(const QString& message, const QString& sqlState)
{
    const int i = fraseOfState(sqlState);
    const QString msg = TraduzirMensagem(message);
    if (i < 0)
        return msg;
    const QString phrase = QString::fromUtf8(Frases[i].substituto);
    return msg.startsWith(phrase) ? msg : phrase + QStringLiteral(": ") + msg;
}

QString TraduzirExcecaoAtual(const QString& message)
{
    if (std::exception_ptr p = std::current_exception()) {
        try {
            std::rethrow_exception(p);
        } catch (const PgError& e) {
            return TraduzirExcecao(message, e.sqlState());
        } catch (...) {
        }
    }
    return TraduzirMensagem(message);
}
