#pragma once
// The custom reports of the active group: the list, a run of the selected report into the result grid
// under the list, its printing and export, deleting reports (announced to the session's notifier, on
// which the list also reloads), and the commands that open the editor ("AbrirRelatorioEdicao") and the
// report exchange ("AbrirRelatoriosDownload", "AbrirRelatoriosPublicar") through the session.

#include "BaseWindows.h"
#include "RelatorioPersonalizado.h"
#include "TUiForm.h"

namespace Ui {
class frmRelatorios;
}  // namespace Ui

class QAction;
class TWSessao;

class TfrmRelatorios : public TfrmTemplateJanelas {
    Q_OBJECT
public:
    // placeholder: the placeholders of the user's SQL.
    explicit TfrmRelatorios(TWSessao& sessao, TPlaceholderRelatorio placeholder = {}, QWidget* parent = nullptr);

    // Publishing is offered only on a developer machine connected to the maker's own databases.
    static bool PublicarVisivel(bool desenvolvedor, const QString& banco);

    // Reloads the list of the active group; the selected reports stay selected.
    void AtualizarLista();
    // Enabling by the number of selected reports.
    void AtualizarBotoes();

    void btNovoClick();
    void btPropriedadesClick();
    void btExcluirClick();
    void btExecutarClick();
    void btImprimirClick();
    void btExcelClick();
    void btTextoClick();
    void btPublicarClick();
    void dxBarButton1Click();

    QString DescricaoSelecionada() const;
    int ChaveSelecionada() const;
    QString TituloResultado() const { return m_titulo; }

    // Printing without the preview window (tests).
    TMostrarRelatorio Mostrar;

private:
    TUiForm<Ui::frmRelatorios> m_uiForm;
    Ui::frmRelatorios& ui = *m_uiForm;
    TWSessao& m_sessao;
    TPlaceholderRelatorio m_placeholder;
    bool m_desenvolvedor = false;
    QString m_titulo;
    bool m_splitterPosto = false;
};

// Opens the window after checking the rights `Direito::RelatoriosPersonalizados` and
// `Direito::ApontamentoRelatoriosPersonalizados` of the session's login (a refusal ends the command)
// and loads the list; the window frees itself when closed.
TfrmRelatorios* AbrirRelatorios(TWSessao& sessao, TPlaceholderRelatorio placeholder = {}, QWidget* parent = nullptr);
