#pragma once
// The text the application-wide handler shows for an error no window handled. Server errors are
// named by their SQLSTATE; other texts get the five known English phrases replaced.
#include <QString>

struct TFrase {
    const char* procura;
    const char* substituto;  // UTF-8
};
extern const TFrase Frases[5];

// Lower-cases the message and replaces each phrase (without regard to case), in table order.
QString TraduzirMensagem(const QString& message);
// For a server error: the phrase of its SQLSTATE (when it has one) before the server's message.
QString TraduzirExcecao(const QString& message, const QString& sqlState = QString());
// The handler for the error being handled now (call inside a catch block).
QString TraduzirExcecaoAtual(const QString& message);
