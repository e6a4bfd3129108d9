#pragma once
// The dismissal dialog ("Demissão"): one date for the listed employees; an empty date undoes their
// dismissal. The employees stay in the database and keep their badges.
#include "BaseWindows.h"
#include "TUiForm.h"

#include <QList>
#include <QString>

namespace Ui {
class frmFuncionarioDemissao;
}  // namespace Ui

class TWSessao;

class TfrmFuncionarioDemissao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmFuncionarioDemissao(TWSessao& sessao, QWidget* parent = nullptr);

    // The employees and their caption (the heading).
    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda);
    const QList<int>& Funcionarios() const { return m_funcionarios; }

    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmFuncionarioDemissao> m_uiForm;
    Ui::frmFuncionarioDemissao& ui = *m_uiForm;
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
};
