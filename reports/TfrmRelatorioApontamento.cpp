#include "TfrmRelatorioApontamento.h"
#include "ui_TfrmRelatorioApontamento.h"

#include "TWSessao.h"

namespace {
int exibicao(const TWRadioButton* nomeReg, const TWRadioButton* regNome)
{
    return nomeReg->isChecked() ? efNomeRegistro : regNome->isChecked() ? efRegistroNome : efNome;
}
}  // namespace

TfrmRelatorioApontamento::TfrmRelatorioApontamento(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioApontamento"));
    for (const TCampoApontamento& c : CamposApontamento())
        ui.cbCampos->AddItem(QString::fromUtf8(c.Legenda), QString());
    ui.cbCampos->SetCheckedIndexes(QStringLiteral("***"));
    // room for the longest caption ("Horas Extras Noturnas em Folgas/Feriados")
    ui.cbCampos->setMinimumWidth(
        ui.cbCampos->fontMetrics().horizontalAdvance(QString::fromUtf8(CamposApontamento()[7].Legenda)) + 48);
    ui.edDataInicial->setDate(sessao.DataAp1());
    ui.edDataFinal->setDate(sessao.DataAp2());
    PrepararSelecao(ui.rbTipoDeptoSelecionado, ui.rbTipoFuncSelecionado, QStringLiteral("Apontamento"));
}

TOpcoesApontamento TfrmRelatorioApontamento::Opcoes() const
{
    TOpcoesApontamento o;
    o.Totalizado = ui.rbTipoTotalizado->isChecked();
    for (int i = 0; i < o.Campos.size() && i < ui.cbCampos->count(); ++i)
        o.Campos[i] = ui.cbCampos->isChecked(i);
    o.Departamento = DepartamentoEscolhido();
    o.Titulo = ui.edTitulo->text();
    o.DataInicial = ui.edDataInicial->date();
    o.DataFinal = ui.edDataFinal->date();
    o.Retrato = ui.rbRetrato->isChecked();
    o.Exibicao = exibicao(ui.edFuncNomeReg, ui.edFuncRegNome);
    o.ExibirCargo = ui.cbExibirCargo->isChecked();
    o.QuebraFuncionario = ui.cbQuebraFuncionario->isChecked();
    return o;
}

TTextoRelatorio TfrmRelatorioApontamento::Texto()
{
    // the totals have no schedule or punch column: those items stay unmarked
    if (ui.rbTipoTotalizado->isChecked()) {
        ui.cbCampos->setChecked(0, false);
        ui.cbCampos->setChecked(1, false);
    }
    return TextoRelatorioApontamento(Opcoes());
}
