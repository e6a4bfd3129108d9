#pragma once
// "Download de Relatórios": looks for reports on the site that no group has yet, lets the user mark
// some, fetches and checks them, shows their SQL for review and stores the marked ones in the active group.

#include "BaseWindows.h"
#include "TrocaRelatorios.h"
#include "TUiForm.h"

#include <QTimer>

#include <functional>

namespace Ui {
class frmRelatoriosDownload;
}  // namespace Ui

class TWSessao;

class TfrmRelatoriosDownload : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmRelatoriosDownload(TWSessao& sessao, const TTrocaConfig& cfg, QWidget* parent = nullptr);

    // Fetches the site's list and fills the check list with the reports not present (the timer's work).
    void Verificar();
    void WButtonsDialog1Ok(bool& validate);
    // True while the fetched reports are shown for review.
    bool Revisando() const { return m_revisando; }
    // Reports stored by Ok.
    int Gravados() const { return m_gravados; }
    const TListaRelatoriosWeb& Lista() const { return m_lista; }

    // Replaceable answer for the tests: messages.
    std::function<void(const QString&)> Mensagem;

private:
    QTimer* Timer1;  // the site's list read once the window shows
    void Baixar();
    void Gravar();
    void MostrarSql();

    TUiForm<Ui::frmRelatoriosDownload> m_uiForm;
    Ui::frmRelatoriosDownload& ui = *m_uiForm;
    TWSessao& m_sessao;
    TTrocaConfig m_cfg;
    TListaRelatoriosWeb m_lista;
    QList<TRelatorioBaixado> m_baixados;
    bool m_revisando = false;
    int m_gravados = 0;
};
