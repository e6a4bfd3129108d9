/*
 * Offers the site's reports that are not yet in the database, fetches the marked ones and stores
 * them in the active group after a review. A timer starts Verificar, which fills the check list.
 * The Ok button then works in two steps told apart by m_revisando: the first press runs Baixar,
 * which fetches and switches the dialog to review, and the second runs Gravar. During the review,
 * row i of the list stands for m_baixados[i], and MostrarSql and Gravar both depend on that match.
 */
#include "TfrmRelatoriosDownload.h"
#include "ui_TfrmRelatoriosDownload.h"

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

namespace {
// Shows the wait cursor for the life of a scope. The destructor restores it on an early return or
// an exception too, so each override is paired with one restore.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

TfrmRelatoriosDownload::TfrmRelatoriosDownload(TWSessao& sessao, const TTrocaConfig& cfg, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao), m_cfg(cfg)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRelatoriosDownload"));
    setWindowTitle(QStringLiteral("Relatórios"));
    setTituloVista(QStringLiteral("Download de Relatórios"));
    resize(640, 440);
    ui.lbMensagem->clear();
    ui.lbRelatorios->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: 2px; }"));
    ui.edSql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui.edSql->setTabStopDistance(4 * ui.edSql->fontMetrics().horizontalAdvance(u' '));
    ui.edSql->hide();
    ui.spRelatorios->setStretchFactor(1, 1);
    connect(ui.lbRelatorios, &QListWidget::currentRowChanged, this, [this] { MostrarSql(); });

    Mensagem = [](const QString& m) { ShowMessageFocus(m); };
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };

    Timer1 = new QTimer(this);
    // Fires once, half a second after construction, so the dialog can appear before the site is
    // contacted.
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { GuardedCall([this] { Verificar(); }); });
    Timer1->start();
}

void TfrmRelatoriosDownload::Verificar()
{
    // Verificar is public and may be called before the timer fires; stopping it prevents a second
    // check.
    Timer1->stop();
    ui.lbRelatorios->clear();
    ui.lbMensagem->setText(QStringLiteral("Verificando relatórios online..."));
    CursorEspera espera;
    // Lets the message set above be painted before the download holds up the event loop.
    QApplication::processEvents();
    QString erro;
    QStringList novos;
    // The newest set accepted for this database, by any of its users, or by this user anywhere.
    PgConnection* conn = m_sessao.Conexao();
    // A copy is raised to the larger of the two serial numbers: 12 in the settings and 15 in the
    // database give 15. m_cfg keeps the user's own number, which is compared below.
    TTrocaConfig cfg = m_cfg;
    if (conn)
        cfg.UltimoSerie = std::max(cfg.UltimoSerie, UltimoSerieRelatorios(*conn));
    if (BaixarListaRelatoriosWeb(cfg, m_lista, &erro)) {
        // The user's stored number is only ever raised here: it is written when the accepted list
        // carries a higher one than m_cfg held.
        if (TWRegistry* reg = m_sessao.Configuracoes(); reg && m_lista.Serie > m_cfg.UltimoSerie)
            reg->WriteValue(QStringLiteral("Relatorios"), QStringLiteral("Ultimo numero de serie"), m_lista.Serie);
        if (conn) {
            GravarSerieRelatorios(*conn, m_lista.Serie);
            novos = RelatoriosNovos(m_lista.Nomes, NomesRelatoriosLocais(*conn));
        }
    }
    for (const QString& nome : novos) {
        // Drops the four characters of the extension, so "Horas.txt" is listed as "Horas"; Baixar
        // adds ".txt" again to ask for the file.
        auto* item = new QListWidgetItem(nome.chopped(4), ui.lbRelatorios);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (!erro.isEmpty())
        ui.lbMensagem->setText(erro);
    else if (ui.lbRelatorios->count() == 0)
        ui.lbMensagem->setText(QStringLiteral("Não há novos relatórios para download"));
    else
        ui.lbMensagem->setText(QStringLiteral("Selecione os relatórios para download"));
}

void TfrmRelatoriosDownload::WButtonsDialog1Ok(bool& validate)
{
    if (m_revisando) {
        Gravar();
        return;
    }
    Baixar();
    // When reports were fetched the Ok is refused, which leaves the dialog to the review. When
    // none was fetched there is nothing to review and the Ok stands.
    validate = !m_revisando;
}

void TfrmRelatoriosDownload::Baixar()
{
    m_baixados.clear();
    QStringList recusados;
    {
        CursorEspera espera;
        for (int i = 0; i < ui.lbRelatorios->count(); ++i) {
            const QListWidgetItem* item = ui.lbRelatorios->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            QStringList linhas;
            QString erro;
            if (BaixarRelatorioWeb(m_cfg, m_lista, item->text() + QStringLiteral(".txt"), linhas, &erro) &&
                !linhas.isEmpty())
                m_baixados << TRelatorioBaixado{item->text(),
                                                linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")};
            else if (!erro.isEmpty())
                recusados << erro;
        }
    }
    // The messages of the failed reports are shown together, after the block above has ended and
    // its wait cursor is gone. The reports that did arrive still go on to the review.
    if (!recusados.isEmpty())
        Mensagem(recusados.join(u'\n'));
    if (m_baixados.isEmpty())
        return;
    // The fetched reports are stored only after their SQL was on the screen.
    m_revisando = true;
    // The list is rebuilt from m_baixados in the same order, so reports that were not marked or
    // failed leave no gap between row and index.
    ui.lbRelatorios->clear();
    for (const TRelatorioBaixado& r : m_baixados) {
        auto* item = new QListWidgetItem(r.Descricao, ui.lbRelatorios);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    ui.edSql->show();
    ui.lbMensagem->setText(QStringLiteral("Confira o SQL de cada relatório antes de gravá-lo. Os relatórios marcados "
                                          "serão gravados no grupo ativo."));
    buttons()->setCaptionOk(QStringLiteral("Gravar"));
    ui.lbRelatorios->setCurrentRow(0);
    // Called directly as well, so the SQL appears even if setCurrentRow changed nothing and sent
    // no signal.
    MostrarSql();
}

void TfrmRelatoriosDownload::MostrarSql()
{
    const int i = ui.lbRelatorios->currentRow();
    // Outside the review, or with no current row, the box is emptied. The line ends are changed on
    // a copy for display; m_baixados keeps "\r\n", and that is the text Gravar stores.
    ui.edSql->setPlainText(m_revisando && i >= 0 && i < m_baixados.size()
                               ? QString(m_baixados[i].Sql).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                               : QString());
}

void TfrmRelatoriosDownload::Gravar()
{
    QList<TRelatorioBaixado> marcados;
    // Takes the reports still marked after the review; the second bound keeps the index inside
    // m_baixados.
    for (int i = 0; i < ui.lbRelatorios->count() && i < m_baixados.size(); ++i)
        if (ui.lbRelatorios->item(i)->checkState() == Qt::Checked)
            marcados << m_baixados[i];
    PgConnection* conn = m_sessao.Conexao();
    if (conn && !marcados.isEmpty())
        GravarRelatoriosBaixados(*conn, m_sessao.GrupoAtivo(), marcados);
    // Without a connection nothing was stored, so the count is 0 whatever was marked.
    m_gravados = conn ? int(marcados.size()) : 0;
}
