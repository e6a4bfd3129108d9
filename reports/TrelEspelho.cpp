/*
 * Lays out the timesheet of the employees listed in dbtfuncionarios, in one of two layouts, and
 * hands the pages to a sink one at a time. funcionarios reads the employees and escrever takes
 * them in batches: enviar sends a batch's statements, receber takes the results in the same order
 * and splits them by employee, and espelho1 or espelho2 draws each employee through Pages. The
 * public functions differ mainly in where the pages go: any sink, a report in memory, a PDF, or a
 * preview source that lays pages out again on demand.
 */
#include "TrelEspelho.h"

#include "PgConnection.h"
#include "PgPipeline.h"
#include "RelatorioPadrao.h"
#include "TWPreview.h"
#include "WErrors.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace {

// Arial of the report forms: Liberation Sans has the same metrics.
const QString Fonte = QStringLiteral("Liberation Sans");
const QString EspelhoTitulo = QStringLiteral("Espelho de Ponto");

// An invalid date gives an empty text, so a caption such as "Demissão: " is printed with nothing
// after it.
QString fmtDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Builds pages top-down inside the page body. Only the page being laid out is held: it goes to
// the sink when the next one begins, or at the end.
class Pages {
public:
    // No page is open yet, so newPage must come before any drawing. Items added earlier would be
    // lost, because flush hands over nothing that was not opened and then resets the page.
    Pages(const QRectF& body, WReportSink& sink) : m_sink(sink), m_body(body) {}

    void newPage()
    {
        flush();
        m_open = true;
        ++m_count;
        // The cursor is at the top and the page already counted when onOpen runs.
        m_y = m_body.top();
        if (onOpen)
            onOpen();
    }
    // Hands the open page over.
    void flush()
    {
        // With no page open the sink gets nothing, so a run without employees yields no page and a
        // repeated flush adds none. The page is built anew after the move, since a moved-from
        // object must not be relied on to be empty.
        if (m_open)
            m_sink.addPage(std::move(m_page));
        m_page = WReportPage();
        m_open = false;
    }
    bool started() const { return m_count > 0; }
    std::function<void()> onOpen;  // each page as it begins
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    void down(double h) { m_y += h; }
    double left() const { return m_body.left(); }
    double width() const { return m_body.width(); }
    double bottom() const { return m_body.bottom(); }
    // Measures from the cursor: at 700 with the bottom at 710, a height of 10 fits and 11 does
    // not. It opens no page; the caller decides that.
    bool fits(double h) const { return m_y + h <= m_body.bottom(); }

    // Puts one line of text at the cursor's height and leaves the cursor there, so several texts
    // can share a row; the caller goes on with down(). The size is given in points and stored in
    // pixels.
    void text(double x, double w, double h, const QString& s, int pt = 7, bool bold = false,
              int align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        WReportItem it;
        it.type = WReportItem::Text;
        it.rect = QRectF(x, m_y, w, h);
        it.text = s;
        it.family = Fonte;
        it.pixelSize = PointsToPixels(pt);
        it.bold = bold;
        it.align = align;
        m_page.items.append(std::move(it));
    }
    // Takes page coordinates and ignores the cursor, unlike text. The two ends are kept as the
    // corners of a rectangle, whose height is 0 for a level line.
    void line(double x1, double y1, double x2, double y2)
    {
        WReportItem it;
        it.type = WReportItem::Line;
        it.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        m_page.items.append(std::move(it));
    }
    void rect(double x, double y, double w, double h, const QColor& fill = QColor())
    {
        WReportItem it;
        it.type = WReportItem::Rect;
        it.rect = QRectF(x, y, w, h);
        it.fill = fill;
        m_page.items.append(std::move(it));
    }

private:
    WReportSink& m_sink;
    QRectF m_body;
    WReportPage m_page;
    bool m_open = false;
    int m_count = 0;
    double m_y = 0;
};

// The rows of one employee inside the result of a batch of employees, whose first column holds the
// employee: value(i, c) reads column c of the employee's i-th row as the one-employee query has it.
class Linhas {
public:
    // Has no result and 0 rows. QHash::value returns this for an employee without rows, so a loop
    // bounded by rowCount() does not reach the null pointer.
    Linhas() = default;
    Linhas(const PgResult* r, int begin, int end) : m_r(r), m_begin(begin), m_end(end) {}
    int rowCount() const { return m_end - m_begin; }
    // The added 1 skips the employee column: in a run that begins at row 40, value(2, 0) reads row
    // 42, column 1 of the batch result. The row is not checked against the end of the run, so
    // callers must stay below rowCount().
    PgValue value(int row, int col) const { return m_r->value(m_begin + row, col + 1); }

private:
    const PgResult* m_r = nullptr;
    int m_begin = 0, m_end = 0;
};

// Each employee's run of rows in a batch result ordered by employee.
QHash<int, Linhas> porFuncionario(const PgResult& r)
{
    // One pass, with i at the first row of a run and j just past it: rows of employees 7, 7, 9
    // give 7 the range 0 to 2 and 9 the range 2 to 3. Rows of one employee must be adjacent, as a
    // later run would replace the earlier one in the hash. The entries point into r, so r must
    // outlive them and stay in place.
    QHash<int, Linhas> out;
    for (int i = 0; i < r.rowCount();) {
        const int func = r.value(i, 0).toInt();
        int j = i + 1;
        while (j < r.rowCount() && r.value(j, 0).toInt() == func)
            ++j;
        out.insert(func, Linhas(&r, i, j));
        i = j;
    }
    return out;
}

// The employees' keys as one integer[] parameter.
QVariant chaves(const QList<int>& ids)
{
    // Passing the keys as an array lets one statement text serve batches of any size.
    QVariantList v;
    for (int id : ids)
        v << id;
    return PgArray(PgArray::Integer, v);
}

// The head of one timesheet. empCnpj is filled for layout 1 and depto for layout 2, each empty in
// the other; grupo decides which variables statement of the batch the employee goes into.
struct Funcionario {
    int ind = 0;
    int grupo = 0;
    QString nome, pis, reg, cargo, depto;
    QDate adm, dem;
    QString empNome, empEndereco, empEndereco2, empCnpj;
};

// The keys must be in dbtfuncionarios on this connection before the call. Ordering by name and
// then by key fixes the order of employees who share a name, which in turn fixes the order of the
// pages.
QVector<Funcionario> funcionarios(PgConnection& db, int tipo)
{
    // Layout 1 names the employee's company unit; layout 2 the employer of the parameter table or
    // the group. Address parts are joined with "||": one missing part blanks the line, as before.
    const QString sql =
        tipo == 2
            ? QStringLiteral("SELECT f.func_ind, btrim(f.func_nome), btrim(f.func_pis), btrim(f.func_reg), "
                             "rtrim(c.car_descricao), "
                             " f.func_dt_adm::date, f.func_dt_dem::date, "
                             " CASE WHEN coalesce(p.par_emp_usar_emp_grupo, 0) = 0 THEN rtrim(p.par_emp_razao_social) "
                             "ELSE rtrim(g.gru_descricao) END, "
                             " CASE WHEN coalesce(p.par_emp_usar_emp_grupo, 0) = 0 THEN rtrim(p.par_emp_endereco) ELSE "
                             "rtrim(g.gru_endereco) END, "
                             " CASE WHEN coalesce(p.par_emp_usar_emp_grupo, 0) = 0 "
                             "      THEN rtrim(p.par_emp_cep) || '  ' || rtrim(p.par_emp_bairro) || '  ' || "
                             "rtrim(p.par_emp_cidade) || '  ' || rtrim(p.par_emp_uf) "
                             "      ELSE rtrim(g.gru_cep) || '  ' || rtrim(g.gru_bairro) || '  ' || "
                             "rtrim(g.gru_cidade) || '  ' || rtrim(g.gru_uf) END, "
                             " NULL::text, rtrim(e.emp_nome), dbo.fn_get_grupo_funcionario(f.func_ind) "
                             "FROM dbo.funcionarios f "
                             "LEFT JOIN dbo.empresas e ON e.emp_ind = f.func_empresa "
                             "LEFT JOIN dbo.grupos g ON g.gru_ind = e.emp_grupo "
                             "LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam "
                             "LEFT JOIN dbo.cargos c ON c.car_ind = f.func_cargo "
                             "WHERE f.func_ind IN (SELECT func FROM dbtfuncionarios) ORDER BY f.func_nome, f.func_ind")
            : QStringLiteral("SELECT f.func_ind, btrim(f.func_nome), btrim(f.func_pis), btrim(f.func_reg), "
                             "rtrim(c.car_descricao), "
                             " f.func_dt_adm::date, f.func_dt_dem::date, rtrim(e.emp_nome), rtrim(e.emp_endereco), "
                             " rtrim(e.emp_cep) || '  ' || rtrim(e.emp_bairro) || '  ' || rtrim(e.emp_cidade) || '  ' "
                             "|| rtrim(e.emp_uf), "
                             " rtrim(e.emp_cnpj), NULL::text, dbo.fn_get_grupo_funcionario(f.func_ind) "
                             "FROM dbo.funcionarios f "
                             "LEFT JOIN dbo.empresas e ON e.emp_ind = dbo.fn_getempresa(f.func_empresa) "
                             "LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam "
                             "LEFT JOIN dbo.cargos c ON c.car_ind = f.func_cargo "
                             "WHERE f.func_ind IN (SELECT func FROM dbtfuncionarios) ORDER BY f.func_nome, f.func_ind");
    // Both statements return the same 13 columns in the same order, with NULL::text in the place
    // of the one a layout does not use, so a single loop reads either. A column added to one must
    // be added to the other.
    const PgResult r = db.exec(sql);
    QVector<Funcionario> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        Funcionario f;
        f.ind = r.value(i, 0).toInt();
        f.nome = r.value(i, 1).toString();
        f.pis = r.value(i, 2).toString();
        f.reg = r.value(i, 3).toString();
        f.cargo = r.value(i, 4).toString();
        f.adm = r.value(i, 5).toDate();
        f.dem = r.value(i, 6).toDate();
        f.empNome = r.value(i, 7).toString();
        f.empEndereco = r.value(i, 8).toString();
        f.empEndereco2 = r.value(i, 9).toString();
        f.empCnpj = r.value(i, 10).toString();
        f.depto = r.value(i, 11).toString();
        f.grupo = r.value(i, 12).toInt();
        out.append(f);
    }
    return out;
}

// A column of captions and a column of values; returns its height.
double block(Pages& pg, double x, double capW, double valW, const QString& title, const EspelhoPares& pares)
{
    // The title takes one line and each pair another, so 4 pairs give a height of 55 and no pairs
    // give 11.
    const double h = 11;
    const double y0 = pg.y();
    pg.text(x, capW + valW, h, title, 7, true);
    pg.down(h);
    for (const auto& p : pares) {
        pg.text(x, capW, h, p.first, 7);
        pg.text(x + capW, valW, h, p.second, 7, false, Qt::AlignRight | Qt::AlignVCenter);
        pg.down(h);
    }
    const double used = pg.y() - y0;
    // The cursor goes back to where the block began, so a second block can be drawn beside it; the
    // caller then moves down by the larger of the two heights.
    pg.setY(y0);
    return used;
}

void signature(Pages& pg, const QString& nome)
{
    // The steps below add up to 24 + 30 + 2 + 14 = 70. The callers reserve 80 for it when they
    // test whether the rest fits, so a taller signature needs a larger reserve there too.
    const double w = 300;
    const double x = pg.left() + (pg.width() - w) / 2;
    pg.down(24);
    pg.text(x, w, 12, QStringLiteral("Reconheço a exatidão dessas anotações"), 8, false, Qt::AlignCenter);
    pg.down(30);
    pg.line(x, pg.y(), x + w, pg.y());
    pg.down(2);
    pg.text(x, w, 12, nome, 8, false, Qt::AlignCenter);
    pg.down(14);
}

// ---- the per-employee queries, each run for a batch of employees --------------------------------

// The employee leads every row; each procedure's own row order is kept within its employee.
// The timesheet lines come employee after employee, each in the procedure's own order.
const QString SqlLinhas = QStringLiteral("SELECT e.\"ESP_FUNC\", e.* FROM dbo.rst_espelho_lote(p_funcs => "
                                         "$1::integer[], p_datainicial => $2, p_datafinal => $3) e");
// The employee comes first, as porFuncionario and Linhas expect. There is no ORDER BY, so the
// split depends on the function returning each employee's rows together.
const QString SqlResultados = QStringLiteral(
    "SELECT r.func, r.\"DESCRICAO\", r.\"VALOR\" FROM dbo.rst_resultados_detalhes_lote(p_funcs => $1::integer[], "
    "p_datainicial => $2, p_datafinal => $3) r");
// The variables of employees of one group in one computation: each employee's rows as on its own.
const QString SqlVariaveis = QStringLiteral(
    "SELECT v.\"VAR_FUNC\", v.\"EVE_COD\", v.\"EVE_DESCRICAO\", v.\"VAR_VALOR\", v.\"VAR_HORAS\" "
    "FROM dbo.rst_variaveis(p_funcs => $1::integer[], p_datainicial => $2, p_datafinal => $3) WITH ORDINALITY v "
    "ORDER BY v.\"VAR_FUNC\", v.ordinality");
// DISTINCT leaves one row per schedule however many days used it. The plain int_cod is selected
// because PostgreSQL requires the ORDER BY expressions of a SELECT DISTINCT in its list;
// jornadasEspelho prints the padded code in the next column.
const QString SqlJornadas = QStringLiteral(
    "SELECT DISTINCT a.apo_func, e.int_cod, dbo.fn_zerodigit(e.int_cod, 4), dbo.fn_gettimefull(e.int_hora1), "
    "dbo.fn_gettimefull(e.int_hora2), "
    " dbo.fn_gettimefull(e.int_hora3), dbo.fn_gettimefull(e.int_hora4), btrim(e.int_hora1_fiscalizacao), "
    " btrim(e.int_hora2_fiscalizacao), e.int_tipotempo, btrim(e.int_hv) "
    "FROM dbo.expedientes e JOIN dbo.aponta a ON a.apo_h = e.int_ind "
    "WHERE a.apo_func = ANY ($1::integer[]) AND a.apo_data BETWEEN $2 AND $3 ORDER BY a.apo_func, e.int_cod");
// Ext and Atr are the day's overtime and what it lacked wherever they went: what is left to be paid
// or discounted and what the day moved to the hour bank (its overtime credits, automatic or by hand,
// counted before the bank's increase; its absence and discount debits).
const QString SqlDias2 = QStringLiteral(
    "SELECT a.apo_func, a.apo_data::date, dbo.fn_gettime(a.apo_marcacao1), dbo.fn_gettime(a.apo_marcacao2), "
    " dbo.fn_gettime(a.apo_marcacao3), dbo.fn_gettime(a.apo_marcacao4), "
    " dbo.fn_gettime5nullzero(c.cal_trab), "
    " dbo.fn_gettime5nullzero(dbo.sdt_from_minutes(dbo.sdt_minutes(c.cal_extra) + dbo.sdt_minutes(c.cal_extraf) "
    "                          + dbo.sdt_minutes(c.cal_extran) + dbo.sdt_minutes(c.cal_extranf) "
    "                          + coalesce(b.extras, 0))), "
    " dbo.fn_gettime5nullzero(dbo.sdt_from_minutes(dbo.sdt_minutes(c.cal_desconto) + coalesce(b.debitos, 0))), "
    " dbo.fn_gettime5nullzero(c.cal_abono) "
    "FROM dbo.aponta a JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data "
    "LEFT JOIN (SELECT b.bco_func, b.bco_data::date AS dia, "
    "                  sum(dbo.fn_hourlongtominute(coalesce(b.bco_valorsemacrescimo, b.bco_valor))) "
    "                    FILTER (WHERE dbo.tk_bco_extra_automatica(b.bco_status) "
    "                               OR dbo.tk_bco_extra_manual(b.bco_status))::integer AS extras, "
    "                  sum(abs(dbo.fn_hourlongtominute(b.bco_valor))) "
    "                    FILTER (WHERE b.bco_status IN (dbo.tk_bco_falta(), dbo.tk_bco_desc(), "
    "                                                   dbo.tk_bco_falta_manual(), dbo.tk_bco_desc_manual()))::integer "
    "                    AS debitos "
    "             FROM dbo.bcohoras b "
    "            WHERE b.bco_func = ANY ($1::integer[]) AND b.bco_data >= $2::date AND b.bco_data < $3::date + 1 "
    "            GROUP BY b.bco_func, b.bco_data::date) b ON b.bco_func = a.apo_func AND b.dia = a.apo_data::date "
    "WHERE a.apo_func = ANY ($1::integer[]) AND a.apo_data BETWEEN $2 AND $3 ORDER BY a.apo_func, a.apo_data");

// Captions and values of the employee's rows of each batch query (defined beside their one-employee forms).
EspelhoPares resultadosEspelho(const Linhas& r, int limit);
EspelhoPares variaveisEspelho(const Linhas& r, int limit);
QStringList jornadasEspelho(const Linhas& r);

// What the timesheets of a batch of employees read: one query each, split by employee.
struct Lote {
    // The hashes below hold pointers to these results, so a Lote must not be copied or moved once
    // receber has filled it.
    PgResult linhas, jornadas, resultados, dias;
    // A deque, because push_back leaves its existing elements where they are; a vector could move
    // them as it grows and leave the entries of porVariaveis dangling.
    std::deque<PgResult> variaveis;  // one per group of the batch
    QHash<int, Linhas> porLinhas, porJornadas, porResultados, porVariaveis, porDias;
    // Column numbers as Linhas::value counts them, without the leading employee column; campos
    // follows the order of Campos1, and data is the column that tells one day from the next.
    int campos[14] = {};
    int data = 0;
};

// Employees per batch: few statements, and a batch's rows stay small.
constexpr int LoteFuncionarios = 50;

// One name per printed column of layout 1. The order must match Cols1 and the titles in header1,
// since the three are tied together by index alone.
const char* const Campos1[] = {"ESP_DIA_C",
                               "ESP_MARCACOES",
                               "ESP_JORNADA1_ENTRADA_C",
                               "ESP_JORNADA1_SAIDA_C",
                               "ESP_JORNADA2_ENTRADA_C",
                               "ESP_JORNADA2_SAIDA_C",
                               "ESP_H",
                               "ESP_MARCACAO_HORA",
                               "ESP_MARCACAO_OCORRENCIA",
                               "ESP_MARCACAO_MOTIVO",
                               "ESP_EXTRA1_INICIO",
                               "ESP_EXTRA1_FIM",
                               "ESP_EXTRA4_INICIO",
                               "ESP_EXTRA4_FIM"};

// The statements of a batch, on their way to the server: sent before the batch before it is laid
// out, so the server computes these rows while the client lays out those pages.
struct Pedido {
    explicit Pedido(PgConnection& db) : p(db) {}
    PgPipeline p;
    // Kept in the order the statements were added, so receber knows how many variables results to
    // take.
    QList<int> grupos;  // the groups of the batch, one variables statement each
};

// Queues the statements one batch needs and sends them without waiting for the rows. ids and
// grupos run in parallel: grupos[i] is the group of ids[i]. The conditions and their order are
// repeated in receber, and a change in one has to be made in the other, or a result would be taken
// for the wrong statement.
std::unique_ptr<Pedido> enviar(PgConnection& db, const QList<int>& ids, const QList<int>& grupos, const QDate& ini,
                               const QDate& fim, const EspelhoConfig& cfg)
{
    auto e = std::make_unique<Pedido>(db);
    const QVariantList p{chaves(ids), ini, fim};
    if (cfg.tipo == 2) {
        e->p.add(SqlDias2, p);
    } else {
        e->p.add(SqlLinhas, p);
        e->p.add(SqlJornadas, p);
    }
    if (cfg.tipo == 2 || cfg.exibirResultados)
        e->p.add(SqlResultados, p);
    if (cfg.tipo == 2 || cfg.exibirVariaveis) {
        // the variables are computed per group (the group's settings apply to all of its list)
        for (int g : grupos) {
            // A group already handled is skipped, since its statement took in its employees from
            // the whole batch. Groups 3, 5, 3 give two statements: the first with employees one
            // and three, the second with employee two.
            if (e->grupos.contains(g))
                continue;
            e->grupos << g;
            QList<int> doGrupo;
            for (qsizetype i = 0; i < ids.size(); ++i)
                if (grupos[i] == g)
                    doGrupo << ids[i];
            e->p.add(SqlVariaveis, {chaves(doGrupo), ini, fim});
        }
    }
    e->p.send();
    return e;
}

// The batch's rows, in the order enviar sent their statements.
void receber(Lote& l, Pedido& e, const EspelhoConfig& cfg)
{
    // Each take() returns the next result in sending order. A result is stored in l before it is
    // split, because porFuncionario keeps pointers to the object it is given.
    if (cfg.tipo == 2) {
        l.dias = e.p.take();
        l.porDias = porFuncionario(l.dias);
    } else {
        l.linhas = e.p.take();
        l.porLinhas = porFuncionario(l.linhas);
        // The names are looked up once per batch instead of once per cell. One is subtracted
        // because Linhas::value adds it back: a field at column 6 of the result is stored as 5.
        // The max keeps the stored number from falling below 0.
        for (int c = 0; c < 14; ++c)
            l.campos[c] = std::max(0, l.linhas.columnIndex(QString::fromLatin1(Campos1[c])) - 1);
        l.data = std::max(0, l.linhas.columnIndex(QStringLiteral("ESP_DATA")) - 1);
        l.jornadas = e.p.take();
        l.porJornadas = porFuncionario(l.jornadas);
    }
    if (cfg.tipo == 2 || cfg.exibirResultados) {
        l.resultados = e.p.take();
        l.porResultados = porFuncionario(l.resultados);
    }
    for (qsizetype g = 0; g < e.grupos.size(); ++g) {
        // Stored first and split from back(), so the pointers refer to the element in the deque
        // and not to a temporary. Each employee was sent under one group, so merging the hashes
        // does not overwrite entries.
        l.variaveis.push_back(e.p.take());
        l.porVariaveis.insert(porFuncionario(l.variaveis.back()));
    }
}

// ---- layout 1 ----------------------------------------------------------------------------------

struct Col {
    // The 14 widths in Cols1 add up to 718. To widen one column another must give way, or the
    // table changes its width while the rules around it still follow the body.
    double w;
    int align;
};
// Dia, Marcações, 1° E S, 2° E S, CH, Hora, Ocor., Motivo, Extras 1 (ini fim), Extras 2 (ini fim)
const Col Cols1[] = {{22, Qt::AlignCenter}, {138, Qt::AlignLeft},  {34, Qt::AlignCenter}, {34, Qt::AlignCenter},
                     {34, Qt::AlignCenter}, {34, Qt::AlignCenter}, {30, Qt::AlignCenter}, {34, Qt::AlignCenter},
                     {26, Qt::AlignCenter}, {180, Qt::AlignLeft},  {38, Qt::AlignCenter}, {38, Qt::AlignCenter},
                     {38, Qt::AlignCenter}, {38, Qt::AlignCenter}};

// Draws the head from the cursor down and leaves the cursor at the first table row. Its height is
// not fixed, as each contractual schedule adds a line of 10; espelho1 repeats it on every page of
// the employee.
void header1(Pages& pg, const Funcionario& f, const QString& periodo, const QString& emissao,
             const QStringList& jornadas)
{
    const double x = pg.left(), w = pg.width();
    pg.text(x, 250, 18, QStringLiteral("Espelho de Ponto"), 13, true);
    pg.text(x + 250, 260, 18, periodo, 8, false, Qt::AlignCenter);
    pg.text(x + 510, w - 510, 18, QStringLiteral("Emissão: ") + emissao, 7, false, Qt::AlignRight | Qt::AlignVCenter);
    pg.down(22);
    pg.line(x, pg.y(), x + w, pg.y());
    pg.down(3);
    pg.text(x, w, 12, f.empNome, 8, true);
    pg.down(12);
    pg.text(x, w, 11, f.empEndereco, 7);
    pg.down(11);
    pg.text(x, w - 200, 11, f.empEndereco2, 7);
    pg.text(x + w - 200, 200, 11, f.empCnpj, 7, false, Qt::AlignRight | Qt::AlignVCenter);
    pg.down(14);
    pg.line(x, pg.y(), x + w, pg.y());
    pg.down(3);
    pg.text(x, 320, 12, QStringLiteral("Funcionário: ") + f.nome, 8, true);
    pg.text(x + 320, 130, 12, QStringLiteral("Registro: ") + f.reg, 7);
    pg.text(x + 450, 134, 12, QStringLiteral("Admissão: ") + fmtDate(f.adm), 7);
    pg.text(x + 584, w - 584, 12, QStringLiteral("Demissão: ") + fmtDate(f.dem), 7);
    pg.down(12);
    pg.text(x, 320, 12, QStringLiteral("Pis: ") + f.pis, 7);
    pg.text(x + 320, w - 320, 12, QStringLiteral("Cargo: ") + f.cargo, 7);
    pg.down(15);
    pg.text(x, w, 11, QStringLiteral("Horários Contratuais"), 7, true);
    pg.down(11);
    for (const QString& j : jornadas) {
        pg.text(x + 10, w - 10, 10, j, 7);
        pg.down(10);
    }
    pg.down(4);

    // column titles in two rows
    const double top = pg.y(), h = 12;
    // The 15 edges of the 14 columns: column i runs from cx[i] to cx[i + 1]. With the widths 22
    // and 138, cx[1] is x + 22 and cx[2] is x + 160.
    double cx[15];
    cx[0] = x;
    for (int i = 0; i < 14; ++i)
        cx[i + 1] = cx[i] + Cols1[i].w;
    pg.rect(x, top, w, 2 * h, QColor(235, 235, 235));
    // report texts are single lines: a two-line title is two texts
    auto title = [&](int c1, int c2, int row, int rows, const QString& s) {
        const QStringList parts = s.split(u'\n');
        // The lines share the height of the rows they span. "Extras e/ou\nBanco Horas" over 2 rows
        // of 12 gives two lines of 12 each, while "Dia" over the same rows is one line centred in
        // 24.
        const double ph = rows * h / parts.size();
        for (int i = 0; i < parts.size(); ++i) {
            pg.setY(top + row * h + i * ph);
            pg.text(cx[c1], cx[c2 + 1] - cx[c1], ph, parts[i], 6, true, Qt::AlignCenter);
        }
    };
    title(0, 0, 0, 2, QStringLiteral("Dia"));
    title(1, 1, 0, 2, QStringLiteral("Marcações no REP"));
    title(2, 5, 0, 1, QStringLiteral("Jornada Realizada"));
    title(2, 3, 1, 1, QStringLiteral("1° Período"));
    title(4, 5, 1, 1, QStringLiteral("2° Período"));
    title(6, 6, 0, 2, QStringLiteral("CH"));
    title(7, 9, 0, 1, QStringLiteral("Tratamento sobre os dados originais"));
    title(7, 7, 1, 1, QStringLiteral("Hora"));
    title(8, 8, 1, 1, QStringLiteral("Ocor."));
    title(9, 9, 1, 1, QStringLiteral("Motivo"));
    title(10, 11, 0, 2, QStringLiteral("Extras e/ou\nBanco Horas"));
    title(12, 13, 0, 2, QStringLiteral("Extras e/ou\nBanco Horas"));
    // Borders between groups run through both title rows; the ones in the next loop divide a group
    // and begin under its caption, in the second row.
    for (int c : {1, 2, 6, 7, 10, 12})
        pg.line(cx[c], top, cx[c], top + 2 * h);
    for (int c : {4, 8, 9})
        pg.line(cx[c], top + h, cx[c], top + 2 * h);
    pg.line(cx[2], top + h, cx[6], top + h);
    pg.line(cx[7], top + h, cx[10], top + h);
    // title moved the cursor about, so it is set here to the end of the titles, where the first
    // row goes.
    pg.setY(top + 2 * h);
}

void espelho1(Pages& pg, const Lote& l, const Funcionario& f, const EspelhoConfig& cfg, const QString& periodo,
              const QString& emissao)
{
    const Linhas r = l.porLinhas.value(f.ind);
    const QStringList jornadas = jornadasEspelho(l.porJornadas.value(f.ind));
    const EspelhoPares res =
        cfg.exibirResultados ? resultadosEspelho(l.porResultados.value(f.ind), 100) : EspelhoPares();
    const EspelhoPares var = cfg.exibirVariaveis ? variaveisEspelho(l.porVariaveis.value(f.ind), 100) : EspelhoPares();

    // Each employee begins on a new page, even one without rows. That is what lets EspelhoFonte
    // start a run at any employee and obtain the same pages.
    pg.newPage();
    header1(pg, f, periodo, emissao, jornadas);
    const double h = 11;
    for (int i = 0; i < r.rowCount(); ++i) {
        // Tested before a row is drawn, so a row is not split. The rule closes the table on the
        // page being left, and the new page repeats the head.
        if (!pg.fits(h)) {
            pg.line(pg.left(), pg.y(), pg.left() + pg.width(), pg.y());
            pg.newPage();
            header1(pg, f, periodo, emissao, jornadas);
        }
        double x = pg.left();
        for (int c = 0; c < 14; ++c) {
            // The cell is inset by 2 on each side so that texts of neighbouring columns do not
            // touch.
            const QString v = r.value(i, l.campos[c]).toString().trimmed();
            pg.text(x + 2, Cols1[c].w - 4, h, v, 6, false, Cols1[c].align | Qt::AlignVCenter);
            x += Cols1[c].w;
        }
        // a thin rule between days
        if (i + 1 == r.rowCount() || r.value(i + 1, l.data).toString() != r.value(i, l.data).toString())
            pg.line(pg.left(), pg.y() + h, pg.left() + pg.width(), pg.y() + h);
        pg.down(h);
    }
    pg.line(pg.left(), pg.y(), pg.left() + pg.width(), pg.y());
    pg.down(8);

    // results and variables side by side; variables at the left edge when results are off
    const double need = 11.0 * (std::max(res.size(), var.size()) + 1) + 80;
    // Keeps the blocks and the signature together on one page. With 10 results and 4 variables the
    // need is 11 * (10 + 1) + 80 = 201: the longer block with its title, then the reserve for the
    // signature.
    if (!pg.fits(need)) {
        pg.newPage();
        header1(pg, f, periodo, emissao, jornadas);
        pg.down(8);
    }
    // Stays 0 when both blocks are off, so the signature follows the table directly.
    double hb = 0;
    if (cfg.exibirResultados)
        hb = block(pg, pg.left() + 5, 228, 60, QStringLiteral("Resultados"), res);
    if (cfg.exibirVariaveis)
        hb = std::max(
            hb, block(pg, pg.left() + (cfg.exibirResultados ? 360 : 5), 228, 70, QStringLiteral("Variáveis"), var));
    pg.down(hb);
    signature(pg, f.nome);
}

// ---- layout 2 ----------------------------------------------------------------------------------

void espelho2(Pages& pg, const Lote& l, const Funcionario& f, const QString& periodo, const QString& emissao,
              bool novaPagina)
{
    const Linhas r = l.porDias.value(f.ind);
    const EspelhoPares res = resultadosEspelho(l.porResultados.value(f.ind), 8);
    const EspelhoPares var = variaveisEspelho(l.porVariaveis.value(f.ind), 8);

    const double rowH = 11;
    // Reserves 150 for the head, 16 day rows, the longer block with its title, and 80 for the
    // signature. With 8 results and 5 variables that is 150 + 176 + 99 + 80 = 505. It is worked
    // out before drawing because the sheet is not broken across pages.
    const double height = 150 + 16 * rowH + 11.0 * (std::max(res.size(), var.size()) + 1) + 80;
    // A sheet that does not fit goes to a new page even when two per page are wanted; one that
    // fits follows 18 below the one before. novaPagina must be true for the first sheet, as no
    // page is open then.
    if (novaPagina || !pg.fits(height))
        pg.newPage();
    else
        pg.down(18);

    const double x = pg.left(), w = pg.width();
    pg.text(x, 250, 18, QStringLiteral("Espelho de Ponto"), 13, true);
    pg.text(x + 250, 260, 18, periodo, 8, false, Qt::AlignCenter);
    pg.text(x + 510, w - 510, 18, emissao, 7, false, Qt::AlignRight | Qt::AlignVCenter);
    pg.down(22);
    pg.text(x, w, 12, f.empNome, 8, true);
    pg.down(12);
    pg.text(x, w, 11, f.empEndereco, 7);
    pg.down(11);
    pg.text(x, w, 11, f.empEndereco2, 7);
    pg.down(14);
    pg.text(x, 360, 12, QStringLiteral("Funcionário: ") + f.reg + QStringLiteral(" - ") + f.nome, 8, true);
    pg.text(x + 360, w - 360, 12, QStringLiteral("Cargo: ") + f.cargo, 7);
    pg.down(12);
    pg.text(x, w, 12, QStringLiteral("Departamento: ") + f.depto, 7);
    pg.down(16);

    // Each half is 40 + 8 * 38.5 = 348 wide; the first stands at the left edge and the second ends
    // at the right edge.
    const double dayW = 40, colW = 38.5, blockW = dayW + 8 * colW;
    const double bx[2] = {x, x + w - blockW};
    const QString titles[] = {QStringLiteral("Ent"), QStringLiteral("Sai"),  QStringLiteral("Ent"),
                              QStringLiteral("Sai"), QStringLiteral("Trab"), QStringLiteral("Ext"),
                              QStringLiteral("Atr"), QStringLiteral("Jus")};
    const double top = pg.y();
    for (double b : bx) {
        // Both halves start from the same height, so the cursor is set again for each.
        pg.setY(top);
        pg.rect(b, top, blockW, rowH + 1, QColor(235, 235, 235));
        pg.text(b + 2, dayW - 2, rowH, QStringLiteral("Dia"), 6, true);
        for (int c = 0; c < 8; ++c)
            pg.text(b + dayW + c * colW, colW, rowH, titles[c], 6, true, Qt::AlignCenter);
    }
    for (int i = 0; i < r.rowCount(); ++i) {
        // The first 15 days go to the left half and the rest to the right: index 14 is the last
        // row on the left, index 15 the first on the right. In 31 days the right half has 16 rows.
        const int bl = i <= 14 ? 0 : 1;
        const int row = bl == 0 ? i : i - 15;
        // The row is placed by calculation and not by down(), since the right half begins again at
        // the top. Row 0 lies at top + 12, just under the titles.
        pg.setY(top + (row + 1) * rowH + 1);
        pg.text(bx[bl] + 2, dayW - 2, rowH, EspelhoDiaSemana(r.value(i, 0).toDate()), 6);
        for (int c = 0; c < 8; ++c)
            pg.text(bx[bl] + dayW + c * colW, colW, rowH, r.value(i, c + 1).toString(), 6, false, Qt::AlignCenter);
    }
    // The longer half sets the bottom for both, never less than 15 rows: 28 days give 15 and 31
    // give 16. With 15 rows the closing line is at top + 178, one unit below the last row's end at
    // top + 177.
    const int rows = std::max(15, r.rowCount() - 15);
    for (double b : bx)
        pg.line(b, top + (rows + 1) * rowH + 2, b + blockW, top + (rows + 1) * rowH + 2);
    pg.setY(top + (rows + 1) * rowH + 8);
    double hb = block(pg, x + 5, 228, 60, QStringLiteral("Resultados"), res);
    hb = std::max(hb, block(pg, x + 360, 228, 70, QStringLiteral("Variáveis"), var));
    pg.down(hb);
    signature(pg, f.nome);
}

}  // namespace

EspelhoConfig ReadEspelhoConfig(PgConnection& db, int grupo)
{
    EspelhoConfig c;
    const PgResult r =
        db.exec(QStringLiteral("SELECT cfg_espelho_tipo, cfg_espelho_exibir_resultados, cfg_espelho_exibir_variaveis, "
                               "cfg_espelho_dois_por_folha FROM dbo.config WHERE cfg_grupo = $1"),
                {grupo});
    // A group without a row in dbo.config gets the defaults of EspelhoConfig.
    if (r.isEmpty())
        return c;
    // Any value other than 2 selects layout 1, so later code can test for 2 alone. The three flags
    // below are on for the value 1 and off for other values.
    c.tipo = r.value(0, 0).toInt() == 2 ? 2 : 1;
    c.exibirResultados = r.value(0, 1).toInt() == 1;
    c.exibirVariaveis = r.value(0, 2).toInt() == 1;
    c.doisPorFolha = r.value(0, 3).toInt() == 1;
    return c;
}

EspelhoPares PreencherResultadosEspelho(PgConnection& db, int func, const QDate& ini, const QDate& fim, int limit)
{
    // Runs the batch statement for one employee, so this form and the timesheet read the same
    // rows. The result needs a name of its own: the rows that porFuncionario returns point into it
    // until the text has been built.
    const PgResult lote = db.exec(SqlResultados, {chaves({func}), ini, fim});
    return resultadosEspelho(porFuncionario(lote).value(func), limit);
}

namespace {
EspelhoPares resultadosEspelho(const Linhas& r, int limit)
{
    QString credito, debito;
    for (int i = 0; i < r.rowCount(); ++i) {
        if (r.value(i, 0).toString() == QStringLiteral("Créditos"))
            credito = r.value(i, 1).toString().trimmed();
        if (r.value(i, 0).toString() == QStringLiteral("Débitos"))
            debito = r.value(i, 1).toString().trimmed();
    }
    // Needs the whole first loop, since either total may come after the balance line. Lines at
    // 0:00 are left out, with one exception: credits of 5:00 and debits of 5:00 make a "Saldo
    // Atual" of 0:00, which is shown because neither total is 0:00.
    const bool ambos = credito != QStringLiteral("0:00") && debito != QStringLiteral("0:00");
    // the budget counts the lines shown, so a short block still shows the results that are set
    EspelhoPares out;
    for (int i = 0; i < r.rowCount() && out.size() <= limit; ++i) {
        const QString cap = r.value(i, 0).toString();
        const QString val = r.value(i, 1).toString().trimmed();
        if (val != QStringLiteral("0:00") || (ambos && cap.startsWith(QStringLiteral("Saldo Atual"))))
            out.append({cap, val});
    }
    return out;
}

}  // namespace

EspelhoPares PreencherVariaveisEspelho(PgConnection& db, int func, const QDate& ini, const QDate& fim, int limit)
{
    const PgResult lote = db.exec(SqlVariaveis, {chaves({func}), ini, fim});
    return variaveisEspelho(porFuncionario(lote).value(func), limit);
}

namespace {
EspelhoPares variaveisEspelho(const Linhas& r, int limit)
{
    // Takes the rows in their given order and stops at limit. The value is VAR_VALOR; when that is
    // blank after trimming, VAR_HORAS is shown in its place.
    EspelhoPares out;
    for (int i = 0; i < r.rowCount() && out.size() < limit; ++i) {
        const QString valor = r.value(i, 2).toString().trimmed();
        // The description already begins with the event's code.
        out.append({r.value(i, 1).toString().trimmed(), valor.isEmpty() ? r.value(i, 3).toString().trimmed() : valor});
    }
    return out;
}

}  // namespace

QStringList PreencherJornadasEspelho(PgConnection& db, int func, const QDate& ini, const QDate& fim)
{
    const PgResult lote = db.exec(SqlJornadas, {chaves({func}), ini, fim});
    return jornadasEspelho(porFuncionario(lote).value(func));
}

namespace {
QStringList jornadasEspelho(const Linhas& r)
{
    QStringList out;
    const QString sep = QStringLiteral("  ");
    for (int i = 0; i < r.rowCount(); ++i) {
        // Selects how the schedule is written: "F" lists the four clock times after the code. "V"
        // lists the two inspection times if both are filled, and otherwise the hours in the last
        // column as "Jornada: ... hrs".
        const QString tipo = r.value(i, 8).toString().trimmed();
        QString s = r.value(i, 1).toString();
        if (tipo == QStringLiteral("F")) {
            for (int c = 2; c <= 5; ++c)
                s += sep + r.value(i, c).toString();
        } else if (tipo == QStringLiteral("V")) {
            const QString f1 = r.value(i, 6).toString(), f2 = r.value(i, 7).toString();
            if (!f1.isEmpty() && !f2.isEmpty())
                s += sep + f1 + sep + f2;
            else
                s += sep + QStringLiteral("Jornada: ") + r.value(i, 9).toString() + QStringLiteral(" hrs");
        } else {
            // A schedule of another type gets no line at all, not even its code.
            continue;
        }
        // Trimming removes the separators left at the end when the last times are empty.
        out << s.trimmed();
    }
    return out;
}
}  // namespace

QString EspelhoDiaSemana(const QDate& d)
{
    static const char* const dias[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
    // Qt counts Monday as 1 and Sunday as 7, hence the 1 subtracted: a Wednesday the 5th gives "05
    // qua". The date must be valid, as dayOfWeek() is 0 otherwise and the index would fall outside
    // the table.
    return d.toString(QStringLiteral("dd")) + u' ' + QString::fromUtf8(dias[d.dayOfWeek() - 1]);
}

namespace {

// One timesheet run: the period, the settings and the issue time every page carries.
struct Corrida {
    // A reference, so the connection must outlive the run and whatever keeps a Corrida, as
    // EspelhoFonte does.
    PgConnection& db;
    QDate ini, fim;
    EspelhoConfig cfg;
    QString periodo, quando;

    Corrida(PgConnection& d, const QDate& i, const QDate& f, const EspelhoConfig& c, const QDateTime& emissao)
        : db(d), ini(i), fim(f), cfg(c),
          periodo(QStringLiteral("Período: ") + fmtDate(i) + QStringLiteral(" - ") + fmtDate(f)),
          quando(emissao.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
    {}
};

// Lays out the employees fs[from...] on fresh pages, lote employees per batch of queries. After
// each employee parar may end the run; the page then open is dropped, as it may not be complete.
// abriu hears, for each page begun, the position of the employee who began it.
void escrever(const Corrida& c, const QVector<Funcionario>& fs, qsizetype from, qsizetype lote, WReportSink& sink,
              const std::function<bool()>& parar = {}, const std::function<void(qsizetype)>& abriu = {})
{
    Pages pg(WReport().bodyRect(), sink);
    // Used by the loop below as its counter and captured by reference in onOpen, so a page begun
    // in the middle of an employee is reported under that employee.
    qsizetype atual = from;
    if (abriu)
        pg.onOpen = [&] { abriu(atual); };
    // Sends the batch that starts at employee k, cut at the end of the list: with 120 employees
    // and batches of 50, k = 100 sends the last 20.
    auto pedir = [&](qsizetype k) {
        const qsizetype fimLote = std::min<qsizetype>(fs.size(), k + lote);
        QList<int> ids, grupos;
        for (qsizetype i = k; i < fimLote; ++i) {
            ids << fs[i].ind;
            grupos << fs[i].grupo;
        }
        return enviar(c.db, ids, grupos, c.ini, c.fim, c.cfg);
    };
    // With no employees left from the start position there is nothing to send; the loop below is
    // not entered either, so the null pointer is not used.
    std::unique_ptr<Pedido> proximo = from < fs.size() ? pedir(from) : nullptr;
    for (qsizetype k = from; k < fs.size(); k += lote) {
        const qsizetype fimLote = std::min<qsizetype>(fs.size(), k + lote);
        Lote l;
        receber(l, *proximo, c.cfg);
        // The finished request is let go before the next one is sent over the same connection.
        proximo.reset();
        // the next batch is computed while this one is laid out
        if (fimLote < fs.size())
            proximo = pedir(fimLote);
        for (atual = k; atual < fimLote; ++atual) {
            const Funcionario& f = fs[atual];
            if (c.cfg.tipo == 2)
                espelho2(pg, l, f, c.periodo, c.quando, !c.cfg.doisPorFolha || !pg.started());
            else
                espelho1(pg, l, f, c.cfg, c.periodo, c.quando);
            // Asked after each employee and not after each page, so a run may hand over more pages
            // than were wanted. Returning here skips the final flush, which is how the open page
            // is dropped.
            if (parar && parar())
                return;
            // Gives the request under way a turn between employees, since the layout would
            // otherwise leave it unattended until the next receber.
            if (proximo)
                proximo->p.poll();
        }
    }
    // The last page has no successor to push it out, so it is handed over here.
    pg.flush();
}

// Drops the pages it is given. The first run of EspelhoFonte needs just the notices of pages
// begun, and in this way holds none of the pages.
class Contagem : public WReportSink {
public:
    void addPage(WReportPage&&) override {}
};

// Collects into a vector owned by someone else, so EspelhoFonte can watch its size while the run
// goes on.
class Junta : public WReportSink {
public:
    explicit Junta(QVector<WReportPage>& pages) : m_pages(pages) {}
    void addPage(WReportPage&& page) override { m_pages.append(std::move(page)); }

private:
    QVector<WReportPage>& m_pages;
};

// The timesheet for the preview. A first run counts the pages and notes who begins each; a page
// asked for is laid out again from that employee on, with the pages of that run kept until
// another page is asked for.
class EspelhoFonte : public WReportSource {
public:
    EspelhoFonte(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                 const QDateTime& emissao)
        : m_c(db, ini, fim, cfg, emissao), m_fs(funcionarios(db, cfg.tipo))
    {
        // Constructing the source already runs the queries and lays out the whole timesheet once.
        // The employees stay in m_fs, so later runs do not read dbtfuncionarios again.
        Contagem nada;
        escrever(m_c, m_fs, 0, LoteFuncionarios, nada, {}, [this](qsizetype f) { m_abre.append(f); });
    }
    QString title() const override { return EspelhoTitulo; }
    int pageCount() const override { return int(m_abre.size()); }
    WReportPage page(int index) override
    {
        // m_paginas holds consecutive pages from m_primeira on, so neighbours from the last run
        // are answered without a query. An index out of range falls through to the next test and
        // gets an empty page.
        if (index >= m_primeira && index < m_primeira + m_paginas.size())
            return m_paginas[index - m_primeira];
        if (index < 0 || index >= m_abre.size())
            return {};
        const qsizetype f = m_abre[index];
        // m_abre never decreases, as employees are laid out in order, so a binary search finds the
        // first page the employee began. With 0, 0, 1, 2, 2, 2 and index 4, the employee is 2 and
        // the first page 3.
        m_primeira = int(std::lower_bound(m_abre.begin(), m_abre.end(), f) - m_abre.begin());
        m_paginas.clear();
        Junta junta(m_paginas);
        // Position of the wanted page within the new run: in the example above, 4 - 3 = 1, the
        // second page.
        const int faltam = index - m_primeira;
        // Ends once the wanted page has reached the vector, which takes a later page to begin or
        // the run to end. Batches of 4 are enough, as few employees are needed for one page.
        escrever(m_c, m_fs, f, 4, junta, [&] { return m_paginas.size() > faltam; });
        // value() gives an empty page if the run came out shorter than the first one, for instance
        // because rows have changed since the count.
        return m_paginas.value(faltam);
    }
    // Lays the whole timesheet out again for the sink instead of reusing the kept pages, so it
    // runs the queries once more.
    void write(WReportSink& sink) override { escrever(m_c, m_fs, 0, LoteFuncionarios, sink); }

private:
    Corrida m_c;
    QVector<Funcionario> m_fs;
    QVector<qsizetype> m_abre;  // per page, the employee who begins it
    int m_primeira = 0;
    QVector<WReportPage> m_paginas;
};

}  // namespace

void EscreverEspelho(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                     const QDateTime& emissao, WReportSink& sink)
{
    const Corrida c(db, ini, fim, cfg, emissao);
    escrever(c, funcionarios(db, cfg.tipo), 0, LoteFuncionarios, sink);
}

std::shared_ptr<WReportSource> EspelhoPaginas(PgConnection& db, const QDate& ini, const QDate& fim,
                                              const EspelhoConfig& cfg, const QDateTime& emissao)
{
    // The call returns after the counting run, so its cost grows with the number of employees. The
    // source goes on using db for each page, and db must outlive it.
    return std::make_shared<EspelhoFonte>(db, ini, fim, cfg, emissao);
}

WReport BuildEspelho(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                     const QDateTime& emissao)
{
    WReport rep;
    rep.title = EspelhoTitulo;
    // Collects the pages in rep, so the whole timesheet is in memory at the end, unlike the PDF
    // form, which passes each page on as it is finished.
    WReportCollector pages(rep);
    EscreverEspelho(db, ini, fim, cfg, emissao, pages);
    return rep;
}

int SalvarEspelhoPdf(PgConnection& db, const QDate& ini, const QDate& fim, const EspelhoConfig& cfg,
                     const QDateTime& emissao, const QString& fileName)
{
    WReportPdfWriter pdf(fileName, EspelhoTitulo, QPageLayout::Portrait);
    EscreverEspelho(db, ini, fim, cfg, emissao, pdf);
    // The file is completed here, after the last page and before the count is returned.
    pdf.finish();
    return pdf.pageCount();
}

void AbrirEspelho(PgConnection& db, const QList<int>& funcionarios, const QDate& ini, const QDate& fim,
                  const EspelhoConfig& cfg, QWidget* parent)
{
    TTabelaFuncionariosRelatorio tabela(db);
    // The employees must be in the table before EspelhoPaginas is called, because its constructor
    // reads them.
    tabela.Inserir(funcionarios);
    TWPreview preview(parent);
    // The time is taken once, so all pages carry the same issue time even when they are laid out
    // later, as the user leafs through the preview.
    preview.SetSource(EspelhoPaginas(db, ini, fim, cfg, QDateTime::currentDateTime()));
    preview.exec();
}
