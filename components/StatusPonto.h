#pragma once
// The statuses the database stores for a punch (Marcacoes.MRC_STATUS) and for an hour-bank entry
// (BcoHoras.BCO_STATUS), named once for the program as database/timekeeping/constantes.sql names
// them for the stored code (tk_mrc_..., tk_bco_...), and the texts the windows and reports show
// for them. The numbers are stored: never change one. The SQL the program sends names them by
// the stored code's names, which the server folds into the same numbers.

#include <QString>

// Punch statuses.
enum : int {
    MARCACAO_STATUS_A_ARQUIVAR = 0,       // left to be filed
    MARCACAO_STATUS_ENTRADA_OK = 1,       // filed into an entry slot
    MARCACAO_STATUS_SAIDA_OK = 2,         // filed into an exit slot
    MARCACAO_STATUS_FORA_FAIXA = 3,       // outside every band: in no day
    MARCACAO_STATUS_CRACHA_INVALIDO = 4,  // a badge no employee holds
    MARCACAO_STATUS_DESCONSIDERADO = 5,   // disregarded by a person
    MARCACAO_STATUS_PREASSINALADO = 6,
    MARCACAO_STATUS_JAIMPORTADA = 7,   // stored before: filed again, it changes nothing
    MARCACAO_STATUS_PIS_INVALIDO = 8,  // a PIS no employee holds
    MARCACAO_STATUS_INCLUSAO_FOLGA = 9,
    MARCACAO_STATUS_ERRO = 20,  // the import's own code for a filing that raised an error (never stored)
};

// The punch list's status filters besides one status (the "status" of its launchers).
enum : int {
    MARCACOES_TODAS = 100,
    MARCACOES_INCLUIDAS = 101,  // typed punches (neither badge nor PIS)
};

// The punch list's and the punch report's text of a status; "" for the ones they do not name.
inline QString TextoStatusMarcacao(int status)
{
    switch (status) {
    case MARCACAO_STATUS_ENTRADA_OK:
        return QStringLiteral("Entrada");
    case MARCACAO_STATUS_SAIDA_OK:
        return QStringLiteral("Saída");
    case MARCACAO_STATUS_FORA_FAIXA:
        return QStringLiteral("Fora do Intervalo Permitido");
    case MARCACAO_STATUS_CRACHA_INVALIDO:
        return QStringLiteral("Crachá Inválido");
    case MARCACAO_STATUS_PIS_INVALIDO:
        return QStringLiteral("Pis Inválido");
    case MARCACAO_STATUS_DESCONSIDERADO:
        return QStringLiteral("Desconsiderada");
    case MARCACAO_STATUS_PREASSINALADO:
        return QStringLiteral("Pré-Assinalada no Intervalo de Descanso");
    case MARCACAO_STATUS_INCLUSAO_FOLGA:
        return QStringLiteral("Incluída em Folga");
    default:
        return {};
    }
}

// Hour-bank statuses.
enum : int {
    BCO_AVULSO = 0,  // a loose value, by hand or from a spreadsheet
    // the automatic entries of a computed day: its overtime kinds (credits) ...
    BCO_EXTD = 1,
    BCO_EXTN = 2,
    BCO_EXTF = 3,   // on a holiday or day off
    BCO_EXTNF = 4,  // its night
    // ... and its absence and discount (debits)
    BCO_FALTA = 10,
    BCO_DESC = 11,
    // a day's results moved into the bank by hand, kind by kind
    BCO_EXTD_MANUAL = 71,
    BCO_EXTN_MANUAL = 72,
    BCO_EXTF_MANUAL = 73,
    BCO_EXTNF_MANUAL = 74,
    BCO_FALTA_MANUAL = 80,  // the whole missed day
    BCO_DESC_MANUAL = 81,
    // the bank paid or discounted: only named (no writer of this program stores them)
    BCO_PAGO = 90,
    BCO_DESCONTADO = 91,
    // a balance posted to payroll (a loose entry, for other clients)
    BCO_AVULSO_CREDITO = 100,
    BCO_AVULSO_DEBITO = 101,
};

// A day's result moved by hand (71 to 81): its day's recalculation takes it off the totals.
constexpr bool BcoManual(int status) { return status >= BCO_EXTD_MANUAL && status <= BCO_DESC_MANUAL; }

// Kind text of an entry status ("Horas Extras", ...); "" for a status without one.
inline QString DescricaoTipoLancamentoBanco(int status)
{
    switch (status) {
    case BCO_AVULSO:
        return QStringLiteral("Lançamento Avulso");
    case BCO_EXTD:
    case BCO_EXTD_MANUAL:
        return QStringLiteral("Horas Extras");
    case BCO_EXTN:
    case BCO_EXTN_MANUAL:
        return QStringLiteral("Horas Extras Noturnas");
    case BCO_EXTF:
    case BCO_EXTF_MANUAL:
        return QStringLiteral("Horas Extras em Folgas/Feriados");
    case BCO_EXTNF:
    case BCO_EXTNF_MANUAL:
        return QStringLiteral("Horas Extras Noturnas em Folgas/Feriados");
    case BCO_FALTA:
    case BCO_FALTA_MANUAL:
        return QStringLiteral("Faltas");
    case BCO_DESC:
    case BCO_DESC_MANUAL:
        return QStringLiteral("Descontos");
    default:
        return {};
    }
}

// Description text of an entry status: the one the manual entry offers, and the hour-bank
// report's kinds; "" for none.
inline QString DescricaoEventoBancoAutomatico(int status)
{
    switch (status) {
    case BCO_EXTD:
        return QStringLiteral("Extra Diurna Automática");
    case BCO_EXTN:
        return QStringLiteral("Extra Noturna Automática");
    case BCO_EXTF:
        return QStringLiteral("Extra em Feriado Automática");
    case BCO_EXTNF:
        return QStringLiteral("Extra Noturna em Folga Automática");
    case BCO_FALTA:
        return QStringLiteral("Falta Automática");
    case BCO_DESC:
        return QStringLiteral("Desconto Automático");
    case BCO_EXTD_MANUAL:
        return QStringLiteral("Extra Diurna Lançada no Banco");
    case BCO_EXTN_MANUAL:
        return QStringLiteral("Extra Noturna Lançada no Banco");
    case BCO_EXTF_MANUAL:
        return QStringLiteral("Extra em Feriado Lançada no Banco");
    case BCO_EXTNF_MANUAL:
        return QStringLiteral("Extra Noturna em Folga Lançada no Banco");
    case BCO_FALTA_MANUAL:
        return QStringLiteral("Falta Lançada no Banco");
    case BCO_DESC_MANUAL:
        return QStringLiteral("Desconto Lançado no Banco");
    case BCO_PAGO:
        return QStringLiteral("BANCO DE HORAS PAGO");
    case BCO_DESCONTADO:
        return QStringLiteral("BANCO DE HORAS DESCONTADO");
    default:
        return {};
    }
}
