#pragma once
// The text the application-wide handler shows for an error no window handled. Server errors are
// named by their SQLSTATE, with the server's own text (never lower-cased) and detail below; other
// texts get the five known English phrases replaced.
#include <QString>

struct TFrase {
    const char* procura;
    const char* substituto;  // UTF-8
};
extern const TFrase Frases[5];

// Lower-cases the message and replaces each phrase (without regard to case), in table order.
QString TraduzirMensagem(const QString& message);
// For a server or connection error: the Portuguese phrase of its SQLSTATE (or of its class), then
// the server's message and detail unchanged; without a phrase, the message and detail alone.
QString TraduzirExcecao(const QString& message, const QString& sqlState = QString(), const QString& detail = QString());
// The handler for the error being handled now (call inside a catch block).
QString TraduzirExcecaoAtual(const QString& message);
