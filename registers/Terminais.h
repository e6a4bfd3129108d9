#pragma once
// The time clocks of the active group: the path of the clock maker's configuration program (a
// setting of the group's Config row) and the assignment of employees to terminals.

#include "BaseWindows.h"
#include "TfrmCadastroEdicao.h"

#include <QList>
#include <QString>

#include <functional>

class PgConnection;
class TWCheckListBox;
class TWSessao;

// "Configuração" / "Configuração do Terminal", bound to the group's Config row.
TWCadastroDescriptor DescritorConfigTerminal(std::function<void()> alterado);
// The key of the group's Config row; 0 = none yet (Ok writes a new one).
int ChaveConfigGrupo(PgConnection& conn, int grupo);

// Adds every checked terminal to every listed employee; assignments already there stay one row.
void AssociarTerminais(PgConnection& conn, const QList<int>& funcionarios, const QList<int>& terminais);

class TfrmTerminalAssociarFuncionario : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // The employees and their caption (the heading); the active group's terminals to check.
    TfrmTerminalAssociarFuncionario(TWSessao& sessao, const QList<int>& funcionarios, const QString& legenda,
                                    std::function<void()> terminaisAlterados = {}, QWidget* parent = nullptr);

    QList<int> TerminaisMarcados() const;
    void WButtonsDialog1Ok(bool& validate);

private:
    TWCheckListBox* lbTerminais;
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    std::function<void()> m_alterados;
    std::shared_ptr<void> m_form;
};
