/*
 * Fills the dialog with the session's period and the list of punch statuses, and turns its fields
 * into the report's options. The constructor must build the status list before Opcoes reads the
 * choice from it.
 */
#include "TfrmRelatorioMarcacoes.h"
#include "ui_TfrmRelatorioMarcacoes.h"

#include "TWComboBox.h"
#include "TWSessao.h"

TfrmRelatorioMarcacoes::TfrmRelatorioMarcacoes(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioMarcacoes"));
    ui.edData1->setDate(sessao.DataAp1());
    ui.edData2->setDate(sessao.DataAp2());
    // the lists are set whole, so the empty item's empty value keeps its place
    QStringList itens, valores;
    for (const TStatusMarcacao& s : StatusMarcacoesRelatorio()) {
        itens << QString::fromUtf8(s.Legenda);
        // A status with Valor 0 or less gets an empty value, so when it is chosen toInt() in
        // Opcoes gives 0.
        valores << (s.Valor > 0 ? QString::number(s.Valor) : QString());
    }
    ui.cbStatus->setItems(itens);
    ui.cbStatus->setItemsValues(valores);
    // The last status of the list is the one chosen when the dialog opens.
    ui.cbStatus->setItemIndex(int(itens.size()) - 1);
    PrepararSelecao(ui.rbTipoDeptoSelecionado, ui.rbTipoFuncSelecionado, QStringLiteral("Marcações"));
}

TOpcoesMarcacoes TfrmRelatorioMarcacoes::Opcoes() const
{
    TOpcoesMarcacoes o;
    o.DataInicial = ui.edData1->date();
    o.DataFinal = ui.edData2->date();
    o.Titulo = ui.edTitulo->text();
    o.CrachasInvalidos = ui.cbCrachasInvalidos->isChecked();
    o.Grupo = m_sessao.GrupoAtivo();
    o.PorFuncionario = !ui.rbClassifData->isChecked();
    o.Status = ValorEscolhido(ui.cbStatus).toInt();
    return o;
}
