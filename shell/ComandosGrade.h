#pragma once
// The commands of the main window's punch grid: its context menu and the grid's items of the menus
// and tool bars (typing and disregarding punches, day edits, observations, justifying, closing days,
// the hour bank from the grid). They read the grid's selection and the employee list, check their
// rights, ask their questions and refresh; the SQL is TComandosApontamento's and TEdicaoDia's.
#include "Apontamento.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class TfrmPrincipal;
class TPunchGrid;
class TWLogin;
class TWRegistry;
class TWStringGrid;

class TComandosGrade {
public:
    explicit TComandosGrade(TfrmPrincipal& janela);

    // The commands of the grid, each with its right, among the window's commands (the menus and
    // tool bars place them by name); then the context menu (pmAponta) of them.
    void CriarComandos();
    void CriarMenu();

    // The distinct days of the selected grid rows, in selection order.
    QList<QDate> DiasSelecionados() const;
    // The day of the punch grid's first selected row; invalid without a selection.
    QDate DiaPrimeiraLinha() const;
    // The employees a grid command works on: date mode the grid's selected employees, employee
    // mode the selected employees of the list, or the current employee when none is selected there.
    TListaFuncionarios FuncionariosComando() const;

    void sgApontaAfterSelectRow();
    // The context menu: its right (a refusal shows its message and no menu), then the items
    // for the selection; true when the menu was shown.
    bool pmApontaAbrir(const QPoint& globalPos);
    void pmApontaPrepare();
    void AbrirExpediente();
    void DefinirExpedienteAlternativo();
    void ExcluirExpedienteAlternativo();
    void IrPara();
    void MarcarApontado(int tag);
    void MarcarApontadoAteDataAtual();
    void ExcluirJustificativa();
    void EditarJustificativaMarcacao();
    void VisualizacaoColunas();
    void ExcluirObservacao();
    // The day edits: typing and disregarding punches on the current employee's day of the first
    // selected row; a new observation for the command's employees and days, or the selected one.
    void InclusaoMarcacoes();
    void DesconsiderarMarcacoes();
    void NovaObservacao();
    void EditarObservacao();
    // Overtime disregarded (tag 1) on the selected days, or (tag 2) on every day of the grid
    // with overtime; date mode: the grid's selected employees on the day shown.
    void DesconsiderarExtras(int tag);
    // The file of the selected justification, opened when it is a document.
    void AbrirAnexoJustificativa();
    // Automatic punches on the selected days of the command's employees, with the group's
    // description or one asked for (remembered).
    void MarcacoesAutomaticas(bool personalizada);
    // The punch list of the current employee on the first selected row's day.
    void MarcacoesDoDia();
    void ReprocessarApontamento();
    // The search bar of date mode: the next row whose employee name holds the text, or the first one.
    void LocalizarFuncData(bool doInicio);
    // "Justificar": the command's employees and the selected days, in the justification dialog.
    void justificarDias();
    // The hour-bank entry of the current employee for the first selected day, of that status.
    void bancoHorasManual(int status);
    // "Lançar Extras e Descontos" and "Desconsiderar Banco Horas Automático" on the selected days.
    void lancarTudoBanco();
    void desconsiderarBancoAutomatico();

    // The text asked by the grid commands (a modal input box); tests replace it.
    std::function<QString(const QString& caption, const QString& message, const QString& defaultText)> PerguntarTexto;

private:
    // The distinct employees of the selected grid rows, in selection order.
    QList<int> funcionariosSelecionados() const;
    void recarregarAposMarcar();
    // Tells the other windows what a command wrote; the main window, shown again by the command
    // itself, does not reload for it.
    void anunciar(const QStringList& tabelas);
    QAction* acao(const QString& name) const;
    QAction* comando(QMenu* menu, const QString& name, const QString& caption, std::function<void()> run,
                     const char* direito);

    TfrmPrincipal& w;
    TPunchGrid* const sgAponta;
    TWStringGrid* const sgFuncionarios;
    TWLogin& WLogin1;
    TWRegistry& WRegistry1;
    QMenu*& pmAponta;
};
