#pragma once
// The overtime band tables of the active group ("Faixas de Cálculo"): each table with the events of
// its day bands; new, properties and delete.

#include "TWListWindow.h"

#include <functional>

class TWSessao;

// What the band windows call besides the session: the editor's launcher and the refresh of the
// band lists and pickers.
struct TFaixasAcoes {
    std::function<void(int key)> Editar;  // 0 = a new table
    std::function<void()> Alteradas;
};

class TfrmFaixas : public TWListWindow {
    Q_OBJECT
public:
    explicit TfrmFaixas(TWSessao& sessao, TFaixasAcoes acoes = {}, QWidget* parent = nullptr);
    void CarregarLista() override;

    // Columns: 0 description, 1 to 4 the day bands' events (1 shows them joined), 5 to 8 the night
    // bands' events, 9 the key.
    enum Cols { colDescricao, colEvento1, colIndice = 9 };

private:
    TWSessao& m_sessao;
    TFaixasAcoes m_acoes;
};
