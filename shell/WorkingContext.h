#pragma once
// The working context every window reads: active group, open period, current selection, display
// options and the data folders.
#include "WFiles.h"

#include <QDate>
#include <QString>

struct TGrupoAtivo {
    int Id = 0;
    QString Descricao;
};
struct TDepartamento {
    int Id = 0;
    QString Nome;
};
struct TFuncionario {
    int Id = 0;
    QString Nome;
    int DepartamentoId = 0;
    QString DepartamentoNome;
    QString DepartamentoCodigo;
};

struct TWorkingContext {
    TGrupoAtivo GrupoAtivo;
    QDate DataAp1;  // invalid = no open period
    QDate DataAp2;
    TDepartamento DepartamentoAtual;
    TFuncionario FuncionarioAtual;
    QDate DataSelecionada;  // invalid = employee mode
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
