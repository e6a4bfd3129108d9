/*
 * Runs the edit dialog of a one-row register from its descriptor. The constructor creates the
 * form's controls, then a TWFormTable tied to the descriptor's table and key, whose callbacks keep
 * the heading and the group column up to date. SetIndice loads a row, and Ok goes through the
 * virtual Salvar before it announces the table and runs AfterSave.
 */
#include "TfrmCadastroEdicao.h"

#include "TWButtonsDialog.h"
#include "TWDataControl.h"
#include "TWFormTable.h"
#include "TWSessao.h"

namespace {
// The bound control of a column in the dialog's client area.
TWDataControl* controlOf(QWidget* client, const QString& column)
{
    for (TWDataControl* c : TWDataControls(client))
        if (c->tagField().compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}
}  // namespace

TfrmCadastroEdicao::TfrmCadastroEdicao(TWSessao& sessao, TWCadastroDescriptor descriptor, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_d(std::move(descriptor))
{
    // The controls must exist before the labels are bound and before a read looks for the
    // heading's control.
    if (m_d.Form)
        m_form = m_d.Form(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(m_d.Name);
    setWindowTitle(m_d.Caption);
    setTituloVista(m_d.NewHeading);

    ftCadastro = new TWFormTable(this);
    ftCadastro->setObjectName(QStringLiteral("ftCadastro"));
    ftCadastro->setConnection(m_sessao.Conexao());
    ftCadastro->setTable(m_d.Table);
    ftCadastro->setTagField(m_d.KeyField);
    // The group has no control in the form, so it travels as an extra field that OnBeforeSave
    // fills.
    if (!m_d.GroupField.isEmpty())
        ftCadastro->setFields({m_d.GroupField});
    ftCadastro->OnBeforeNew = [this] { setTituloVista(m_d.NewHeading); };
    ftCadastro->OnAfterReadTable = [this] {
        const TWDataControl* heading = controlOf(clientArea(), m_d.HeadingField);
        const QString text = heading ? heading->fieldValue().toString().trimmed() : QString();
        setTituloVista(text.isEmpty() ? m_d.NewHeading : text);
    };
    ftCadastro->OnBeforeSave = [this] {
        if (!m_d.GroupField.isEmpty())
            ftCadastro->SetFieldValue(m_d.GroupField, QString::number(m_sessao.GrupoAtivo()));
    };
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmCadastroEdicao::SetIndice(int key) { ftCadastro->setIndice(key); }

int TfrmCadastroEdicao::Indice() const { return ftCadastro->Indice(); }

void TfrmCadastroEdicao::WButtonsDialog1Ok(bool& validate)
{
    // An exception in Salvar leaves validate false and skips the announcement. Indice is asked
    // after the save, when a new row has its key.
    validate = false;
    Salvar();
    validate = true;
    m_sessao.Notificador().Alterado(m_d.Table, Indice());
    if (m_d.AfterSave)
        m_d.AfterSave();
}

void TfrmCadastroEdicao::Salvar() { ftCadastro->Save(); }
