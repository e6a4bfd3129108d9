/*
 * Reads and writes the schedule rows of dbo.expedientes through PgConnection, and turns them into
 * the texts and picker items that windows show. Copying builds its INSERT from the table's catalog
 * columns and numbers the copies from the group's next code, while the bulk option update touches
 * only rows that pass its own conditions. A filter read from the time fields becomes bound
 * parameters of the picker's query. Apart from the display mode kept in the registry, nothing is
 * held between calls; each function works on the connection or widgets it is handed.
 */
#include "Expedientes.h"

#include "PgConnection.h"
#include "TWComboBox.h"
#include "TWHour.h"
#include "TWRegistry.h"
#include "WErrors.h"

#include <QDate>
#include <QCheckBox>
#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace {
const QString kSecaoVisualizacao = QStringLiteral("Visualizacao");
const QString kTipoExibicao = QStringLiteral("Tipo exibição expediente");
}  // namespace

int ProximoCodigoExpediente(PgConnection& conn, int grupo)
{
    // Codes freed below the highest are not reused: with 1, 2 and 7 present the answer is 8.
    return conn
        .scalar(QStringLiteral("SELECT coalesce(max(int_cod), 0) + 1 FROM dbo.expedientes WHERE int_grupo = $1"),
                {grupo})
        .toInt();
}

QString DescricaoCopiaExpediente(const QString& descricao)
{
    // The prefix takes 9 of the 30 characters, so at most 21 of the original remain. The second
    // trim is for a cut that lands right after a word and would leave a trailing blank.
    return (QStringLiteral("Cópia de ") + descricao.trimmed()).left(TamanhoDescricaoExpediente).trimmed();
}

QString TipoExpediente(PgConnection& conn, int expediente)
{
    return conn.scalar(QStringLiteral("SELECT int_tipotempo FROM dbo.expedientes WHERE int_ind = $1"), {expediente})
        .toString()
        .trimmed();
}

QStringList UsosExpediente(PgConnection& conn, int expediente)
{
    // PostgreSQL arrays count from 1, hence hr_tipo + 1: 0 reads "Principal", 1 "Domingo", 7
    // "Sábado". UNION without ALL folds identical rows into one line, and a rotation holding the
    // schedule on several of its 14 days is still one row. The columns ordem, tipo and nome exist
    // for the sort: assignments by weekday first, then single days, then rotations.
    const PgResult r = conn.exec(
        QStringLiteral(
            "SELECT u.texto FROM ("
            " SELECT 1 AS ordem, (ARRAY['Principal', 'Domingo', 'Segunda', 'Terça', 'Quarta', 'Quinta', 'Sexta', "
            "'Sábado'])[h.hr_tipo + 1]"
            "        || ': ' || btrim(f.func_nome) AS texto, h.hr_tipo AS tipo, f.func_nome AS nome"
            "   FROM dbo.hora h JOIN dbo.funcionarios f ON f.func_ind = h.hr_func WHERE h.hr_horario = $1"
            " UNION"
            " SELECT 2, 'Dia ' || to_char(m.hrm_data, 'DD/MM/YYYY') || ': ' || btrim(f.func_nome), 0, f.func_nome"
            "   FROM dbo.hmovel m JOIN dbo.funcionarios f ON f.func_ind = m.hrm_func WHERE m.hrm_horario = $1"
            " UNION"
            " SELECT 3, 'Escala: ' || btrim(e.esc_descricao), 0, e.esc_descricao FROM dbo.escalas e"
            "  WHERE $1 IN (e.esc_dia1, e.esc_dia2, e.esc_dia3, e.esc_dia4, e.esc_dia5, e.esc_dia6, e.esc_dia7,"
            "               e.esc_dia8, e.esc_dia9, e.esc_dia10, e.esc_dia11, e.esc_dia12, e.esc_dia13, e.esc_dia14)"
            ") u ORDER BY u.ordem, u.tipo, u.nome, u.texto"),
        {expediente});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

QStringList UsosEscala(PgConnection& conn, int escala)
{
    // Sorting uses the date column and not the formatted text, which would put 05/02/2019 before
    // 28/01/2019.
    const PgResult r = conn.exec(
        QStringLiteral(
            "SELECT CASE WHEN h.hre_datafinal IS NULL THEN 'Desde ' || to_char(h.hre_datainicial, 'DD/MM/YYYY')"
            "            ELSE to_char(h.hre_datainicial, 'DD/MM/YYYY') || ' a ' || to_char(h.hre_datafinal, "
            "'DD/MM/YYYY') END"
            "       || ': ' || btrim(f.func_nome)"
            "  FROM dbo.horaescala h JOIN dbo.funcionarios f ON f.func_ind = h.hre_func WHERE h.hre_escala = $1"
            " ORDER BY h.hre_datainicial, f.func_nome"),
        {escala});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

QList<int> CopiarExpedientes(PgConnection& conn, int grupo, const QList<int>& expedientes)
{
    QList<int> novos;
    if (expedientes.isEmpty())
        return novos;
    // Every column but the key, from the catalog; the values come from the copied row itself.
    const PgResult colunas = conn.exec(QStringLiteral(
        "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = 'dbo.expedientes'::regclass AND a.attnum > 0 "
        "AND NOT a.attisdropped AND a.attname <> 'int_ind' ORDER BY a.attnum"));
    // The column names are pasted into the statement unquoted, so only plain lower-case
    // identifiers are accepted. Another name stops the copy before anything is inserted.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QStringList nomes, valores;
    for (int i = 0; i < colunas.rowCount(); ++i) {
        const QString c = colunas.value(i, 0).toString();
        if (!plain.match(c).hasMatch())
            throw WError(QStringLiteral("Coluna inesperada em Expedientes: %1").arg(c));
        nomes << c;
        // nomes and valores must grow in step, since position alone pairs a column with its value.
        // Code and group come from the parameters; the description keeps 26 characters because "
        // (2)" takes the other 4 of the 30. The four coalesced flags turn a null in the source row
        // into 0 in the copy.
        if (c == QLatin1String("int_cod"))
            valores << QStringLiteral("$2");
        else if (c == QLatin1String("int_grupo"))
            valores << QStringLiteral("$3");
        else if (c == QLatin1String("int_descricao"))
            valores << QStringLiteral("left(rtrim(int_descricao), 26) || ' (2)'");
        else if (c == QLatin1String("int_periodo_unico") || c == QLatin1String("int_calcextra") ||
                 c == QLatin1String("int_calcextrafer") || c == QLatin1String("int_calcdsr"))
            valores << QStringLiteral("coalesce(%1, 0)").arg(c);
        else
            valores << c;
    }
    const QString sql =
        QStringLiteral("INSERT INTO dbo.expedientes (%1) SELECT %2 FROM dbo.expedientes WHERE int_ind = $1 "
                       "RETURNING int_ind")
            .arg(nomes.join(QLatin1Char(',')), valores.join(QLatin1Char(',')));
    // A transaction is opened here only when the caller has none; otherwise the copies belong to
    // the caller's, and its commit or rollback decides about them.
    std::optional<PgTransaction> t;
    if (!conn.inTransaction())
        t.emplace(conn);
    // Read once and then counted on locally, so it has to come before the first insert.
    int codigo = ProximoCodigoExpediente(conn, grupo);
    for (int e : expedientes) {
        // INSERT ... SELECT returns no row when the source key is gone. The code advances only
        // after a real insert, so the copies stay consecutive: starting at 13 with the second of
        // three missing, they get 13 and 14. The result is then shorter than the input, and
        // positions no longer match.
        const PgResult r = conn.exec(sql, {e, codigo, grupo});
        if (r.isEmpty())
            continue;  // a schedule deleted meanwhile
        novos << r.value(0, 0).toInt();
        ++codigo;
    }
    if (t)
        t->commit();
    return novos;
}

int DefinirOpcaoIntervalo(PgConnection& conn, const QList<int>& expedientes, TOpcaoIntervalo opcao, bool valor)
{
    if (expedientes.isEmpty())
        return 0;
    // A column name cannot be a bound parameter, so it is picked from these two literals; the
    // value and the keys are bound.
    const QString coluna = opcao == TOpcaoIntervalo::Compensar ? QStringLiteral("int_compensarintervalo")
                                                               : QStringLiteral("int_intervalo_auto");
    QVariantList chaves;
    for (int e : expedientes)
        chaves << e;
    // A null int_periodo_unico fails the comparison with 0 and leaves its row out. PostgreSQL
    // counts each row that meets the conditions, even one that already held the value.
    const PgResult r = conn.exec(QStringLiteral("UPDATE dbo.expedientes SET %1 = $1 WHERE int_ind = ANY($2::integer[]) "
                                                "AND int_periodo_unico = 0 AND int_tipotempo = 'F'")
                                     .arg(coluna),
                                 {valor ? 1 : 0, PgArray(PgArray::Integer, chaves)});
    return int(r.affectedRows());
}

int TipoExibicaoExpediente(const TWRegistry* registry)
{
    return registry ? registry->ReadValue(kSecaoVisualizacao, kTipoExibicao, QStringLiteral("0")).toInt() : 0;
}

void SetTipoExibicaoExpediente(const TWRegistry* registry, int tipo)
{
    if (registry)
        registry->WriteValue(kSecaoVisualizacao, kTipoExibicao, tipo);
}

TFiltroHorarios LerFiltroHorarios(const std::array<TWHour*, 8>& horas, const std::array<QCheckBox*, 8>& proxDia)
{
    TFiltroHorarios f;
    // An empty field gives an invalid QTime, which the filter reads as "no condition" for a start
    // and as 00:00 for an end.
    auto hora = [](TWHour* h) {
        return h->hour().isEmpty() ? QTime() : QTime::fromString(h->hour(), QStringLiteral("H:mm"));
    };
    for (int i = 0; i < 4; ++i) {
        // Fields and boxes come in from/to pairs: the third time (i = 2) uses indexes 4 and 5.
        f.hora[i].de = hora(horas[i * 2]);
        f.hora[i].ate = hora(horas[i * 2 + 1]);
        f.hora[i].deProxDia = proxDia[i * 2]->isChecked();
        f.hora[i].ateProxDia = proxDia[i * 2 + 1]->isChecked();
    }
    return f;
}

void CarregarComboExpedientes(PgConnection& conn, int grupo, TWComboBox* combo, bool diasCodigos,
                              const TFiltroHorarios& filtro, int exibicao)
{
    // The loop below reads these columns by position, so a change in their order must be carried
    // over to it.
    QString sql =
        QStringLiteral("SELECT int_ind, int_tipotempo, int_cod, rtrim(int_descricao), btrim(int_hv), "
                       "to_char(int_hora1, 'HH24:MI'), to_char(int_hora2, 'HH24:MI'), to_char(int_hora3, 'HH24:MI'), "
                       "to_char(int_hora4, 'HH24:MI') FROM dbo.expedientes WHERE int_grupo = $1");
    QVariantList params{grupo};
    if (filtro.ativo()) {
        sql += QStringLiteral(" AND int_tipotempo = 'F'");
        // The bounds are full timestamps on 1 January 1900, or on the 2nd with the next-day mark.
        // A range from 22:00 to 02:00 marked next day thus runs forward across midnight; without
        // the mark its end would precede its start and match nothing.
        auto momento = [](const QTime& t, bool proxDia) {
            return QDateTime(QDate(1900, 1, proxDia ? 2 : 1), t.isValid() ? t : QTime(0, 0));
        };
        for (int i = 0; i < 4; ++i) {
            const TFiltroHorarios::Faixa& f = filtro.hora[i];
            if (!f.de.isValid())
                continue;
            // Both bounds are appended before the placeholders are numbered from the list's size.
            // The group is $1, so the first range in use gets $2 and $3 and the next $4 and $5,
            // even if a time between them was skipped.
            params << momento(f.de, f.deProxDia) << momento(f.ate, f.ateProxDia);
            sql += QStringLiteral(" AND int_hora%1 >= $%2 AND int_hora%1 <= $%3")
                       .arg(i + 1)
                       .arg(params.size() - 1)
                       .arg(params.size());
        }
    }
    sql += QStringLiteral(" ORDER BY int_descricao, int_cod");
    const PgResult r = conn.exec(sql, params);
    // Emptied only once the query has returned, so an exception from it leaves the old items in
    // place.
    combo->clearItems();
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString tipo = r.value(i, 1).toString().trimmed();
        // Padded to at least three digits: 7 becomes "007", while 1234 stays whole.
        QString texto = QStringLiteral("%1 ").arg(r.value(i, 2).toInt(), 3, 10, QLatin1Char('0'));
        if (exibicao == 1) {
            if (tipo == QLatin1String("V")) {
                texto += QStringLiteral("[") + r.value(i, 4).toString() + QStringLiteral("]");
            } else {
                QStringList horas;
                for (int c = 5; c <= 8; ++c)
                    horas << r.value(i, c).toString();
                // Empty third and fourth times leave blanks at the end of the joined text, which
                // the trim removes.
                texto += horas.join(QLatin1Char(' ')).trimmed();
            }
        } else {
            texto += r.value(i, 3).toString();
        }
        combo->AddItem(texto, r.value(i, 0).toString(), -1, false, tipo);
    }
    // The day codes have no times to compare, so a filtered list leaves them out. Their extra is
    // "-", distinct from the 'F' and 'V' of real schedules.
    if (diasCodigos && !filtro.ativo()) {
        combo->AddItem(QStringLiteral("DSR"), QString::number(CodigoDsr), -1, false, QStringLiteral("-"));
        combo->AddItem(QStringLiteral("Folga"), QString::number(CodigoFolga), -1, false, QStringLiteral("-"));
    }
}
