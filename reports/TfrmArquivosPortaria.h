#pragma once
// "Arquivos da Portaria 1510": the AFDT or the ACJEF of the department chosen in the main window,
// for whole months, with a progress window that can cancel and a run log of the employees left out.

#include "ArquivosPortaria.h"
#include "BaseWindows.h"
#include "Documentos.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmArquivosPortaria;
}  // namespace Ui

class TWLog;
class TWSessao;

// The REP number of the header among the first lines of a punch file; "" when there is none.
QString NumeroRepArquivoAfd(const QString& arquivo);

struct PastasPortaria {
    QString afd;
    QString acjef;
    QString logs;
};

class TfrmArquivosPortaria : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    // preencherFuncionarios fills the session table dbtfuncionarios with the department's employees
    // the user may see (created by the caller, dropped by the window).
    TfrmArquivosPortaria(TWSessao& sessao, int departamento, const PastasPortaria& pastas,
                         std::function<void()> preencherFuncionarios, QWidget* parent = nullptr);
    ~TfrmArquivosPortaria() override;

    void WButtonsDialog1Ok(bool& validate);
    // Runs the chosen file; false when nothing was written.
    bool Gerar();

    // Replaceable answers, for the tests: questions (true = Yes), messages, opening a file.
    std::function<bool(const QString&)> Pergunta;
    std::function<void(const QString&)> Mensagem;
    std::function<void(const QString&)> Abrir;
    std::function<QDateTime()> Relogio;
    // Asked before each employee; true cancels (the progress window's Cancel by default).
    std::function<bool()> Cancelado;

    const ResultadoLegal& Resultado() const { return m_resultado; }
    TWLog& Log() const { return *m_log; }

private:
    // AFDT with punches that need the group's REP number, which is not set: offers the
    // one of the last imported punch file and, on Yes, stores it in the group's punch file
    // configuration. True when it was stored.
    bool proporNumeroRep(int marcacoes);

    TUiForm<Ui::frmArquivosPortaria> m_uiForm;
    Ui::frmArquivosPortaria& ui = *m_uiForm;
    TWSessao& m_sessao;
    int m_departamento;
    PastasPortaria m_pastas;
    std::function<void()> m_preencher;
    ResultadoLegal m_resultado;
    TWLog* m_log;
};
