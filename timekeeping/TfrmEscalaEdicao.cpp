/*
 * Edits one row of dbo.escalas, a work rotation, through a form table and a row of day pickers.
 * The constructor binds the table and fills the pickers, Abrir then reads a row into the controls,
 * and Ok derives the cycle length from the pickers, stores it with the active group and announces
 * the save. The pickers are refilled whenever the session announces a change in the schedules.
 */
#include "TfrmEscalaEdicao.h"
#include "ui_TfrmEscalaEdicao.h"

#include "Expedientes.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

TfrmEscalaEdicao::TfrmEscalaEdicao(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmEscalaEdicao"));
    setWindowTitle(QStringLiteral("Escala"));
    setTituloVista(QStringLiteral("Nova Escala"));
    resize(620, 420);
    // Index 0 is the first day of the cycle; DiasCiclo counts in this order.
    cbDia = {ui.cbDia1, ui.cbDia2, ui.cbDia3,  ui.cbDia4,  ui.cbDia5,  ui.cbDia6,  ui.cbDia7,
             ui.cbDia8, ui.cbDia9, ui.cbDia10, ui.cbDia11, ui.cbDia12, ui.cbDia13, ui.cbDia14};

    ftEscala = new TWFormTable(this);
    ftEscala->setObjectName(QStringLiteral("ftEscala"));
    ftEscala->setConnection(m_sessao.Conexao());
    ftEscala->setTable(QStringLiteral("dbo.escalas"));
    ftEscala->setTagField(QStringLiteral("ESC_IND"));
    ftEscala->setFields({QStringLiteral("ESC_GRUPO"), QStringLiteral("ESC_NDIAS")});
    ftEscala->setSaveOnlyChanged(false);
    ftEscala->OnBeforeNew = [this] { ui.cbSobreporFer->setChecked(true); };
    // The pickers get their items here, before Abrir can read a row into them.
    CarregarDias();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
    // The window is the connection's context, so Qt drops the connection when the window is
    // destroyed.
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        if (tabela == QLatin1String("dbo.expedientes"))
            GuardedCall([this] { CarregarDias(); });
    });
}

void TfrmEscalaEdicao::CarregarDias()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // The choices are taken before the refill and put back by value afterwards, so a change in the
    // schedules does not lose unsaved picks.
    QStringList escolhidos;
    for (TWComboBox* c : cbDia)
        escolhidos << c->value();
    // Only the first picker is loaded through the connection; the other thirteen copy its items.
    CarregarComboExpedientes(*conn, m_sessao.GrupoAtivo(), cbDia[0], true, {},
                             TipoExibicaoExpediente(m_sessao.Configuracoes()));
    for (int i = 1; i < Dias; ++i)
        cbDia[i]->CopyItemsFrom(cbDia[0]);
    for (int i = 0; i < Dias; ++i)
        cbDia[i]->setValue(escolhidos[i]);
}

void TfrmEscalaEdicao::Abrir(int chave)
{
    ftEscala->setIndice(chave);
    // The title uses the description that setIndice has just read, so it has to come second.
    setTituloVista(chave > 0 ? ui.edDescricao->text().trimmed() : QStringLiteral("Nova Escala"));
}

int TfrmEscalaEdicao::Chave() const { return ftEscala->Indice(); }

int TfrmEscalaEdicao::DiasCiclo() const
{
    // Compared with zero, not "greater than zero", because a day off (-990) and DSR (-999) are
    // negative and count as filled. With days 1 to 5 filled, 6 empty and 7 filled the result is 5.
    int n = 0;
    while (n < Dias && cbDia[n]->GetValueAsInteger() != 0)
        ++n;
    return n;
}

void TfrmEscalaEdicao::WButtonsDialog1Ok(bool& validate)
{
    // Set first, so that an early return or an exception leaves the dialog unconfirmed.
    validate = false;
    if (!m_sessao.Conexao())
        return;
    const int n = DiasCiclo();
    if (n == 0)
        ShowErrorFocus(QStringLiteral("Defina ao menos um dia para a escala"), cbDia[0]);
    // The number of days comes from the pickers and the group from the session, so both are handed
    // to the table just before Save.
    ftEscala->SetFieldValue(QStringLiteral("ESC_NDIAS"), QString::number(n));
    ftEscala->SetFieldValue(QStringLiteral("ESC_GRUPO"), QString::number(m_sessao.GrupoAtivo()));
    ftEscala->Save();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.escalas"), ftEscala->Indice());
    validate = true;
}
