#include "TfrmRelatorioDialogo.h"

#include "PgConnection.h"
#include "RelatorioPadrao.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWFormState.h"
#include "TWPreview.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WStrings.h"

#include <optional>

QString ValorEscolhido(const TWComboBox* combo)
{
    const int i = combo->itemIndex();
    return i >= 0 && i < combo->itemsValues().size() ? combo->itemsValues().at(i) : combo->value();
}

TfrmRelatorioDialogo::TfrmRelatorioDialogo(TWSessao& sessao, TSelecaoRelatorio selecao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_selecao(std::move(selecao))
{
    setWindowTitle(QStringLiteral("Relatório"));
    WFormState1 = new TWFormState(this);
    WFormState1->setWRegistry(sessao.Configuracoes());
    buttons()->setAutoClose(false);
    buttons()->OnOk = [this](bool& validate) {
        validate = false;
        // The preview shown, the dialog has done its part: it closes (its choices are kept for the
        // next time). A report that shows nothing leaves it open to choose again.
        if (Imprimir())
            accept();
    };
    Mostrar = [this](WReport report) {
        if (report.pages.isEmpty())
            return;
        TWPreview preview(this);
        preview.SetReport(std::move(report));
        preview.exec();
    };
}

void TfrmRelatorioDialogo::PrepararSelecao(TWRadioButton* depto, TWRadioButton* funcionarios, const QString& heading)
{
    m_depto = depto;
    m_funcionarios = funcionarios;
    setTituloVista(heading);
    TWBindAssociateLabels(this);
    atualizarLegendas();
}

void TfrmRelatorioDialogo::showEvent(QShowEvent* e)
{
    atualizarLegendas();
    TfrmDialogoVista_Parent::showEvent(e);
}

void TfrmRelatorioDialogo::atualizarLegendas()
{
    if (!m_depto || !m_funcionarios)
        return;
    QString nome;
    if (PgConnection* conn = m_sessao.Conexao(); conn && m_sessao.DepartamentoAtual() > 0)
        nome = conn->scalar(QStringLiteral("SELECT rtrim(emp_nome) FROM dbo.empresas WHERE emp_ind = $1"),
                            {m_sessao.DepartamentoAtual()})
                   .toString();
    m_depto->setText(nome.isEmpty() ? QStringLiteral("Depto Selecionado") : TextoComoRotulo(nome));
    const int n = m_selecao.Selecionados ? int(m_selecao.Selecionados().size()) : 0;
    m_funcionarios->setText(FormatCount(QStringLiteral("Nenhum funcionário selecionado"),
                                        QStringLiteral("1 funcionário selecionado"),
                                        QStringLiteral("%d funcionarios selecionados"), n));
}

bool TfrmRelatorioDialogo::FuncionariosSelecionados() const { return m_funcionarios && m_funcionarios->isChecked(); }

int TfrmRelatorioDialogo::DepartamentoEscolhido() const
{
    return FuncionariosSelecionados() ? 0 : m_sessao.DepartamentoAtual();
}

bool TfrmRelatorioDialogo::Imprimir()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return false;
    const TTextoRelatorio texto = Texto();
    m_ultimo = texto;
    WReport report;
    {
        std::optional<TTabelaFuncionariosRelatorio> tabela;
        if (UsaTabelaFuncionarios()) {
            tabela.emplace(*conn);
            if (FuncionariosSelecionados()) {
                if (m_selecao.Selecionados)
                    tabela->Inserir(m_selecao.Selecionados());
            } else if (m_selecao.PreencherDepartamento) {
                m_selecao.PreencherDepartamento(SomenteAtivos());
            }
        }
        report = MontarRelatorioSql(this, *conn, texto.Sql, texto.Parametros);
    }
    const bool mostrado = !report.pages.isEmpty();
    Mostrar(std::move(report));
    return mostrado;
}
