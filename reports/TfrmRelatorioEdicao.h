#pragma once
// The custom report editor ("Relatório Personalizado"): the report's description and SQL text on the
// page "SQL", its layout on the page "Opções". The options are read from the text's directives when
// that page opens and written back into the text when the page "SQL" returns or Ok is pressed (only
// into a text that holds a SELECT or an EXEC). The row of dbo.Relatorios is bound through
// ftRelatorios and saved in the group the editor was opened for.

#include "BaseWindows.h"
#include "DiretivasRelatorio.h"
#include "TUiForm.h"

#include <functional>

namespace Ui {
class frmRelatorioEdicao;
}  // namespace Ui

class TRealceSql;
class TWFormTable;
class TWSessao;

class TfrmRelatorioEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmRelatorioEdicao(TWSessao& sessao, std::function<void()> aposGravar = {}, QWidget* parent = nullptr);

    // Reads the report (0 = a new one).
    void SetIndice(int key);
    int Indice() const;
    int Grupo() const { return m_grupo; }

    // The options page from the directives of the text, and back.
    void LerOpcoes();
    void AtualizarDiretivas();
    TDiretivasRelatorio Opcoes() const;
    // The group controls show only while "Agrupar a coluna" is chosen.
    void AtualizarAgrupamento();

    // Beside the text, the tables and columns the reports' login may read (ColunasLegiveisRelatorios),
    // those whose name holds the filter's text.
    void CarregarTabelas();
    void FiltrarTabelas();

    // Ok: options written when their page is active, the text checked and the row saved; a refusal
    // says why and keeps the editor open with nothing saved.
    void WButtonsDialog1Ok(bool& validate);
    // The first reason the row cannot be saved, as its message; empty when it can.
    QString ConferirRelatorio(QWidget** control = nullptr) const;

private:
    TWFormTable* ftRelatorios;
    TRealceSql* realce;
    TUiForm<Ui::frmRelatorioEdicao> m_uiForm;
    Ui::frmRelatorioEdicao& ui = *m_uiForm;
    TWSessao& m_sessao;
    std::function<void()> m_aposGravar;
    int m_grupo;
};
