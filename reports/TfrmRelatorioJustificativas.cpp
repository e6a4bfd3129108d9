#include "TfrmRelatorioJustificativas.h"

#include "PgConnection.h"
#include "TWSessao.h"

TfrmRelatorioJustificativas::TfrmRelatorioJustificativas(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioJustificativas"));
    edData1->setDate(sessao.DataAp1());
    edData2->setDate(sessao.DataAp2());
    // the group's reasons in the order entered
    if (PgConnection* conn = sessao.Conexao()) {
        const PgResult r = conn->exec(QStringLiteral("SELECT rtrim(mot_descricao) FROM dbo.motivos WHERE mot_grupo = $1 "
                                                     "ORDER BY mot_ind"),
                                      {sessao.GrupoAtivo()});
        for (int i = 0; i < r.rowCount(); ++i)
            cbMotivos->AddItem(r.value(i, 0).toString(), QString());
    }
    PrepararSelecao(rbTipoDeptoSelecionado, rbTipoFuncSelecionado, QStringLiteral("Justificativas"));
}

TOpcoesJustificativas TfrmRelatorioJustificativas::Opcoes() const
{
    TOpcoesJustificativas o;
    o.DataInicial = edData1->date();
    o.DataFinal = edData2->date();
    o.Titulo = edTitulo->text();
    for (int i = 0; i < cbMotivos->count(); ++i)
        if (cbMotivos->isChecked(i))
            o.Motivos << cbMotivos->item(i)->text();
    return o;
}
