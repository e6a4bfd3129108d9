#include "TfrmRelatorioJustificativas.h"
#include "ui_TfrmRelatorioJustificativas.h"

#include "PgConnection.h"
#include "TWSessao.h"

TfrmRelatorioJustificativas::TfrmRelatorioJustificativas(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioJustificativas"));
    ui.edData1->setDate(sessao.DataAp1());
    ui.edData2->setDate(sessao.DataAp2());
    // the group's reasons in the order entered
    if (PgConnection* conn = sessao.Conexao()) {
        const PgResult r =
            conn->exec(QStringLiteral("SELECT rtrim(mot_descricao) FROM dbo.motivos WHERE mot_grupo = $1 "
                                      "ORDER BY mot_ind"),
                       {sessao.GrupoAtivo()});
        for (int i = 0; i < r.rowCount(); ++i)
            ui.cbMotivos->AddItem(r.value(i, 0).toString(), QString());
    }
    PrepararSelecao(ui.rbTipoDeptoSelecionado, ui.rbTipoFuncSelecionado, QStringLiteral("Justificativas"));
}

TOpcoesJustificativas TfrmRelatorioJustificativas::Opcoes() const
{
    TOpcoesJustificativas o;
    o.DataInicial = ui.edData1->date();
    o.DataFinal = ui.edData2->date();
    o.Titulo = ui.edTitulo->text();
    for (int i = 0; i < ui.cbMotivos->count(); ++i)
        if (ui.cbMotivos->isChecked(i))
            o.Motivos << ui.cbMotivos->item(i)->text();
    return o;
}
