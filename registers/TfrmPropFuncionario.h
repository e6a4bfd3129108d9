#pragma once
// The employee window ("Propriedades" / "Novo funcionário"): one employee's row, a new employee, or
// the shared settings of several employees at once, with the schedule, rotation, badge and terminal
// assignments of the same employees. With several employees the values that differ show as
// undetermined and only what the user changes is written, to every employee in one transaction.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <QList>
#include <QVariantMap>
#include <QString>

#include <array>
#include <functional>

namespace Ui {
class frmPropFuncionario;
}  // namespace Ui

class TWFormTable;
class TWSessao;

// What the window opens or tells outside itself; a command whose hook is unset is disabled.
class TfrmPropFuncionario : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // More employees than this open behind a progress dialog.
    static constexpr int LimiteSemProgresso = 5;

    explicit TfrmPropFuncionario(TWSessao& sessao, QWidget* parent = nullptr);

    // Loads the employees (none: a new employee in the department given).
    void Abrir(const QList<int>& funcionarios, int departamento = 0);
    const QList<int>& Funcionarios() const { return m_funcionarios; }

    // Schedule links from employee `indice` of the list, or from every listed one (-1).
    void CarregarHorarios(int indice = -1);
    void CarregarEscalas();
    void CarregarCrachas(int selecionar = 0);
    void CarregarTerminais(bool sempre = false);
    void CarregarParametros();
    void CarregarCargos();

    // Ok: saves, runs FuncionariosSalvos and lets the window close; any refusal keeps it open.
    void WButtonsDialog1Ok(bool& validate);
    void btHorarioClick(int tipo);
    void btAssociarCrachaClick();
    // "Definir Escala" (link and the rotation grid's menu).
    void definirEscala();
    void definirTerminal();

    // True when the last Abrir showed the progress dialog.
    bool ProgressoExibido() const { return m_progresso; }

private:
    TUiForm<Ui::frmPropFuncionario> m_uiForm;
    Ui::frmPropFuncionario& ui = *m_uiForm;
    TWFormTable* ftFuncionarios = nullptr;
    // The form's schedule rows gathered by kind; tests reach them by name.
    std::array<QPushButton*, 8> btHorario{};
    std::array<QLabel*, 8> lbHorario{};

    // Saves a new employee from a schedule, rotation, terminal or badge link after the question, as Ok
    // saves; false on No.
    bool salvarNovo(const QString& pergunta, const QString& titulo);
    // The one save of Ok and of the links: the parameter-table question, the row, the announcement.
    void salvarComoOk();
    // Writes the row; refused for an employee outside a bound user's subtree, stored or chosen.
    void salvar();
    void verificarDepartamentos();
    // No parameter table chosen: proposes the group's only table, else asks before saving.
    void avisarSemParametro();
    // The check digit's message for a PIS the save is about to write (a new employee's or a changed one).
    QString pisInvalidoASalvar() const;
    void paginaAlterada(int pagina);
    void ligarComandos();
    // Opens the launcher with the window's employees as "funcionarios" (with their names) and args.
    void abrirComFuncionarios(const char* launcher, QVariantMap args = {});
    void anunciarSalvos();

    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    int m_departamento = 0;
    bool m_progresso = false;
    bool m_diasMovidos = false;  // the last save changed a dismissal date and its days
};
