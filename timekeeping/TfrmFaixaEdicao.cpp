/*
 * Edits one overtime band table as two sets of four rows, day and night, each row pairing an hour
 * limit with a payroll event. The constructor gathers the form's widgets into two 2 by 4 arrays,
 * and the loading and checking code walks these instead of the named widgets. SetIndice hands the
 * key to the form table, which moves the record between database and form. Ok passes the rows
 * through ConferirFaixas, then saves, then announces the change with the record's key.
 */
#include "TfrmFaixaEdicao.h"
#include "ui_TfrmFaixaEdicao.h"

#include <algorithm>

#include "Cadastros.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWDataControl.h"
#include "TWFormTable.h"
#include "TWHour.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WHours.h"

namespace {
const char* const NomesConjuntos[2] = {"Horas Extras Normais", "Horas Extras Noturnas"};
}

TfrmFaixaEdicao::TfrmFaixaEdicao(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    // Must run before the arrays below are filled, since it creates the widgets whose pointers
    // they copy.
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmFaixaEdicao"));
    setWindowTitle(QStringLiteral("Tabelas"));
    setTituloVista(QStringLiteral("Nova Faixa"));
    resize(540, 600);  // room for the wrapped note under the night bands
    // Position carries the meaning here: the first index is the set and the second the band less
    // one, so edNotAte3 lands in [1][2].
    TWHour* const ate[2][4] = {{ui.edAte1, ui.edAte2, ui.edAte3, ui.edAte4},
                               {ui.edNotAte1, ui.edNotAte2, ui.edNotAte3, ui.edNotAte4}};
    TWComboBox* const eventos[2][4] = {{ui.cbEvento1, ui.cbEvento2, ui.cbEvento3, ui.cbEvento4},
                                       {ui.cbNotEvento1, ui.cbNotEvento2, ui.cbNotEvento3, ui.cbNotEvento4}};
    for (int s = 0; s < 2; ++s)
        for (int n = 0; n < 4; ++n) {
            edAte[s][n] = ate[s][n];
            cbEvento[s][n] = eventos[s][n];
        }

    ftFaixas = new TWFormTable(this);
    ftFaixas->setObjectName(QStringLiteral("ftFaixas"));
    ftFaixas->setConnection(m_sessao.Conexao());
    ftFaixas->setTable(QStringLiteral("Faixas"));
    ftFaixas->setTagField(QStringLiteral("FAI_IND"));
    ftFaixas->setFields({QStringLiteral("FAI_GRUPO")});
    ftFaixas->setSaveOnlyChanged(false);
    ftFaixas->OnBeforeNew = [this] {
        for (int s = 0; s < 2; ++s)
            for (int n = 0; n < 4; ++n)
                edAte[s][n]->setHour(QString());
        setTituloVista(QStringLiteral("Nova Faixa"));
    };
    ftFaixas->OnAfterReadTable = [this] { setTituloVista(ui.edDescricao->text().trimmed()); };
    // The group is stamped at each save, so the record goes to the group active at that moment,
    // not the one active when the window opened.
    ftFaixas->OnBeforeSave = [this] {
        ftFaixas->SetFieldValue(QStringLiteral("FAI_GRUPO"), QString::number(m_sessao.GrupoAtivo()));
    };

    CarregarEventos();
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmFaixaEdicao::CarregarEventos()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // The choices are taken before the refill and put back after it, so replacing the lists does
    // not lose what the user picked.
    QString escolhidos[2][4];
    for (int s = 0; s < 2; ++s)
        for (int n = 0; n < 4; ++n)
            escolhidos[s][n] = cbEvento[s][n]->value();
    // Only this picker is filled from the database; the other seven copy its items, which saves
    // seven identical loads.
    CarregarComboEventos(*conn, m_sessao.GrupoAtivo(), cbEvento[0][0]);
    for (int s = 0; s < 2; ++s)
        for (int n = 0; n < 4; ++n) {
            if (s || n)
                cbEvento[s][n]->CopyItemsFrom(cbEvento[0][0]);
            cbEvento[s][n]->setValue(escolhidos[s][n]);
        }
}

void TfrmFaixaEdicao::SetIndice(int key) { ftFaixas->setIndice(key); }

QString TfrmFaixaEdicao::ConferirFaixas(QWidget** control) const
{
    // The split fills the bands in order, each up to its own size, and stops at the first band
    // without one: a band after an empty one, or a size without its event, would lose hours unseen.
    for (int s = 0; s < 2; ++s) {
        // Number of the first empty band of this set, counted from 1; 0 means none so far. It
        // restarts for each set, so the night bands may be filled while the day bands are all
        // empty.
        int vazia = 0;
        for (int n = 0; n < 4; ++n) {
            const QString h = edAte[s][n]->hour();
            const bool temLimite = !h.isEmpty() && HourStringToMinutes(h) > 0;
            const bool temEvento = !cbEvento[s][n]->value().isEmpty();
            const QString linha = QStringLiteral("Faixa %1 das %2: ").arg(n + 1).arg(QLatin1String(NomesConjuntos[s]));
            auto falha = [&](QWidget* w, const QString& texto) {
                if (control)
                    *control = w;
                return linha + texto;
            };
            // With this case gone, a row that gets past it has a limit, an event or both.
            if (!temLimite && !temEvento) {  // "0:00" without an event is an empty band too
                if (!vazia)
                    vazia = n + 1;
                continue;
            }
            // With band 1 filled, band 2 empty and band 3 filled, the fault focuses row 3 and
            // names band 2 as the gap.
            if (vazia)
                return falha(edAte[s][n],
                             QStringLiteral("preencha as faixas em ordem; a faixa %1 está vazia.").arg(vazia));
            if (!temLimite)
                return falha(edAte[s][n], h.isEmpty() ? QStringLiteral("informe o limite da faixa.")
                                                      : QStringLiteral("o limite da faixa deve ser maior que 0:00."));
            if (!temEvento) {
                const QStringList eventos = cbEvento[s][n]->items();
                // An empty list also counts as having no event, because all_of is true when there
                // is nothing to test; a blank entry is not taken for an event.
                const bool nenhum =
                    std::all_of(eventos.begin(), eventos.end(), [](const QString& e) { return e.trimmed().isEmpty(); });
                return falha(cbEvento[s][n],
                             nenhum ? QStringLiteral("escolha o evento da faixa. Nenhum evento cadastrado: "
                                                     "cadastre-os em Tabelas > Eventos da Folha.")
                                    : QStringLiteral("escolha o evento da faixa."));
            }
        }
    }
    // Eight empty bands get here too, so a table without bands is accepted.
    return {};
}

void TfrmFaixaEdicao::WButtonsDialog1Ok(bool& validate)
{
    // Stays false until the last line, so leaving early by an exception does not report success to
    // the dialog.
    validate = false;
    QWidget* control = nullptr;
    const QString falha = ConferirFaixas(&control);
    if (!falha.isEmpty())
        ShowErrorFocus(falha, control);
    ftFaixas->Save();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.faixas"), ftFaixas->Indice());
    validate = true;
}
