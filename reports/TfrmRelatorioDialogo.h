#pragma once
// The frame the standard report dialogs share: the title, the choice between the department shown
// in the main window and the employees selected there, and the Ok that shows the report's preview and
// then closes the dialog. Choices are kept in the settings section "Relatorios" by the window state
// keeper, so the next variant starts from them.

#include "BaseWindows.h"
#include "TextosRelatorios.h"
#include "WReport.h"

#include <QList>

#include <functional>

class TWComboBox;
class TWFormState;
class TWRadioButton;
class TWSessao;

// Where the employees of a report come from.
struct TSelecaoRelatorio {
    // The employees selected in the main window's list, in selection order.
    std::function<QList<int>()> Selecionados;
    // Fills dbtfuncionarios (made by the dialog) with the department's employees the user may see;
    // somenteAtivos leaves out the dismissed ones.
    std::function<void(bool somenteAtivos)> PreencherDepartamento;
};

// The value of the combo's chosen item (its typed value when no item is chosen).
QString ValorEscolhido(const TWComboBox* combo);

class TfrmRelatorioDialogo : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    TfrmRelatorioDialogo(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent = nullptr);

    // The text of the report as the controls stand (Totalizado may unmark columns first).
    virtual TTextoRelatorio Texto() = 0;
    // Composes, runs and shows the report; true when it had pages to show. A server error raises
    // (the dialog stays open).
    bool Imprimir();
    // Shows a report (the preview, when it has pages); tests take it.
    std::function<void(WReport)> Mostrar;
    // What the last Imprimir ran.
    const TTextoRelatorio& UltimoTexto() const { return m_ultimo; }

protected:
    // Called by each dialog after its form is set up.
    void PrepararSelecao(TWRadioButton* depto, TWRadioButton* funcionarios, const QString& heading);
    bool FuncionariosSelecionados() const;
    // The department key the text names: the current one with "Depto Selecionado", else 0.
    int DepartamentoEscolhido() const;
    // Whether the report reads dbtfuncionarios, and whether it leaves out the dismissed.
    virtual bool UsaTabelaFuncionarios() const { return true; }
    virtual bool SomenteAtivos() const { return false; }
    void showEvent(QShowEvent* e) override;

    TWSessao& m_sessao;
    TSelecaoRelatorio m_selecao;

private:
    void atualizarLegendas();
    TWFormState* WFormState1;
    TWRadioButton* m_depto = nullptr;
    TWRadioButton* m_funcionarios = nullptr;
    TTextoRelatorio m_ultimo;
};
