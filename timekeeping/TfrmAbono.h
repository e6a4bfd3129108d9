#pragma once
// Justifying days of employees ("Justificativa"): the excused day and night hours or the whole
// discount, the reason and an optional attached document; the days are recalculated at once.
// "Abono" (TfrmAbonoTudo): the whole discount of every day of the open period.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace Ui {
class frmAbono;
class frmAbonoTudo;
}  // namespace Ui

class TWComboBox;
class TWSessao;

// Fills a combo with the active group's justification reasons; free text stays allowed.
void CarregarComboMotivos(TWSessao& sessao, TWComboBox* combo);

class TfrmAbono : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // Once the days are justified, "dbo.justificativas" is announced to the session's notifier.
    explicit TfrmAbono(TWSessao& sessao, QWidget* parent = nullptr);

    void SetFuncionarios(const QList<int>& funcionarios, const QString& legenda);
    void SetDias(const QList<QDate>& dias, const QString& legenda);

    // Ok: refuses a missing time or reason; then every day of every employee, or none.
    void WButtonsDialog1Ok(bool& validate);
    // The file dialog "Anexar Arquivo"; its folder is kept for the next time.
    void btAnexarClick();
    void SetArquivo(const QString& path);
    QString Arquivo() const { return m_arquivo; }

private:
    TUiForm<Ui::frmAbono> m_uiForm;
    Ui::frmAbono& ui = *m_uiForm;
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
    QList<QDate> m_dias;
    QString m_arquivo;
};

class TfrmAbonoTudo : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmAbonoTudo(TWSessao& sessao, QWidget* parent = nullptr);

    // The employees (keys) with their names, shown in the grid.
    void CarregarFuncionarios(const QList<int>& funcionarios, const QStringList& nomes);
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmAbonoTudo> m_uiForm;
    Ui::frmAbonoTudo& ui = *m_uiForm;
    TWSessao& m_sessao;
    QList<int> m_funcionarios;
};
