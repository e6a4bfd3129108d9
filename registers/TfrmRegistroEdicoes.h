#pragma once
// The edit dialogs of an employee's register history: job and salary changes, work accidents,
// vacations (also for several employees at once) and leaves. Each binds one row of its table; the
// employee goes in as the binding's extra value before every save.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <QList>
#include <QString>

#include <functional>

namespace Ui {
class frmAlteracaoEdicao;
class frmAcidenteEdicao;
class frmFeriasEdicao;
class frmAfastamentoEdicao;
}  // namespace Ui

class TWFormTable;
class TWSessao;

class TfrmRegistroEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // key 0: a new row of the employee; else that row (the heading then shows the employee).
    void Abrir(int chave, int funcionario);
    void WButtonsDialog1Ok(bool& validate);

    // After a save, once the table is announced.
    std::function<void()> AoSalvar;

protected:
    TWFormTable* ftHistorico = nullptr;
    TfrmRegistroEdicao(TWSessao& sessao, const QString& nome, const QString& titulo, const QString& tabela,
                       const QString& chave, const QString& colunaFuncionario, QWidget* parent);
    // Called once the form is set up.
    void ligar();
    virtual void salvar();

    TWSessao& m_sessao;
    QString m_titulo, m_colunaFuncionario, m_tabela;
    int m_funcionario = 0;
};

class TfrmAlteracaoEdicao : public TfrmRegistroEdicao {
    Q_OBJECT
public:
    explicit TfrmAlteracaoEdicao(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmAlteracaoEdicao> m_uiForm;
    Ui::frmAlteracaoEdicao& ui = *m_uiForm;
};

class TfrmAcidenteEdicao : public TfrmRegistroEdicao {
    Q_OBJECT
public:
    explicit TfrmAcidenteEdicao(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmAcidenteEdicao> m_uiForm;
    Ui::frmAcidenteEdicao& ui = *m_uiForm;
};

class TfrmFeriasEdicao : public TfrmRegistroEdicao {
    Q_OBJECT
public:
    explicit TfrmFeriasEdicao(TWSessao& sessao, QWidget* parent = nullptr);
    // Vacations for several employees at once: every one gets a new row, in one transaction.
    void AbrirLista(const QList<int>& funcionarios, const QString& legenda);

private:
    void salvar() override;
    TUiForm<Ui::frmFeriasEdicao> m_uiForm;
    Ui::frmFeriasEdicao& ui = *m_uiForm;
    QList<int> m_lista;
};

class TfrmAfastamentoEdicao : public TfrmRegistroEdicao {
    Q_OBJECT
public:
    explicit TfrmAfastamentoEdicao(TWSessao& sessao, QWidget* parent = nullptr);

private:
    TUiForm<Ui::frmAfastamentoEdicao> m_uiForm;
    Ui::frmAfastamentoEdicao& ui = *m_uiForm;
};
