#pragma once
// The kinds of the reasons why a stored punch is in no day, as the server names them beside each
// reason's text (r_tipo of dbo.tk_marcacao_motivo and dbo.fn_marcacao_motivo_fora): what a caller
// counts or advises is chosen by the kind, never by the words.

#include <QString>

namespace MotivoMarcacao {
inline const QString SemDia = QStringLiteral("sem_dia");                // the day is not in the period's rows yet
inline const QString DiaFechado = QStringLiteral("dia_fechado");        // a closed day
inline const QString SemExpediente = QStringLiteral("sem_expediente");  // a day without schedule
inline const QString Faixas = QStringLiteral("faixas");                 // outside the day's (or the night's) bands
inline const QString FaixaOcupada = QStringLiteral("faixa_ocupada");    // its band holds another punch
inline const QString MarcacaoDupla = QStringLiteral("marcacao_dupla");  // ... a minute or two from it
inline const QString CrachaInvalido = QStringLiteral("cracha_invalido");
inline const QString PisSemFuncionario = QStringLiteral("pis_sem_funcionario");
inline const QString PisInvalido = QStringLiteral("pis_invalido");
inline const QString AArquivar = QStringLiteral("a_arquivar");  // still to be filed
inline const QString Repetida = QStringLiteral("repetida");     // another punch of its minute counts in its place

// a day that never gets a row: after the employee's dismissal, before his admission
inline const QString Demitido = QStringLiteral("demitido");
inline const QString AntesDaAdmissao = QStringLiteral("antes_da_admissao");
}  // namespace MotivoMarcacao
