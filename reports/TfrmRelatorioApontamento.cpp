#include "TfrmRelatorioApontamento.h"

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
        cbCampos->AddItem(QString::fromUtf8(c.Legenda), QString());
    cbCampos->SetCheckedIndexes(QStringLiteral("***"));
    // room for the longest caption ("Horas Extras Noturnas em Folgas/Feriados")
    cbCampos->setMinimumWidth(cbCampos->fontMetrics().horizontalAdvance(QString::fromUtf8(CamposApontamento()[7].Legenda)) + 48);
    edDataInicial->setDate(sessao.DataAp1());
    edDataFinal->setDate(sessao.DataAp2());
    PrepararSelecao(rbTipoDeptoSelecionado, rbTipoFuncSelecionado, QStringLiteral("Apontamento"));
}

TOpcoesApontamento TfrmRelatorioApontamento::Opcoes() const
{
    TOpcoesApontamento o;
    o.Totalizado = rbTipoTotalizado->isChecked();
    for (int i = 0; i < o.Campos.size() && i < cbCampos->count(); ++i)
        o.Campos[i] = cbCampos->isChecked(i);
    o.Departamento = DepartamentoEscolhido();
    o.Titulo = edTitulo->text();
    o.DataInicial = edDataInicial->date();
    o.DataFinal = edDataFinal->date();
    o.Retrato = rbRetrato->isChecked();
    o.Exibicao = exibicao(edFuncNomeReg, edFuncRegNome);
    o.ExibirCargo = cbExibirCargo->isChecked();
    o.QuebraFuncionario = cbQuebraFuncionario->isChecked();
    return o;
}

TTextoRelatorio TfrmRelatorioApontamento::Texto()
{
    // the totals have no schedule or punch column: those items stay unmarked
    if (rbTipoTotalizado->isChecked()) {
        cbCampos->setChecked(0, false);
        cbCampos->setChecked(1, false);
    }
    return TextoRelatorioApontamento(Opcoes());
}
