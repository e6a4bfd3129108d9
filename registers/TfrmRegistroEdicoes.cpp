#include "TfrmRegistroEdicoes.h"
#include "ui_TfrmAcidenteEdicao.h"
#include "ui_TfrmAfastamentoEdicao.h"
#include "ui_TfrmAlteracaoEdicao.h"
#include "ui_TfrmFeriasEdicao.h"

#include "Cadastros.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboCalc.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWMemo.h"
#include "TWNotificador.h"
#include "TWSessao.h"
#include "WDialogs.h"

TfrmRegistroEdicao::TfrmRegistroEdicao(TWSessao& sessao, const QString& nome, const QString& titulo,
                                       const QString& tabela, const QString& chave, const QString& colunaFuncionario,
                                       QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_titulo(titulo), m_colunaFuncionario(colunaFuncionario)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    setTituloVista(titulo);
    ftHistorico = new TWFormTable(this);
    ftHistorico->setObjectName(QStringLiteral("ftHistorico"));
    ftHistorico->setTable(tabela);
    m_tabela = tabela;
    ftHistorico->setTagField(chave);
    ftHistorico->setFields({colunaFuncionario});
    ftHistorico->setConnection(sessao.Conexao());
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmRegistroEdicao::ligar()
{
    TWBindAssociateLabels(this);
    resize(460, 320);
}

void TfrmRegistroEdicao::Abrir(int chave, int funcionario)
{
    m_funcionario = funcionario;
    ftHistorico->setIndice(chave);
    if (chave > 0)
        if (PgConnection* conn = m_sessao.Conexao()) {
            const int dono = ftHistorico->GetFieldValue(m_colunaFuncionario).toInt();
            if (dono > 0)
                m_funcionario = dono;
            setTituloVista(
                conn->scalar(QStringLiteral("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"),
                             {m_funcionario})
                    .toString());
        }
}

void TfrmRegistroEdicao::salvar()
{
    ftHistorico->SetFieldValue(m_colunaFuncionario, QString::number(m_funcionario));
    ftHistorico->Save();
}

void TfrmRegistroEdicao::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (!m_sessao.Conexao())
        return;
    salvar();
    validate = true;
    m_sessao.Notificador().Alterado(m_tabela);
    if (AoSalvar)
        AoSalvar();
}

TfrmAlteracaoEdicao::TfrmAlteracaoEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmRegistroEdicao(sessao, QStringLiteral("frmAlteracaoEdicao"), QStringLiteral("Alteração de Cargo/Salário"),
                         QStringLiteral("dbo.alteracoes"), QStringLiteral("ALT_IND"), QStringLiteral("ALT_FUNC"),
                         parent)
{
    ui.setupUi(clientArea());
    ligar();
    if (PgConnection* conn = sessao.Conexao())
        CarregarComboCargos(*conn, sessao.GrupoAtivo(), ui.edCargo);
}

TfrmAcidenteEdicao::TfrmAcidenteEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmRegistroEdicao(sessao, QStringLiteral("frmAcidenteEdicao"), QStringLiteral("Acidentes no Trabalho"),
                         QStringLiteral("dbo.acidentes"), QStringLiteral("ACI_IND"), QStringLiteral("ACI_FUNC"), parent)
{
    ui.setupUi(clientArea());
    ligar();
}

TfrmFeriasEdicao::TfrmFeriasEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmRegistroEdicao(sessao, QStringLiteral("frmFeriasEdicao"), QStringLiteral("Férias"),
                         QStringLiteral("dbo.ferias"), QStringLiteral("FER_IND"), QStringLiteral("FER_FUNC"), parent)
{
    ui.setupUi(clientArea());
    ligar();
}

void TfrmFeriasEdicao::AbrirLista(const QList<int>& funcionarios, const QString& legenda)
{
    m_lista = funcionarios;
    m_funcionario = funcionarios.value(0);
    ftHistorico->setIndice(0);
    setTituloVista(legenda);
}

void TfrmFeriasEdicao::salvar()
{
    if (m_lista.size() <= 1) {
        TfrmRegistroEdicao::salvar();
        return;
    }
    PgConnection& conn = *m_sessao.Conexao();
    // The form stays as typed for every employee; each one gets a row of his own.
    ftHistorico->setResetFormAfterSave(false);
    PgTransaction tx(conn);
    for (int f : m_lista) {
        ftHistorico->SetIndiceNoRead(0);
        ftHistorico->SetFieldValue(m_colunaFuncionario, QString::number(f));
        ftHistorico->Save();
    }
    tx.commit();
    ftHistorico->setResetFormAfterSave(true);
}

TfrmAfastamentoEdicao::TfrmAfastamentoEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmRegistroEdicao(sessao, QStringLiteral("frmAfastamentoEdicao"), QStringLiteral("Afastamento"),
                         QStringLiteral("dbo.afastamentos"), QStringLiteral("AFA_IND"), QStringLiteral("AFA_FUNC"),
                         parent)
{
    ui.setupUi(clientArea());
    ligar();
}
