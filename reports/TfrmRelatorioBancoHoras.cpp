#include "TfrmRelatorioBancoHoras.h"
#include "ui_TfrmRelatorioBancoHoras.h"

#include "StatusPonto.h"
#include "TWComboBox.h"
#include "TWSessao.h"

TfrmRelatorioBancoHoras::TfrmRelatorioBancoHoras(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioBancoHoras"));
    ui.edData1->setDate(sessao.DataAp1());
    ui.edData2->setDate(sessao.DataAp2());
    // an empty first item (every kind); the lists are set whole, so the empty value keeps its place
    QStringList itens{QString()}, valores{QString()};
    for (const int t : TiposLancamentoBanco()) {
        itens << DescricaoEventoBancoAutomatico(t);
        valores << QString::number(t);
    }
    ui.edTipoBco->setItems(itens);
    ui.edTipoBco->setItemsValues(valores);
    ui.edTipoBco->setItemIndex(0);
    connect(ui.rbTipoDetalhado, &QAbstractButton::toggled, this, [this] { AtualizarTipo(); });
    connect(ui.rbTipoTotalizado, &QAbstractButton::toggled, this, [this] { AtualizarTipo(); });
    AtualizarTipo();
    PrepararSelecao(ui.rbTipoDeptoSelecionado, ui.rbTipoFuncSelecionado, QStringLiteral("Banco de Horas"));
}

void TfrmRelatorioBancoHoras::AtualizarTipo() { ui.edTipoBco->setEnabled(ui.rbTipoDetalhado->isChecked()); }

bool TfrmRelatorioBancoHoras::SomenteAtivos() const { return ui.cbAtivos->isChecked(); }

TOpcoesBancoHoras TfrmRelatorioBancoHoras::Opcoes() const
{
    TOpcoesBancoHoras o;
    o.DataInicial = ui.edData1->date();
    o.DataFinal = ui.edData2->date();
    o.Titulo = ui.edTitulo->text();
    o.Totalizado = ui.rbTipoTotalizado->isChecked();
    o.Exibicao = ui.edFuncNomeReg->isChecked()   ? efNomeRegistro
                 : ui.edFuncRegNome->isChecked() ? efRegistroNome
                                                 : efNome;
    o.ExibirMarcacoes = ui.cbExibirMarcacoes->isChecked();
    o.Status = ValorEscolhido(ui.edTipoBco).toInt();
    return o;
}
