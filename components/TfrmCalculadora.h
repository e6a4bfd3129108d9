#pragma once
// "Calculadora": sums, differences, products and quotients of hour texts and numbers, with a memory,
// conversions and a tape that can be filled from the clipboard. Modeless; frees itself when closed.
#include "BaseWindows.h"
#include "CalculadoraHoras.h"
#include "TUiForm.h"

namespace Ui {
class frmCalculadora;
}  // namespace Ui

class QToolButton;
class TWFormState;

class TfrmCalculadora : public TWForm {
    Q_OBJECT
public:
    explicit TfrmCalculadora(QWidget* parent = nullptr);

    TCalculadoraHoras Calculo;
    // Types a button's character into the edit through the edit's key filter.
    void Teclar(QChar c);
    void Colar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void operador(QChar op);
    void igual();
    void mostrar(bool select);
    void converter(void (TCalculadoraHoras::*conversion)());
    void sincronizarEdicao();

    TUiForm<Ui::frmCalculadora> m_uiForm;
    Ui::frmCalculadora& ui = *m_uiForm;
    TWFormState* m_state = nullptr;
    QToolButton* bt[10] = {};
};
