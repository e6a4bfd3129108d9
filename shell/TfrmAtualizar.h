#pragma once
// "Dados do Sistema": the program's version, the last update check and download, the server and
// database in use with the space the database takes, and whether updates are checked at start.
#include "BaseWindows.h"
#include "ui_TfrmAtualizar.h"

class TWSessao;

class TfrmAtualizar : public TfrmDialogo_Parent {
    Q_OBJECT
public:
    explicit TfrmAtualizar(TWSessao& sessao, QWidget* parent = nullptr);

private:
    Ui::frmAtualizar ui;

public:
    QLabel* const& lbVersao = ui.lbVersao;
    QLabel* const& lbUltimaVerificacao = ui.lbUltimaVerificacao;
    QLabel* const& lbUltimoDownload = ui.lbUltimoDownload;
    QLabel* const& lbServidor = ui.lbServidor;
    QLabel* const& lbDatabase = ui.lbDatabase;
    QLabel* const& lbEspaco = ui.lbEspaco;
    QCheckBox* const& cbVerificar = ui.cbVerificar;
    QPushButton* const& btVerificar = ui.btVerificar;
};
