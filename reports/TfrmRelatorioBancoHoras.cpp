#include "TfrmRelatorioBancoHoras.h"

#include "TWComboBox.h"
#include "TWSessao.h"

TfrmRelatorioBancoHoras::TfrmRelatorioBancoHoras(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioBancoHoras"));
    edData1->setDate(sessao.DataAp1());
    edData2->setDate(sessao.DataAp2());
    // an empty first item (every kind); the lists are set whole, so the empty value keeps its place
    QStringList itens{QString()}, valores{QString()};
    for (const TTipoLancamentoBanco& t : TiposLancamentoBanco()) {
        itens << QString::fromUtf8(t.Legenda);
        valores << QString::number(t.Valor);
    }
    edTipoBco->setItems(itens);
    edTipoBco->setItemsValues(valores);
    edTipoBco->setItemIndex(0);
    connect(ui.rbTipoDetalhado, &QAbstractButton::toggled, this, [this] { AtualizarTipo(); });
    connect(ui.rbTipoTotalizado, &QAbstractButton::toggled, this, [this] { AtualizarTipo(); });
    AtualizarTipo();
    PrepararSelecao(rbTipoDeptoSelecionado, rbTipoFuncSelecionado, QStringLiteral("Banco de Horas"));
}

void TfrmRelatorioBancoHoras::AtualizarTipo() { edTipoBco->setEnabled(rbTipoDetalhado->isChecked()); }

TOpcoesBancoHoras TfrmRelatorioBancoHoras::Opcoes() const
{
    TOpcoesBancoHoras o;
    o.DataInicial = edData1->date();
    o.DataFinal = edData2->date();
    o.Titulo = edTitulo->text();
    o.Totalizado = rbTipoTotalizado->isChecked();
    o.Exibicao = edFuncNomeReg->isChecked() ? efNomeRegistro : edFuncRegNome->isChecked() ? efRegistroNome : efNome;
    o.ExibirMarcacoes = cbExibirMarcacoes->isChecked();
    o.Status = ValorEscolhido(edTipoBco).toInt();
    return o;
}
