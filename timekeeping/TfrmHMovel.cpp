/*
 * Shows a calendar of whole weeks with the schedule of each day for one or several employees, and
 * writes changes to the selected days. Atualizar is the centre: it reads all the days in one
 * query, merges the employees into m_campos and redraws the cells, and both salvar and
 * ExcluirHorarios end by calling it. m_inicio, the Sunday of the first row, turns a cell into a
 * date, so it has to be set by Atualizar before cells are used. SetFuncionarios supplies the
 * employees, without whom nothing is read or written. The filter panel affects only the schedule
 * picker, not the calendar.
 */
#include "TfrmHMovel.h"
#include "ui_TfrmHMovel.h"

#include "Expedientes.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWHour.h"
#include "TWSessao.h"
#include "WDialogs.h"

#include <optional>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {
const QString kDiferente = QStringLiteral("???");

// Month abbreviations from the program's own table, not the machine's locale.
QString mes(const QDate& d)
{
    static const char* const nomes[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
    // Needs a valid date: month() is 0 for an invalid one, which would index before the table.
    return QString::fromLatin1(nomes[d.month() - 1]);
}

QString textoCodigo(const QString& codigo)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok)
        return codigo;
    if (n == CodigoFeriado)
        return QStringLiteral("FER");
    if (n == CodigoFolga)
        return QStringLiteral("FLG");
    if (n == CodigoDsr)
        return QStringLiteral("DSR");
    // Tested after the special codes, so those keep their names whatever their sign; 0 and other
    // negative codes show as blank.
    if (n <= 0)
        return QString();
    // Pads to three digits: 7 becomes "007", while 1234 stays as it is.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}
}  // namespace

TfrmHMovel::TfrmHMovel(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    TWBindAssociateLabels(this);
    setObjectName(QStringLiteral("frmHMovel"));
    setWindowTitle(QStringLiteral("Calendário de Horários"));
    setTituloVista(QStringLiteral("Calendário de Horários"));
    resize(660, 560);
    // There is nothing to confirm at the end, since each command writes to the database as soon as
    // it is chosen.
    buttons()->setOkVisible(false);
    buttons()->setCaptionCancel(QStringLiteral("Fechar"));

    ui.sgCal->setColumnCount(7);
    ui.sgCal->setRowCount(Semanas);
    ui.sgCal->setHorizontalHeaderLabels({QStringLiteral("Dom"), QStringLiteral("Seg"), QStringLiteral("Ter"),
                                         QStringLiteral("Qua"), QStringLiteral("Qui"), QStringLiteral("Sex"),
                                         QStringLiteral("Sáb")});
    ui.sgCal->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui.sgCal->verticalHeader()->hide();
    // Room for three lines of text: the day number, the code and the marks.
    ui.sgCal->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 3 + 6);
    ui.sgCal->setWordWrap(true);

    pmCal = new QMenu(this);
    pmCal->setObjectName(QStringLiteral("pmCal"));
    pmCal->addActions({ui.acExtra, ui.acExtraFeriado, ui.acDsr, ui.acFolga});
    pmCal->addSeparator();
    pmCal->addAction(ui.acExcluirHorario);
    connect(ui.sgCal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmCal->popup(ui.sgCal->viewport()->mapToGlobal(p)); });
    connect(ui.acExtra, &QAction::triggered, this,
            [this] { GuardedCall([this] { DefinirTipoExtra(QStringLiteral("E")); }); });
    connect(ui.acExtraFeriado, &QAction::triggered, this,
            [this] { GuardedCall([this] { DefinirTipoExtra(QStringLiteral("F")); }); });
    connect(ui.acDsr, &QAction::triggered, this, [this] { GuardedCall([this] { DefinirDsr(); }); });
    connect(ui.acFolga, &QAction::triggered, this, [this] { GuardedCall([this] { AssociarHorario(CodigoFolga); }); });
    connect(ui.acExcluirHorario, &QAction::triggered, this, [this] { GuardedCall([this] { ExcluirHorarios(); }); });
    // A picker value of 0 means there is no schedule to assign, and the click then writes nothing.
    connect(ui.btAssociar, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            if (ui.edHorario->GetValueAsInteger() != 0)
                AssociarHorario(ui.edHorario->GetValueAsInteger());
        });
    });
    connect(ui.edMes, &TWComboDate::OnUserChange, this, [this] { GuardedCall([this] { Atualizar(); }); });
    connect(ui.sgCal, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { setWindowTitle(TextoCelula(r, c)); });

    // The two lists run in parallel: an hour and its next-day box must share the same position,
    // since LerFiltroHorarios receives them as a pair of lists.
    edHora = {ui.edHora11, ui.edHora12, ui.edHora21, ui.edHora22, ui.edHora31, ui.edHora32, ui.edHora41, ui.edHora42};
    cbProxDia = {ui.cbProxDiaHora11, ui.cbProxDiaHora12, ui.cbProxDiaHora21, ui.cbProxDiaHora22,
                 ui.cbProxDiaHora31, ui.cbProxDiaHora32, ui.cbProxDiaHora41, ui.cbProxDiaHora42};
    for (TWHour* h : edHora) {
        h->setHour(QString());
        // Typing an hour only reveals the apply button; the picker is reloaded when that is
        // clicked, and FiltrarHorarios hides it again.
        connect(h, &TWHour::OnUserChange, this, [this] { ui.btAplicarFiltro->setVisible(true); });
    }
    ui.gbFiltro->hide();
    ui.btAplicarFiltro->hide();
    connect(ui.btFiltragem, &QPushButton::clicked, this, [this] { SetFiltroVisivel(ui.gbFiltro->isHidden()); });
    connect(ui.btAplicarFiltro, &QPushButton::clicked, this, [this] { GuardedCall([this] { FiltrarHorarios(); }); });
    FiltrarHorarios();
    QDate ini = m_sessao.DataAp1();
    if (!ini.isValid())
        ini = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the remainder by 7 is the distance back
    // to Sunday: a Wednesday goes back 3 days and a Sunday stays.
    ui.edMes->setDate(ini.addDays(-(ini.dayOfWeek() % 7)));
}

void TfrmHMovel::SetFiltroVisivel(bool visivel)
{
    // The resize below is relative, so repeating the same state would grow or shrink the window
    // again. isHidden is used because a child of a window not yet shown is not visible even when
    // it has not been hidden.
    if (visivel == !ui.gbFiltro->isHidden())
        return;
    // The calendar keeps its height: the window grows by the panel's.
    constexpr int alturaFiltro = 150;
    ui.gbFiltro->setVisible(visivel);
    ui.btFiltragem->setText(visivel ? QStringLiteral("Ocultar filtro de horários")
                                    : QStringLiteral("Exibir filtro de horários"));
    resize(width(), height() + (visivel ? alturaFiltro : -alturaFiltro));
}

void TfrmHMovel::FiltrarHorarios()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    // Remembered because the refill replaces the picker's items.
    const QString escolhido = ui.edHorario->value();
    CarregarComboExpedientes(*conn, m_sessao.GrupoAtivo(), ui.edHorario, true, LerFiltroHorarios(edHora, cbProxDia),
                             TipoExibicaoExpediente(m_sessao.Configuracoes()));
    ui.edHorario->setValue(escolhido);
    ui.btAplicarFiltro->hide();
}

void TfrmHMovel::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda)
{
    m_funcionarios = funcionarios;
    ui.lbFuncionario->setText(legenda);
    Atualizar();
}

// Cells run row by row from m_inicio: row 2, column 3 is 17 days after it.
QDate TfrmHMovel::DiaCelula(int linha, int coluna) const { return m_inicio.addDays(linha * 7 + coluna); }

QString TfrmHMovel::TextoCelula(int linha, int coluna) const
{
    const int i = linha * 7 + coluna;
    QStringList f{DiaCelula(linha, coluna).toString(QStringLiteral("dd/MM/yyyy"))};
    // Before the first load m_campos is empty, so the index is checked and four empty fields stand
    // in.
    f += i < m_campos.size() ? m_campos[i] : QStringList{QString(), QString(), QString(), QString()};
    return f.join(QLatin1Char(';'));
}

void TfrmHMovel::Atualizar()
{
    QDate d = ui.edMes->date();
    if (!d.isValid())
        return;
    m_inicio = d.addDays(-(d.dayOfWeek() % 7));
    // The last day shown, inclusive, hence the minus 1: six weeks would end 41 days after the
    // start.
    const QDate fim = m_inicio.addDays(Semanas * 7 - 1);
    QDate p1 = m_sessao.DataAp1(), p2 = m_sessao.DataAp2();
    // If either end of the period is missing, both are replaced by the month of the chosen date.
    // Its last day is found by stepping one month on and one day back, which copes with months of
    // different lengths.
    if (!p1.isValid() || !p2.isValid()) {
        p1 = QDate(d.year(), d.month(), 1);
        p2 = p1.addMonths(1).addDays(-1);
    }
    // A period within one month reads like "01 à 31/jan"; one that crosses months reads like
    // "21/jan à 20/fev".
    ui.lbPeriodo->setText(p1.month() == p2.month() && p1.year() == p2.year()
                              ? p1.toString(QStringLiteral("dd")) + QStringLiteral(" à ") +
                                    p2.toString(QStringLiteral("dd")) + QStringLiteral("/") + mes(p2)
                              : p1.toString(QStringLiteral("dd/")) + mes(p1) + QStringLiteral(" à ") +
                                    p2.toString(QStringLiteral("dd/")) + mes(p2));

    // Every cell starts as an empty list, so nothing from earlier employees or weeks survives, and
    // a cell without a row shows just its day number.
    m_campos = QVector<QStringList>(Semanas * 7);
    PgConnection* conn = m_sessao.Conexao();
    if (conn && !m_funcionarios.isEmpty()) {
        QVariantList ids;
        for (int f : m_funcionarios)
            ids << f;
        // Every employee and day in one call.
        const PgResult r = conn->exec(
            QStringLiteral(
                "SELECT (d::date - $2::date), coalesce(x.ret, 0), coalesce(x.r_tipoextra, ''), coalesce(x.r_dsr, 0), "
                "coalesce(x.r_tipo_expediente, 0) FROM unnest($1::integer[]) f "
                "CROSS JOIN generate_series($2::timestamp, $3::timestamp, interval '1 day') d "
                "CROSS JOIN LATERAL dbo.expediente_dia_codigo(f, d) x ORDER BY 1, f"),
            {PgArray(PgArray::Integer, ids), m_inicio, fim});
        // Tells the first row of a day, which is stored as it comes, from the later ones, which
        // are compared with what is stored.
        QVector<bool> visto(Semanas * 7, false);
        for (int i = 0; i < r.rowCount(); ++i) {
            // Subtracting two dates in PostgreSQL gives a whole number of days, which is directly
            // the cell index.
            const int cell = r.value(i, 0).toInt();
            if (cell < 0 || cell >= m_campos.size())
                continue;
            const int codigo = r.value(i, 1).toInt();
            // A day with code 0 drops its other three fields, so employees without a schedule that
            // day compare as equal.
            const QStringList v = codigo == 0 ? QStringList{QStringLiteral("0"), QString(), QString(), QString()}
                                              : QStringList{QString::number(codigo), r.value(i, 2).toString().trimmed(),
                                                            QString::number(r.value(i, 3).toInt()),
                                                            QString::number(r.value(i, 4).toInt())};
            if (!visto[cell]) {
                m_campos[cell] = v;
                visto[cell] = true;
                continue;
            }
            for (int k = 0; k < 4; ++k)
                if (m_campos[cell][k] != v[k])
                    m_campos[cell][k] = kDiferente;
        }
    }
    for (int r = 0; r < Semanas; ++r)
        for (int c = 0; c < 7; ++c) {
            const int i = r * 7 + c;
            const QDate dia = DiaCelula(r, c);
            // Guarantees four fields, so the indexes 0 to 3 used below are valid for days without
            // data too.
            const QStringList& v =
                m_campos[i].isEmpty() ? QStringList{QString(), QString(), QString(), QString()} : m_campos[i];
            QStringList marcas;
            if (v[3] == QLatin1String("2"))
                marcas << QStringLiteral("ALT");
            else if (v[3] == QLatin1String("3"))
                marcas << QStringLiteral("ESC");
            if (v[1] == QLatin1String("E") || v[1] == QLatin1String("F"))
                marcas << (v[1] == QLatin1String("E") ? QStringLiteral("Extra") : QStringLiteral("Extra Fer."));
            if (v[2] == QLatin1String("1"))
                marcas << QStringLiteral("DSR");
            QString texto = QString::number(dia.day()) + QStringLiteral("\n") + textoCodigo(v[0]);
            if (!marcas.isEmpty())
                texto += QStringLiteral("\n") + marcas.join(QLatin1Char(' '));
            // Items are created on the first drawing and reused later; setItem hands their
            // ownership to the table.
            QTableWidgetItem* item = ui.sgCal->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                ui.sgCal->setItem(r, c, item);
            }
            item->setText(texto);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Sundays in red; days outside the period and days without an exception lighter.
            const bool fora = dia < p1 || dia > p2;
            QColor cor = c == 0 ? QColor(200, 0, 0) : QColor(Qt::black);
            // Grey for days outside the period takes precedence over the Sunday red.
            if (fora)
                cor = QColor(170, 170, 170);
            else if (v[3] != QLatin1String("2"))
                cor = cor.lighter(c == 0 ? 130 : 100);
            item->setForeground(cor);
            QFont f = item->font();
            f.setBold(v[3] == QLatin1String("2"));
            item->setFont(f);
        }
}

QList<QDate> TfrmHMovel::DiasSelecionados() const
{
    QList<QDate> dias;
    for (const QModelIndex& i : ui.sgCal->selectionModel()->selectedIndexes())
        dias << DiaCelula(i.row(), i.column());
    // The selection model lists cells in no promised order; sorting makes first() the earliest day
    // and the writes run by date.
    std::sort(dias.begin(), dias.end());
    return dias;
}

// Writes one change to every selected day of every employee. Each command passes the single value
// it sets and leaves the other two as null parameters.
void TfrmHMovel::salvar(const QVariant& horario, const QVariant& tipoExtra, const QVariant& dsr)
{
    PgConnection* conn = m_sessao.Conexao();
    const QList<QDate> dias = DiasSelecionados();
    if (!conn || dias.isEmpty() || m_funcionarios.isEmpty())
        return;
    {
        // One transaction of its own, or the caller's.
        std::optional<PgTransaction> t;
        // Begins a transaction only when none is open. Inside a caller's transaction t stays empty
        // and the commit is left to the caller.
        if (!conn->inTransaction())
            t.emplace(*conn);
        // One call per employee and day: 3 employees and 5 days make 15 calls, committed together
        // after the last.
        for (int f : m_funcionarios)
            for (const QDate& d : dias)
                conn->exec(QStringLiteral("SELECT dbo.horario_movel_funcionario_salvar(p_func => $1, p_data => $2, "
                                          "p_horario => $3, p_tipoextra => $4, p_dsr => $5)"),
                           {f, QDateTime(d, QTime(0, 0)), horario, tipoExtra, dsr});
        if (t)
            t->commit();
    }
    // Placed after the block so that a transaction opened here has ended before the calendar is
    // read again.
    Atualizar();
}

void TfrmHMovel::AssociarHorario(int horario) { salvar(horario, QVariant(), QVariant()); }
void TfrmHMovel::DefinirTipoExtra(const QString& tipo) { salvar(QVariant(), tipo, QVariant()); }
void TfrmHMovel::DefinirDsr() { salvar(QVariant(), QVariant(), 1); }

void TfrmHMovel::ExcluirHorarios()
{
    PgConnection* conn = m_sessao.Conexao();
    const QList<QDate> dias = DiasSelecionados();
    if (!conn || dias.isEmpty() || m_funcionarios.isEmpty())
        return;
    const QString pergunta = dias.size() == 1
                                 ? QStringLiteral("Excluir o horário móvel do dia ") +
                                       dias.first().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("?")
                                 : QStringLiteral("Excluir os horários móveis definidos nos dias selecionados?");
    // Asked before the transaction begins, so none is opened here while the dialog waits for an
    // answer.
    if (!ShowQuestion(pergunta))
        return;
    {
        // One transaction of its own, or the caller's.
        std::optional<PgTransaction> t;
        if (!conn->inTransaction())
            t.emplace(*conn);
        // Rows are matched at midnight, the same time of day that salvar passes; a selected day
        // without a row deletes nothing.
        for (int f : m_funcionarios)
            for (const QDate& d : dias)
                conn->exec(QStringLiteral("DELETE FROM dbo.hmovel WHERE hrm_func = $1 AND hrm_data = $2"),
                           {f, QDateTime(d, QTime(0, 0))});
        if (t)
            t->commit();
    }
    Atualizar();
    // Announced without a key, since one delete can cover many rows.
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.hmovel"));
}
