#include "TfrmRelatorioVariaveis.h"

#include "TWSessao.h"

TfrmRelatorioVariaveis::TfrmRelatorioVariaveis(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmRelatorioDialogo(sessao, std::move(selecao), parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatorioVariaveis"));
    PrepararSelecao(rbTipoDeptoSelecionado, rbTipoFuncSelecionado, QStringLiteral("Variáveis"));
}

TOpcoesVariaveis TfrmRelatorioVariaveis::Opcoes() const
{
    TOpcoesVariaveis o;
    o.DataInicial = m_sessao.DataAp1();
    o.DataFinal = m_sessao.DataAp2();
    o.Titulo = edTitulo->text();
    o.Departamento = DepartamentoEscolhido();
    o.PorNome = !rbClassificacaoRegistro->isChecked();
    return o;
}
