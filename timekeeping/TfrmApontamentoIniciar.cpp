/*
 * Lets the user choose a base day, month and year and turns them into a period to start or open; a
 * second window shows the calendar of the current year. Month and year live in the window's
 * fields, the day in its spin box, and each change goes through atualizarPeriodo to refresh the
 * preview. The month cells are painted from that same state, so a change of month or year must
 * also repaint the grid. ExecutarApontamentoIniciar runs the window and passes the choice to
 * IniciarApontamento.
 */
#include "TfrmApontamentoIniciar.h"
#include "ui_TfrmApontamentoIniciar.h"

#include "Direitos.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWDateNames.h"
#include "TWFormState.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"

#include <QFontMetrics>
#include <algorithm>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Draws a month cell from the window's mes() and corMes(), not from the table's own selection, so
// the highlight follows m_mes even when the table thinks another cell is current. The window is
// also the parent, which ties the delegate's life to it.
class MesesDelegate : public QStyledItemDelegate {
public:
    explicit MesesDelegate(TfrmApontamentoIniciar* w) : QStyledItemDelegate(w), m_w(w) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override
    {
        const int mes = TfrmApontamentoIniciar::mesDaCelula(idx.row(), idx.column());
        const QPalette& pal = m_w->palette();
        // The view shares this painter among its cells, so font and pen must be restored at the
        // end.
        p->save();
        p->fillRect(opt.rect, pal.color(QPalette::Window));
        QFont f = opt.font;
        QColor text = m_w->corMes(mes);
        // The chosen month wins over the silver of a future month: its text colour is replaced
        // after corMes was asked. The highlight is inset by 5 pixels so that it does not touch the
        // dotted lines.
        if (mes == m_w->mes()) {
            f.setBold(true);
            const QRect r = opt.rect.adjusted(5, 5, -5, -5);
            p->fillRect(r, pal.color(QPalette::Highlight));
            text = pal.color(QPalette::HighlightedText);
        }
        p->setFont(f);
        p->setPen(text);
        p->drawText(opt.rect, Qt::AlignCenter, idx.data().toString());
        QPen dotted(QColor(160, 160, 160));
        dotted.setStyle(Qt::DotLine);
        p->setPen(dotted);
        // Lines are drawn only between cells: columns 0 and 1 get a right edge, rows 0 to 2 a
        // bottom edge, and the outer border stays free.
        if (idx.column() < 2)
            p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        if (idx.row() < 3)
            p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        p->restore();
    }

private:
    TfrmApontamentoIniciar* m_w;
};

}  // namespace

TfrmApontamentoIniciar::TfrmApontamentoIniciar(const QDate& dataAp1, QWidget* parent) : TWDialogBase(parent)
{
    // the year runs 1900-2078 in the form: the dates of the day tables end in June 2079
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmApontamentoIniciar"));
    setWindowTitle(QStringLiteral("Apontamento"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(380, 360);

    // the form holds no absolute size: the heading grows with the desktop's font
    QFont hf = ui.Label2->font();
    hf.setPointSize(hf.pointSize() + 3);
    ui.Label2->setFont(hf);
    // the month grid: a third of the width per column, rows of 40 pixels, cells drawn by the delegate
    ui.sgMeses->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui.sgMeses->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Four rows of 40 make 160 pixels; the frame is added twice, for its top and bottom edges.
    ui.sgMeses->setFixedHeight(4 * 40 + 2 * ui.sgMeses->frameWidth());
    ui.sgMeses->setItemDelegate(new MesesDelegate(this));
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 3; ++col)
            ui.sgMeses->setItem(r, col, new QTableWidgetItem(MonthShortName(mesDaCelula(r, col))));

    WFormState1 = new TWFormState(this);

    // on create: the open period's start, else day 1 of the current month
    const QDate base =
        dataAp1.isValid() ? dataAp1 : QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // State and spin boxes are filled before the signals are connected, so no preview is built
    // from half of the values. That is why the constructor ends with its own call to
    // atualizarPeriodo.
    m_ano = base.year();
    m_mes = base.month();
    ui.edAno->setPosition(m_ano);
    ui.edDia->setPosition(base.day());

    connect(ui.edDia, &QSpinBox::valueChanged, this, [this] { atualizarPeriodo(); });
    // The year also decides which months are silver, so the grid is repainted here; a change of
    // day affects only the preview.
    connect(ui.edAno, &QSpinBox::valueChanged, this, [this](int v) {
        m_ano = v;
        atualizarPeriodo();
        ui.sgMeses->viewport()->update();
    });
    connect(ui.sgMeses, &QTableWidget::cellClicked, this, [this](int r, int col) { sgMesesClick(r, col); });
    connect(ui.sgMeses, &QTableWidget::cellDoubleClicked, this, [this](int r, int col) { sgMesesDblClick(r, col); });
    atualizarPeriodo();
}

int TfrmApontamentoIniciar::dia() const { return ui.edDia->position(); }

void TfrmApontamentoIniciar::sgMesesClick(int row, int col)
{
    // Positions outside the 4 x 3 grid are ignored, which keeps m_mes within 1 to 12. Row 1,
    // column 2 gives 2 + 1 x 3 + 1 = 6, June.
    if (row < 0 || row > 3 || col < 0 || col > 2)
        return;
    m_mes = mesDaCelula(row, col);
    ui.sgMeses->viewport()->update();
    atualizarPeriodo();
}

void TfrmApontamentoIniciar::sgMesesDblClick(int row, int col)
{
    // The month must be set before Ok is pressed, since the caller reads mes() once the window has
    // closed.
    sgMesesClick(row, col);
    buttons()->clickOk();
}

QColor TfrmApontamentoIniciar::corMes(int mes) const
{
    const QDate hoje = QDate::currentDate();
    // With today in May 2024, the year 2024 shows June to December in silver, 2025 shows all
    // twelve and 2023 none. The colour is only a hint: a silver month can still be chosen.
    if (m_ano > hoje.year() || (m_ano == hoje.year() && mes > hoje.month()))
        return QColor(192, 192, 192);
    return palette().color(QPalette::WindowText);
}

QString TfrmApontamentoIniciar::dataPeriodo(const QDate& d)
{
    // Day and year are padded with zeros to two and four digits, so day 5 is written "05".
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(MonthShortName(d.month()).toUpper())
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString TfrmApontamentoIniciar::textoPeriodo() const
{
    if (m_mes == 0 || m_ano == 0)
        return QStringLiteral("-");
    QDate inicio, fim;
    CalcularPeriodoApontamento(dia(), m_mes, m_ano, inicio, fim);
    // An invalid start after the calculation means that there is no period for this choice, and
    // the preview falls back to the dash.
    if (!inicio.isValid())
        return QStringLiteral("-");
    return dataPeriodo(inicio) + QStringLiteral(" - ") + dataPeriodo(fim);
}

void TfrmApontamentoIniciar::SetTitulo(const QString& titulo) { ui.Label2->setText(titulo); }

void TfrmApontamentoIniciar::atualizarPeriodo() { ui.lbPeriodo->setText(textoPeriodo()); }

bool ExecutarApontamentoIniciar(TWSessao& sessao, const TApontamentoOpcoes& opcoes, bool abrir, QWidget* parent)
{
    // The right is checked before the window is built. The call's result is not used, so only an
    // exception from it can stop the function here.
    if (const TWLogin* login = sessao.Login())
        login->CheckAccess(Direito::IniciarApontamentos);
    TfrmApontamentoIniciar w(sessao.DataAp1(), parent ? parent : MainForm());
    if (abrir)
        w.SetTitulo(QStringLiteral("Abrir Apontamento"));
    if (w.exec() != QDialog::Accepted)
        return false;
    // Only opening needs this question; starting a period goes straight on to IniciarApontamento.
    if (PgConnection* conn = sessao.Conexao(); abrir && conn) {
        // Opening a month that was never started would only show it empty: offer to start it.
        QDate inicio, fim;
        CalcularPeriodoApontamento(w.dia(), w.mes(), w.ano(), inicio, fim);
        // Whole months are compared, not days: a calculated start of 21/01/2019 matches a stored
        // start of 01/01/2019. An invalid start skips the query.
        if (inicio.isValid() &&
            conn->scalar(
                    QStringLiteral("SELECT count(*) FROM dbo.apontamentomeses WHERE apom_grupo = $1 "
                                   "AND date_trunc('month', apom_datainicial) = date_trunc('month', $2::timestamp)"),
                    {sessao.GrupoAtivo(), inicio})
                    .toInt() == 0) {
            const QString f = QStringLiteral("dd/MM/yyyy");
            if (!ShowQuestion(QStringLiteral("O apontamento de %1 a %2 nunca foi iniciado.\r\rDeseja iniciá-lo agora?")
                                  .arg(inicio.toString(f), fim.toString(f))))
                return false;
            // From here on the request counts as a start: the last argument below, !abrir, becomes
            // true. Had the month been found, abrir would stay true and the argument false.
            abrir = false;
        }
    }
    IniciarApontamento(sessao, opcoes, w.dia(), w.mes(), w.ano(), !abrir);
    return true;
}

TfrmCalendario::TfrmCalendario(QWidget* parent) : TfrmTemplateJanelas(parent)
{
    setObjectName(QStringLiteral("frmCalendario"));
    setWindowTitle(QStringLiteral("Calendário"));
    toolBar()->hide();
    // Read once, so the title and the calendar show the same year.
    const int ano = QDate::currentDate().year();
    titleLabel()->setText(QStringLiteral("Calendário ") + QString::number(ano));
    auto* lay = new QVBoxLayout(clientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    WYear1 = new TWYear(clientArea());
    WYear1->setObjectName(QStringLiteral("WYear1"));
    WYear1->setYear(ano);
    lay->addWidget(WYear1);
    // Each month has nine columns; a bold two-digit day needs its width and a margin, or the days run together.
    QFont bold = WYear1->font();
    bold.setBold(true);
    const int cell = QFontMetrics(bold).horizontalAdvance(QStringLiteral("00")) + 8;
    // Three months side by side make 27 cells. A cell of 24 pixels gives 27 x 24 + 6 = 654; with
    // cells of 15 or less the minimum of 420 applies.
    resize(std::max(420, 3 * 9 * cell + 6), 600);
}
