/*
 * Turns error texts into Portuguese by two routes. An error with an SQLSTATE gets a phrase chosen
 * by that code, placed above the server's untouched text; any other error has known English
 * phrases replaced inside a lower-cased message. TraduzirExcecaoAtual picks the route by the type
 * of the exception in flight, and both routes share the Frases table.
 */
#include "TraduzirExcecao.h"

#include "PgConnection.h"

#include <exception>

// The order matters: fraseOfState returns positions in this table, so inserting or moving an entry
// means changing its numbers too. Entry 2 is reached only by text replacement.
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
    // "Invalid Object Name 'Clientes'" becomes "Nome de objeto inválido 'clientes'": quoted names
    // lose their case, while the inserted phrase keeps its own. The fifth phrase begins with a
    // capital and matches only because the search ignores case.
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
    // -1 sends fraseDoEstado on to its own table.
    return -1;
}

// What the clerk reads for a server or connection error, by SQLSTATE (exact code first, then its class).
QString fraseDoEstado(const QString& state)
{
    const int i = fraseOfState(state);
    if (i >= 0)
        return QString::fromUtf8(Frases[i].substituto);
    struct Estado {
        const char* codigo;
        const char* frase;
    };
    static const Estado estados[] = {
        {"08001", "Não foi possível conectar ao servidor de banco de dados. Verifique se o servidor está ligado e se a "
                  "configuração do banco de dados está correta."},
        {"08007", "A conexão com o servidor de banco de dados caiu no meio de uma operação."},
        {"3D000", "O banco de dados informado não existe no servidor."},
        {"57014", "A operação foi cancelada."},
        {"57P01", "O servidor de banco de dados encerrou a conexão (o servidor foi parado ou reiniciado)."},
        {"57P02", "O servidor de banco de dados encerrou a conexão (o servidor foi parado ou reiniciado)."},
        {"57P03", "O servidor de banco de dados ainda não aceita conexões (está iniciando ou sendo parado)."},
        {"53300", "O servidor de banco de dados não aceita mais conexões no momento."},
        {"23505", "Já existe um registro com estes dados."},
        {"23503", "O registro está em uso por outros registros ou faz referência a um registro que não existe."},
        {"23502", "Um campo obrigatório não foi informado."},
        {"23514", "Um valor não é aceito pelas regras do banco de dados."},
        {"40001", "Outra estação alterou os mesmos dados ao mesmo tempo. Repita a operação."},
        {"40P01", "Outra estação alterou os mesmos dados ao mesmo tempo. Repita a operação."},
        {"55P03", "Os dados estão bloqueados por outra estação. Aguarde e repita a operação."},
        {"42501", "O usuário do banco de dados não tem permissão para esta operação."},
        {"25P02", "A operação foi interrompida por um erro anterior e desfeita."},
        // classes
        {"08", "Falha na comunicação com o servidor de banco de dados."},
        {"22", "Valor inválido para o banco de dados."},
        {"53", "O servidor de banco de dados está sem recursos (memória, disco ou conexões)."},
        {"57", "O servidor de banco de dados interrompeu a operação."},
        {"58", "Erro do sistema no servidor de banco de dados."},
        {"XX", "Erro interno do servidor de banco de dados."},
    };
    // Two passes let a full code win over its class wherever it stands in the table: "08001" finds
    // its own sentence, while "08006" has none and falls to the "08" entry in the second pass.
    for (const Estado& e : estados)
        if (state == QLatin1String(e.codigo))
            return QString::fromUtf8(e.frase);
    for (const Estado& e : estados)
        if (qstrlen(e.codigo) == 2 && state.startsWith(QLatin1String(e.codigo)))
            return QString::fromUtf8(e.frase);
    // Reached for an empty state and for codes with neither entry, such as "42601"; the caller
    // then shows the server's text alone.
    return {};
}
}  // namespace

QString TraduzirExcecao(const QString& message, const QString& sqlState, const QString& detail)
{
    // The server's own text stays below as it came (names and socket paths keep their case).
    QString below = message.trimmed();
    if (!detail.trimmed().isEmpty())
        below += QLatin1Char('\n') + detail.trimmed();
    const QString phrase = fraseDoEstado(sqlState);
    // The second test avoids a doubled heading when the message already opens with the phrase.
    if (phrase.isEmpty() || below.startsWith(phrase))
        return below;
    return below.isEmpty() ? phrase : phrase + QStringLiteral("\n\n") + below;
}

QString TraduzirExcecaoAtual(const QString& message)
{
    // current_exception is null outside a catch block, and the plain text replacement is used
    // then.
    if (std::exception_ptr p = std::current_exception()) {
        // Rethrowing is the way to learn the type of the stored exception. A PgError supplies its
        // state and detail, while the text comes from the parameter; anything else is swallowed by
        // the inner catch and falls through to TraduzirMensagem.
        try {
            std::rethrow_exception(p);
        } catch (const PgError& e) {
            return TraduzirExcecao(message, e.sqlState(), e.detail());
        } catch (...) {
        }
    }
    return TraduzirMensagem(message);
}
