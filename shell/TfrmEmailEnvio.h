#pragma once
// "Envio de E-mails": the employees chosen in the main window with their address and whether the
// period's timesheet was sent to them; "Enviar E-mails" sends it to every listed employee with an
// address (progress with Cancel, a summary of what failed, a cut run resumed without repeats).
#include "Apontamento.h"
#include "TWListWindow.h"

#include <functional>

class TWSessao;

class TfrmEmailEnvio : public TWListWindow {
    Q_OBJECT
public:
    // propriedades opens the employee window for a key; enviados runs after a send (the refresh routine).
    TfrmEmailEnvio(TWSessao& sessao, const TListaFuncionarios& funcionarios, std::function<void(int funcionario)> propriedades,
                   std::function<void()> enviados = {}, QWidget* parent = nullptr);
    void CarregarLista() override;

    // Sends to every listed employee; the grid shows the new state afterwards.
    void acEnviarExecute();

    static QString SemEmail();  // the address column of an employee without one

    QAction* acEnviar = nullptr;

private:
    TWSessao& m_sessao;
    TListaFuncionarios m_funcionarios;  // the window's own copy
    std::function<void()> m_enviados;
};
