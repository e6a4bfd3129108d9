#pragma once
// The working context every window reads: active group, open period, display options and the data
// folders. What the user is looking at (department, current employee, day of date mode) is
// SelecaoAtual()'s (SelecaoAtual.h).
#include "WFiles.h"

#include <QDate>
#include <QString>

struct TGrupoAtivo {
    int Id = 0;
    QString Descricao;
};

struct TWorkingContext {
    TGrupoAtivo GrupoAtivo;
    QDate DataAp1;  // invalid = no open period
    QDate DataAp2;
    QDate DataAtual;
    int TipoExibicaoExpediente = 0;
    bool ExpedienteOpcoesLidas = false;
    bool DestacarExtras = false;
    bool DestacarAtrasos = false;
    bool TerminalConfigurado = false;
};

TWorkingContext& WorkingContext();

inline const QDate DataMinima{1900, 1, 1};
inline const QDate DataMaxima{2050, 1, 1};

// Data folders, each ending with "/"; computed only, created by whoever writes into them (PastaDados
// and PastaLogs are in WFiles.h).
QString PastaAfd();
QString PastaAcjef();
