#pragma once
// "Publicar": every local report, the list and a newly signed manifest uploaded over FTPS into the
// site's report folder. The login is remembered; the password is used for this run only.

#include "BaseWindows.h"
#include "TrocaRelatorios.h"
#include "ui_TfrmRelatoriosPublicar.h"

#include <functional>

class TWSessao;

class TfrmRelatoriosPublicar : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmRelatoriosPublicar(TWSessao& sessao, const TTrocaConfig& cfg, QWidget* parent = nullptr);

    void WButtonsDialog1Ok(bool& validate);
    // Publishes; true when everything was sent.
    bool Publicar();

    // Replaceable answers for the tests: messages, and the file chosen for the key.
    std::function<void(const QString&)> Mensagem;
    std::function<QString()> EscolherChave;

    TWFormState* WFormState1;

private:
    Ui::frmRelatoriosPublicar ui;
    TWSessao& m_sessao;
    TTrocaConfig m_cfg;

public:
    QLineEdit* const& edL = ui.edL;
    QLineEdit* const& edS = ui.edS;
    QLineEdit* const& edChave = ui.edChave;
    QToolButton* const& btChave = ui.btChave;
    QLabel* const& lbMensagem = ui.lbMensagem;
    QProgressBar* const& ProgressBar1 = ui.ProgressBar1;
    QPushButton* Button1;
};
