#include "TfrmApontamentoIniciar.h"

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWDateNames.h"
#include "TWFormState.h"
#include "TWLogin.h"
#include "TWSpinEdit.h"
#include "WDialogs.h"

#include <QFontMetrics>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

class MesesDelegate : public QStyledItemDelegate {
public:
    explicit MesesDelegate(TfrmApontamentoIniciar* w) : QStyledItemDelegate(w), m_w(w) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override
    {
        const int mes = TfrmApontamentoIniciar::mesDaCelula(idx.row(), idx.column());
        const QPalette& pal = m_w->palette();
        p->save();
        p->fillRect(opt.rect, pal.color(QPalette::Window));
        QFont f = opt.font;
        QColor text = m_w->corMes(mes);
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
        if (idx.column() < 2)
            p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        if (idx.row() < 3)
            p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        p->restore();
    }

private:
    TfrmApontamentoIniciar* m_w;
};

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TfrmApontamentoIniciar::TfrmApontamentoIniciar(const QDate& dataAp1, QWidget* parent) : TWDialogBase(parent)
{
    setObjectName(QStringLiteral("frmApontamentoIniciar"));
    setWindowTitle(QStringLiteral("Apontamento"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(380, 360);

    QWidget* c = clientArea();
    auto* lay = new QVBoxLayout(c);
    lay->setContentsMargins(12, 10, 12, 8);
    Label2 = captionLabel(c, "Label2", QStringLiteral("Iniciar Novo Apontamento"));
    QFont hf = Label2->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    Label2->setFont(hf);
    lay->addWidget(Label2);

    auto* row = new QHBoxLayout;
    Label1 = captionLabel(c, "Label1", QStringLiteral("Dia base"));
    edDia = new TWSpinEdit(c);
    edDia->setObjectName(QStringLiteral("edDia"));
    edDia->setMin(1);
    edDia->setMax(31);
    Label4 = captionLabel(c, "Label4", QStringLiteral("Ano"));
    edAno = new TWSpinEdit(c);
    edAno->setObjectName(QStringLiteral("edAno"));
    // the dates of the day tables end in June 2079: the period must fit before that
    edAno->setMin(1900);
    edAno->setMax(2078);
    row->addWidget(Label1);
    row->addWidget(edDia);
    row->addSpacing(16);
    row->addWidget(Label4);
    row->addWidget(edAno);
    row->addStretch(1);
    lay->addLayout(row);

    sgMeses = new QTableWidget(4, 3, c);
    sgMeses->setObjectName(QStringLiteral("sgMeses"));
    sgMeses->horizontalHeader()->hide();
    sgMeses->verticalHeader()->hide();
    sgMeses->setShowGrid(false);
    sgMeses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMeses->setSelectionMode(QAbstractItemView::NoSelection);
    sgMeses->setFocusPolicy(Qt::StrongFocus);
    sgMeses->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    sgMeses->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgMeses->verticalHeader()->setDefaultSectionSize(40);
    sgMeses->setFixedHeight(4 * 40 + 2 * sgMeses->frameWidth());
    sgMeses->setItemDelegate(new MesesDelegate(this));
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 3; ++col)
            sgMeses->setItem(r, col, new QTableWidgetItem(MonthShortName(mesDaCelula(r, col))));
    lay->addWidget(sgMeses);

    lbPeriodo = captionLabel(c, "lbPeriodo", QStringLiteral("-"));
    QFont pf = lbPeriodo->font();
    pf.setBold(true);
    lbPeriodo->setFont(pf);
    lbPeriodo->setAlignment(Qt::AlignCenter);
    lay->addWidget(lbPeriodo);
    lay->addStretch(1);

    WFormState1 = new TWFormState(this);

    // on create: the open period's start, else day 1 of the current month
    const QDate base = dataAp1.isValid() ? dataAp1 : QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    m_ano = base.year();
    m_mes = base.month();
    edAno->setPosition(m_ano);
    edDia->setPosition(base.day());

    connect(edDia, &QSpinBox::valueChanged, this, [this] { atualizarPeriodo(); });
    connect(edAno, &QSpinBox::valueChanged, this, [this](int v) {
        m_ano = v;
        atualizarPeriodo();
        sgMeses->viewport()->update();
    });
    connect(sgMeses, &QTableWidget::cellClicked, this, [this](int r, int col) { sgMesesClick(r, col); });
    connect(sgMeses, &QTableWidget::cellDoubleClicked, this, [this](int r, int col) { sgMesesDblClick(r, col); });
    atualizarPeriodo();
}

int TfrmApontamentoIniciar::dia() const { return edDia->position(); }

void TfrmApontamentoIniciar::sgMesesClick(int row, int col)
{
    if (row < 0 || row > 3 || col < 0 || col > 2)
        return;
    m_mes = mesDaCelula(row, col);
    sgMeses->viewport()->update();
    atualizarPeriodo();
}

void TfrmApontamentoIniciar::sgMesesDblClick(int row, int col)
{
    sgMesesClick(row, col);
    WButtonsDialog1->clickOk();
}

QColor TfrmApontamentoIniciar::corMes(int mes) const
{
    const QDate hoje = QDate::currentDate();
    if (m_ano > hoje.year() || (m_ano == hoje.year() && mes > hoje.month()))
        return QColor(192, 192, 192);
    return palette().color(QPalette::WindowText);
}

QString TfrmApontamentoIniciar::dataPeriodo(const QDate& d)
{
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
    if (!inicio.isValid())
        return QStringLiteral("-");
    return dataPeriodo(inicio) + QStringLiteral(" - ") + dataPeriodo(fim);
}

void TfrmApontamentoIniciar::atualizarPeriodo() { lbPeriodo->setText(textoPeriodo()); }

bool ExecutarApontamentoIniciar(TApontamentoContexto& ctx, bool abrir, QWidget* parent)
{
    if (ctx.Login)
        ctx.Login->CheckAccess(QStringLiteral("003.001"));
    TfrmApontamentoIniciar w(ctx.DataAp1, parent ? parent : MainForm());
    if (abrir)
        w.Label2->setText(QStringLiteral("Abrir Apontamento"));
    if (w.exec() != QDialog::Accepted)
        return false;
    if (abrir && ctx.Conn) {
        // Opening a month that was never started would only show it empty: offer to start it.
        QDate inicio, fim;
        CalcularPeriodoApontamento(w.dia(), w.mes(), w.ano(), inicio, fim);
        if (inicio.isValid() &&
            ctx.Conn->scalar(QStringLiteral("SELECT count(*) FROM dbo.apontamentomeses WHERE apom_grupo = $1 "
                                            "AND date_trunc('month', apom_datainicial) = date_trunc('month', $2::timestamp)"),
                             {ctx.GrupoAtivo, inicio})
                    .toInt() == 0) {
            const QString f = QStringLiteral("dd/MM/yyyy");
            if (!ShowQuestion(QStringLiteral("O apontamento de %1 a %2 nunca foi iniciado.\r\rDeseja iniciá-lo agora?")
                                  .arg(inicio.toString(f), fim.toString(f))))
                return false;
            abrir = false;
        }
    }
    IniciarApontamento(ctx, w.dia(), w.mes(), w.ano(), !abrir);
    return true;
}

TfrmCalendario::TfrmCalendario(QWidget* parent) : TfrmTemplateJanelas(parent)
{
    setObjectName(QStringLiteral("frmCalendario"));
    setWindowTitle(QStringLiteral("Calendário"));
    toolBar()->hide();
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
    resize(std::max(420, 3 * 9 * cell + 6), 600);
}
