/*
 * Sets up the dialog and gathers the report's options from its fields, the session and the
 * department chosen in the base dialog.
 */
#include "TfrmRelatorioVariaveis.h"
#include "ui_TfrmRelatorioVariaveis.h"

#include "TWSessao.h"

TfrmRelatorioVariaveis::TfrmRelatorioVariaveis(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioVariaveis"));
    PrepararSelecao(ui.rbTipoDeptoSelecionado, ui.rbTipoFuncSelecionado, QStringLiteral("Variáveis"));
}

TOpcoesVariaveis TfrmRelatorioVariaveis::Opcoes() const
{
    TOpcoesVariaveis o;
    // The period is the session's own; it is read at each call, so the report follows the
    // session's dates at that moment.
    o.DataInicial = m_sessao.DataAp1();
    o.DataFinal = m_sessao.DataAp2();
    o.Titulo = ui.edTitulo->text();
    o.Departamento = DepartamentoEscolhido();
    o.PorNome = !ui.rbClassificacaoRegistro->isChecked();
    return o;
}
