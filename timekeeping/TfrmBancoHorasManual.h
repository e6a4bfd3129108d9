#pragma once
// Hour-bank entries by hand ("Banco de Horas"): a day's overtime or discount moved into the bank,
// or a loose credit or debit on a chosen day. "Banco de Horas: Lançamento em Folha"
// (TfrmBancoHorasFolha): part or all of the balance posted to payroll.

#include "BaseWindows.h"
#include "TUiForm.h"

#include <QDate>
#include <QString>

#include <functional>

namespace Ui {
class frmBancoHorasManual;
class frmBancoHorasFolha;
}  // namespace Ui

class TWSessao;

class TfrmBancoHorasManual : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // A saved entry is announced as "dbo.bcohoras" to the session's notifier.
    explicit TfrmBancoHorasManual(TWSessao& sessao, QWidget* parent = nullptr);

    // The employee, the day (invalid = chosen in the date box) and the status (0, 71 to 74, 81).
    void CarregarLancamento(int funcionario, const QDate& dia, int status);
    void WButtonsDialog1Ok(bool& validate);

private:
    TUiForm<Ui::frmBancoHorasManual> m_uiForm;
    Ui::frmBancoHorasManual& ui = *m_uiForm;
    TWSessao& m_sessao;
    int m_funcionario = 0;
    int m_status = 0;
    QDate m_dia;
};

class TfrmBancoHorasFolha : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmBancoHorasFolha(TWSessao& sessao, QWidget* parent = nullptr);

    // The balance of the employee's bank up to and including the day, the amount and the
    // remainder, the event and description last used for this kind of balance.
    void Preparar(int funcionario, const QDate& dia);
    // "Data do Lançamento" changed: the balance, the kind and the remainder become that date's.
    void edDataChange();
    // The remainder after the amount; Ok only with an amount.
    void edPagarChange();
    void WButtonsDialog1Ok(bool& validate);

    bool SaldoCredor() const { return m_credor; }
    QString Saldo() const { return m_saldo; }

private:
    TUiForm<Ui::frmBancoHorasFolha> m_uiForm;
    Ui::frmBancoHorasFolha& ui = *m_uiForm;
    TWSessao& m_sessao;
    int m_funcionario = 0;
    bool m_credor = true;
    QString m_saldo;          // without sign
    QDate m_diaSaldo;         // the date of the balance shown
    QString m_tipoCarregado;  // the kind whose event and description were loaded
    QString m_pagarDigitado;  // the amount the user typed; empty = the whole balance
};
