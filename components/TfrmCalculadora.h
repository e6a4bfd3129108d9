#pragma once
// "Calculadora": sums, differences, products and quotients of hour texts and numbers, with a memory,
// conversions and a tape that can be filled from the clipboard. Modeless; frees itself when closed.
#include "BaseWindows.h"
#include "CalculadoraHoras.h"
#include "ui_TfrmCalculadora.h"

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

    Ui::frmCalculadora ui;
    TWFormState* m_state = nullptr;

public:
    QLineEdit* const& edNumero = ui.edNumero;
    QLabel* const& lbMemoria = ui.lbMemoria;
    QListWidget* const& lbValores = ui.lbValores;
    QToolButton* const& btIgual = ui.btIgual;
    QToolButton* const& btMais = ui.btMais;
    QToolButton* const& btMenos = ui.btMenos;
    QToolButton* const& btMultiplicacao = ui.btMultiplicacao;
    QToolButton* const& btDivisao = ui.btDivisao;
    QToolButton* const& btSeparador = ui.btSeparador;
    QToolButton* const& SpeedButton20 = ui.SpeedButton20;
    QToolButton* const& btLimparAtual = ui.btLimparAtual;
    QToolButton* const& btLimparTudo = ui.btLimparTudo;
    QToolButton* const& btBackspace = ui.btBackspace;
    QToolButton* const& btM = ui.btM;
    QToolButton* const& btMS = ui.btMS;
    QToolButton* const& btMC = ui.btMC;
    QToolButton* const& btMR = ui.btMR;
    QToolButton* const& btHoraMinutos = ui.btHoraMinutos;
    QToolButton* const& btMinutosHoras = ui.btMinutosHoras;
    QToolButton* const& btDecimalHoras = ui.btDecimalHoras;
    QToolButton* const& btHorasEmDecimal = ui.btHorasEmDecimal;
    QToolButton* const& SpeedButton1 = ui.SpeedButton1;
    QAction* const& acColar = ui.acColar;
    QToolButton* bt[10] = {};
};
