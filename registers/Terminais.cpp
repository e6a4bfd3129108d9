/*
 * Builds the edit dialog description for the group's terminal configuration row and links
 * employees to terminals. The dialog fills its check list with the active group's terminals,
 * storing each terminal's key as the item's value. Ok turns the checked items back into keys and
 * passes them with the employees received at construction to AssociarTerminais, which writes the
 * missing pairs. The table is announced and the callback run only after that write has returned.
 */
#include "Terminais.h"

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWListBox.h"
#include "TWSessao.h"
#include "ui_TfrmConfigTerminal.h"
#include "ui_TfrmTerminalAssociarFuncionario.h"

#include <optional>

TWCadastroDescriptor DescritorConfigTerminal(std::function<void()> alterado)
{
    // HeadingField is left unset, because a configuration row has no description of its own to
    // show as a heading.
    TWCadastroDescriptor d;
    d.Name = QStringLiteral("frmConfigTerminal");
    d.Caption = QStringLiteral("Configuração");
    d.Table = QStringLiteral("dbo.config");
    d.KeyField = QStringLiteral("CFG_IND");
    d.GroupField = QStringLiteral("CFG_GRUPO");
    d.NewHeading = QStringLiteral("Configuração do Terminal");
    d.Form = FormularioCadastro<Ui::frmConfigTerminal>();
    d.AfterSave = std::move(alterado);
    return d;
}

int ChaveConfigGrupo(PgConnection& conn, int grupo)
{
    // The lowest key wins if a group has several rows, so repeated calls pick the same one. The 0
    // returned for no row is also what SetIndice takes as a new row.
    const PgValue v = conn.scalar(
        QStringLiteral("SELECT cfg_ind FROM dbo.config WHERE cfg_grupo = $1 ORDER BY cfg_ind LIMIT 1"), {grupo});
    return v.isNull() ? 0 : v.toInt();
}

void AssociarTerminais(PgConnection& conn, const QList<int>& funcionarios, const QList<int>& terminais)
{
    // Opens a transaction only when the caller has none. Inside a caller's transaction the inserts
    // join it, and commit or rollback stays with the caller.
    std::optional<PgTransaction> t;
    if (!conn.inTransaction())
        t.emplace(conn);
    // Each employee is paired with each terminal: 2 employees and 3 terminals give 6 statements,
    // and a pair already stored inserts nothing. An empty list on either side writes nothing.
    for (int f : funcionarios)
        for (int trm : terminais)
            conn.exec(
                QStringLiteral(
                    "INSERT INTO dbo.terminaisfuncionarios (trmf_func, trmf_terminal) SELECT $1::integer, $2::integer "
                    "WHERE NOT EXISTS (SELECT 1 FROM dbo.terminaisfuncionarios "
                    "WHERE trmf_func = $1 AND trmf_terminal = $2)"),
                {f, trm});
    if (t)
        t->commit();
}

TfrmTerminalAssociarFuncionario::TfrmTerminalAssociarFuncionario(TWSessao& sessao, const QList<int>& funcionarios,
                                                                 const QString& legenda,
                                                                 std::function<void()> terminaisAlterados,
                                                                 QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_funcionarios(funcionarios),
      m_alterados(std::move(terminaisAlterados))
{
    // The form has to be set up before the findChild below, which looks for a control it creates.
    // m_form keeps the form object for as long as the dialog lives.
    m_form = FormularioCadastro<Ui::frmTerminalAssociarFuncionario>()(clientArea());
    setObjectName(QStringLiteral("frmTerminalAssociarFuncionario"));
    setWindowTitle(QStringLiteral("Associar Terminal"));
    setTituloVista(legenda);
    resize(380, 330);
    lbTerminais = findChild<TWCheckListBox*>(QStringLiteral("lbTerminais"));
    // The selected terminal on the list's amber.
    lbTerminais->setStyleSheet(
        QStringLiteral("QListWidget::item:selected { background: rgb(249,201,89); color: black; }"));
    if (PgConnection* conn = m_sessao.Conexao()) {
        const PgResult r = conn->exec(QStringLiteral("SELECT trm_ind, rtrim(trm_descricao) FROM dbo.terminais "
                                                     "WHERE trm_grupo = $1 ORDER BY trm_descricao"),
                                      {m_sessao.GrupoAtivo()});
        // The caption is shown and the key kept as the item's value, which TerminaisMarcados reads
        // back by the same index.
        for (int i = 0; i < r.rowCount(); ++i)
            lbTerminais->AddItem(r.value(i, 1).toString(), r.value(i, 0).toString());
    }
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

QList<int> TfrmTerminalAssociarFuncionario::TerminaisMarcados() const
{
    QList<int> out;
    for (int i = 0; i < lbTerminais->count(); ++i)
        if (lbTerminais->isChecked(i))
            out << lbTerminais->itemsValues().value(i).toInt();
    return out;
}

void TfrmTerminalAssociarFuncionario::WButtonsDialog1Ok(bool& validate)
{
    // Stays false while the pairs are written, so an exception from the database leaves the dialog
    // unvalidated and skips the announcement.
    validate = false;
    if (PgConnection* conn = m_sessao.Conexao())
        AssociarTerminais(*conn, m_funcionarios, TerminaisMarcados());
    validate = true;
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.terminaisfuncionarios"));
    if (m_alterados)
        m_alterados();
}
