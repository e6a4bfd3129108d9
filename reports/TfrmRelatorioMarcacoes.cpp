#include "TfrmRelatorioMarcacoes.h"

#include "TWComboBox.h"
#include "TWSessao.h"

TfrmRelatorioMarcacoes::TfrmRelatorioMarcacoes(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioMarcacoes"));
    edData1->setDate(sessao.DataAp1());
    edData2->setDate(sessao.DataAp2());
    // the lists are set whole, so the empty item's empty value keeps its place
    QStringList itens, valores;
    for (const TStatusMarcacao& s : StatusMarcacoesRelatorio()) {
        itens << QString::fromUtf8(s.Legenda);
        valores << (s.Valor > 0 ? QString::number(s.Valor) : QString());
    }
    cbStatus->setItems(itens);
    cbStatus->setItemsValues(valores);
    cbStatus->setItemIndex(int(itens.size()) - 1);
    PrepararSelecao(rbTipoDeptoSelecionado, rbTipoFuncSelecionado, QStringLiteral("Marcações"));
}

TOpcoesMarcacoes TfrmRelatorioMarcacoes::Opcoes() const
{
    TOpcoesMarcacoes o;
    o.DataInicial = edData1->date();
    o.DataFinal = edData2->date();
    o.Titulo = edTitulo->text();
    o.CrachasInvalidos = cbCrachasInvalidos->isChecked();
    o.Grupo = m_sessao.GrupoAtivo();
    o.PorFuncionario = !rbClassifData->isChecked();
    o.Status = ValorEscolhido(cbStatus).toInt();
    return o;
}
