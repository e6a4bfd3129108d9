#pragma once
// A parameter table of the active group ("Parâmetros"): the calculation rules its employees share,
// on seven tabs (overtime and lateness, hour bank, worked time and absences, DSR and holidays,
// night hours, default descriptions, the company printed on the timesheet).

#include "BaseWindows.h"
#include "ui_TfrmParametroEdicao.h"

class TWFormTable;
class TWSessao;

class TfrmParametroEdicao : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    // Ok announces "dbo.parametros"; the band pickers follow "dbo.faixas".
    explicit TfrmParametroEdicao(TWSessao& sessao, QWidget* parent = nullptr);

    // Reads the table (0 = a new one with the defaults).
    void SetIndice(int key);
    // A new table filled from another: its values, no key, described "Cópia de " + its description.
    void SetIndiceCopia(int key);
    int Indice() const;

    // Refills both band pickers with the group's band tables, keeping their choices.
    void CarregarFaixas();
    void CarregarEventos();

    void WButtonsDialog1Ok(bool& validate);
    // The first rule the values break, as its message; empty when they can be saved.
    QString ConferirValores(QWidget** control = nullptr) const;
    // The hour-bank page follows the chosen mode; the night-end default button shows only when needed.
    void AtualizarBanco();
    void AtualizarNoturno();
    void AtualizarTrabalhado();
    void AtualizarDdsr();
    void AtualizarEmpresa();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void padroes();

    Ui::frmParametroEdicao ui;
    TWSessao& m_sessao;

public:
    TWFormTable* ftParametros;
    static constexpr int NumEventos = 7;
    TWComboBox* cbEventos[NumEventos];  // the event pickers, filled from one list
    // The form's controls the tests and the launcher drive.
    QTabWidget* const& pcParametros = ui.pcParametros;
    TWEdit* const& edDescricao = ui.edDescricao;
    TWComboBox* const& cbFaixaExtras = ui.cbFaixaExtras;
    TWComboBox* const& cbFaixaExtrasF = ui.cbFaixaExtrasF;
    QPushButton* const& btAbrirFaixa = ui.btAbrirFaixa;
    QPushButton* const& btAbrirFaixaF = ui.btAbrirFaixaF;
    QPushButton* const& btAbrirFaixas = ui.btAbrirFaixas;
    TWRadioButton* const& rbFaixaMensal = ui.rbFaixaMensal;
    TWRadioButton* const& rbFaixaDiaria = ui.rbFaixaDiaria;
    TWRadioButton* const& rbCompensarDiario = ui.rbCompensarDiario;
    TWRadioButton* const& rbCompensarNao = ui.rbCompensarNao;
    TWComboBox* const& cbEventoAtr = ui.cbEventoAtr;
    TWRadioButton* const& rbBcoNormal = ui.rbBcoNormal;
    TWRadioButton* const& rbBcoMaxLancar = ui.rbBcoMaxLancar;
    TWRadioButton* const& rbBcoMaxPagar = ui.rbBcoMaxPagar;
    TWRadioButton* const& rbBcoPorcentagem = ui.rbBcoPorcentagem;
    QStackedWidget* const& pcBanco = ui.pcBanco;
    TWHour* const& edBcoLimiteExt = ui.edBcoLimiteExt;
    TWHour* const& edBcoLimiteExtn = ui.edBcoLimiteExtn;
    TWHour* const& edBcoLimiteAtr = ui.edBcoLimiteAtr;
    TWHour* const& edBcoMaxExt = ui.edBcoMaxExt;
    TWHour* const& edBcoMaxExtn = ui.edBcoMaxExtn;
    TWHour* const& edBcoMaxAtr = ui.edBcoMaxAtr;
    TWSpinEdit* const& edBcoPorcentoExt = ui.edBcoPorcentoExt;
    TWSpinEdit* const& edBcoPorcentoExtn = ui.edBcoPorcentoExtn;
    TWSpinEdit* const& edBcoPorcentoAtr = ui.edBcoPorcentoAtr;
    TWCheckBox* const& ckBcoNaoLancarFaltas = ui.ckBcoNaoLancarFaltas;
    TWCheckBox* const& ckBcoNaoLancarExtraF = ui.ckBcoNaoLancarExtraF;
    TWSpinEdit* const& edPctExt = ui.edPctExt;
    TWHour* const& edPctExtFaixa = ui.edPctExtFaixa;
    TWSpinEdit* const& edPctExt2 = ui.edPctExt2;
    TWSpinEdit* const& edPctExtn = ui.edPctExtn;
    TWHour* const& edPctExtnFaixa = ui.edPctExtnFaixa;
    TWSpinEdit* const& edPctExtn2 = ui.edPctExtn2;
    TWComboBox* const& cbEventoFaltas = ui.cbEventoFaltas;
    TWRadioButton* const& rbFaltasHoras = ui.rbFaltasHoras;
    TWRadioButton* const& rbFaltasDias = ui.rbFaltasDias;
    TWComboBox* const& cbEventoTrab = ui.cbEventoTrab;
    TWRadioButton* const& rbTrabMensalista = ui.rbTrabMensalista;
    TWRadioButton* const& rbTrabHoristaTrab = ui.rbTrabHoristaTrab;
    TWRadioButton* const& rbTrabHoristaFixas = ui.rbTrabHoristaFixas;
    TWHour* const& edHorasFixasLancar = ui.edHorasFixasLancar;
    QLabel* const& lbValorTexto = ui.lbValorTexto;
    TWComboBox* const& cbEventoDsr = ui.cbEventoDsr;
    TWComboBox* const& cbEventoDdsr = ui.cbEventoDdsr;
    TWRadioButton* const& rbDdsrSegSex = ui.rbDdsrSegSex;
    TWRadioButton* const& rbDdsrDsr = ui.rbDdsrDsr;
    TWRadioButton* const& rbDdsrDias = ui.rbDdsrDias;
    TWRadioButton* const& rbDdsrHoras = ui.rbDdsrHoras;
    TWSpinEdit* const& edMinDdsrDias = ui.edMinDdsrDias;
    TWHour* const& edMinDdsr = ui.edMinDdsr;
    TWComboBox* const& cbEventoFerias = ui.cbEventoFerias;
    TWCheckBox* const& ckPagarDsrFeriados = ui.ckPagarDsrFeriados;
    TWHour* const& edValorDsrFeriado = ui.edValorDsrFeriado;
    TWCheckBox* const& ckFeriadoExtFer = ui.ckFeriadoExtFer;
    TWCheckBox* const& ckFeriadoExt = ui.ckFeriadoExt;
    TWCheckBox* const& ckGerarVarDemitidos = ui.ckGerarVarDemitidos;
    TWComboBox* const& cbEventoNot = ui.cbEventoNot;
    TWHour* const& edMinNot = ui.edMinNot;
    TWHour* const& edNoturnoTermino = ui.edNoturnoTermino;
    QPushButton* const& btNoturnoPadrao = ui.btNoturnoPadrao;
    TWCheckBox* const& ckPagarNoturnoIntervalo = ui.ckPagarNoturnoIntervalo;
    TWEdit* const& edBcoDescExtd = ui.edBcoDescExtd;
    TWCheckBox* const& ckUsarEmpGrupo = ui.ckUsarEmpGrupo;
    QWidget* const& pnEmpresa = ui.pnEmpresa;
    TWEdit* const& edEmpRazaoSocial = ui.edEmpRazaoSocial;
};
