#pragma once
// The parameter tables of the active group ("Parâmetros"): new, new copied from the selected one,
// properties and delete.

#include "TWListWindow.h"

#include <functional>

class TWSessao;

// What the parameter windows call besides the session: the edit window's launcher (a key, or a key
// to copy from), the band windows' launchers and the refresh of the parameter lists.
struct TParametrosAcoes {
    std::function<void(int key)> Editar;  // 0 = a new table
    std::function<void(int key)> Copiar;
    std::function<void(int key)> AbrirFaixa;  // the band editor on a key (0 = a new table)
    std::function<void()> AbrirFaixas;
    std::function<void()> Alterados;
};

class TfrmParametros : public TWListWindow {
    Q_OBJECT
public:
    explicit TfrmParametros(TWSessao& sessao, TParametrosAcoes acoes = {}, QWidget* parent = nullptr);
    void CarregarLista() override;

    enum Cols { colDescricao, colIndice };

    // "Nova Tabela Copiada De ...": shown with exactly one table selected.
    QAction* acNovaCopia;
    void acNovaCopiaExecute();
    void AtualizarCopia();

private:
    TWSessao& m_sessao;
    TParametrosAcoes m_acoes;
};
