#pragma once
// The PIS list of the active group's employees ("Relação de Pis"), with a search panel that filters
// by a part of the name or of the PIS; employees marked for deletion carry " [Excluído]".
#include "TWListWindow.h"

#include <functional>

class QLineEdit;
class QPushButton;
class TWSessao;

class TfrmPis : public TWListWindow {
    Q_OBJECT
public:
    // propriedades opens the employee window for a key.
    TfrmPis(TWSessao& sessao, std::function<void(int funcionario)> propriedades, QWidget* parent = nullptr);
    void CarregarLista() override;

    // The toolbar's "Pesquisar": shows or hides the search panel.
    void acPesquisarExecute();

    QAction* acPesquisar = nullptr;
    QWidget* pnPesquisa = nullptr;
    QLineEdit* edPesquisa = nullptr;
    QPushButton* btPesquisar = nullptr;
    QPushButton* btFechar = nullptr;

private:
    TWSessao& m_sessao;
    QString m_filtro;  // the filter of the last search, kept when the panel is closed
};
