#pragma once
// The custom reports of the active group: the list, a run of the selected report into the result grid
// under the list, its printing and export, deleting reports, and the commands that open the editor and
// the report exchange (set by the launcher; a command whose hook is not set does nothing).

#include "BaseWindows.h"
#include "RelatorioPersonalizado.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmRelatorios;
}  // namespace Ui

class QAction;
class TWSessao;

struct TRelatoriosAcoes {
    std::function<void(int chave)> Editar;        // the editor: 0 = a new report
    std::function<void()> LocalizarNovos;         // "Localizar Novos Relatórios"
    std::function<void()> Publicar;               // "Publicar Relatórios"
    std::function<void()> AposExcluir;            // the refresh routine after a delete
    TPlaceholderRelatorio Placeholder;            // the placeholders of the user's SQL
    QWidget* Dono = nullptr;                      // owner of the printing (the main window)
    bool Desenvolvedor = false;                   // a developer machine (with the database test below)
    TMostrarRelatorio Mostrar;                    // printing without the preview window (tests)
};

class TfrmRelatorios : public TfrmTemplateJanelas {
    Q_OBJECT
public:
    explicit TfrmRelatorios(TWSessao& sessao, TRelatoriosAcoes acoes = {}, QWidget* parent = nullptr);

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

private:
    TUiForm<Ui::frmRelatorios> m_uiForm;
    Ui::frmRelatorios& ui = *m_uiForm;
    TWSessao& m_sessao;
    TRelatoriosAcoes m_acoes;
    QString m_titulo;
    bool m_splitterPosto = false;
};

// Opens the window after checking the rights "005.007" and "003.010" of the session's login (a
// refusal ends the command) and loads the list; the window frees itself when closed.
TfrmRelatorios* AbrirRelatorios(TWSessao& sessao, TRelatoriosAcoes acoes = {}, QWidget* parent = nullptr);
