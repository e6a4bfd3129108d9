#pragma once
// Check digits of the numbers the legal files carry: the employer's CNPJ and the employee's PIS;
// and the REP number an AFD's header carries.
// Each check answers the message to show, or "" when the number is good. Windows, imports and the
// legal-file writers all check with these.

#include <QString>

// Digits of a number as typed: ".", "/", "-" and blanks removed; "" when anything else is left.
QString SomenteDigitos(const QString& texto);

bool CnpjValido(const QString& digitos);
bool PisValido(const QString& digitos);
// The PIS of these ten digits: they and their check digit.
QString PisComDigito(const QString& dezDigitos);

// An empty CNPJ is allowed (a department without one belongs to the company above it).
QString MensagemCnpjInvalido(const QString& cnpj);
// An empty PIS is allowed; a PIS stored without its leading zeros is taken with them.
QString MensagemPisInvalido(const QString& pis);

// The REP number (the clock's manufacturing number) an AFD's header carries: 17 digits, not all
// zeros; "" for a line that is no AFD header of the layout the import reads or holds no such number.
QString NumeroRepCabecalhoAfd(const QString& linha);
