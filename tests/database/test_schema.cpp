// The tables script against the real server: the live catalog equals the checked-in description
// (tests/fixtures/schema/tables.txt), a second run changes nothing, dropped pieces come back, and
// the keys and delete rules behave as the program relies on.
#include "CarriedScripts.h"
#include "SqlScripts.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

using testdb::DbSuite;

namespace {

// One "col" line of the description. The type stays in SQL Server notation until catalogType
// translates it, and an empty defaultValue means the column has no default.
struct Column {
    QString name, type, defaultValue;
    bool notNull = false;
};
// One "index" line. The columns keep their key order, and an empty where means that the index
// covers the whole table.
struct Index {
    QString name;
    bool unique = false;
    QStringList columns;
    QString where;  // the predicate of a partial index
};
// The order of columns is the expected order in the database, since expectedCatalog numbers them
// from it. An empty pk means that no primary key is expected.
struct Table {
    QString name, pk, pkColumn;
    QVector<Column> columns;
    QVector<Index> indexes;
};
// Holds one column on either side; liveCatalog marks a key over more columns, so such a key could
// not match a description line.
struct ForeignKey {
    QString name, table, column, refTable, refColumn, rule;
};
struct Description {
    QVector<Table> tables;
    QVector<ForeignKey> fks;
};

// Reads the fixture line by line, with fields cut at '|'. Lines of kind "col" and "index" belong
// to the latest "table" line, so a table line must come before them: back() needs a non-empty
// list.
Description readDescription()
{
    Description d;
    QFile f(QStringLiteral(TAVRINO_SCHEMA_FIXTURES "/tables.txt"));
    // ADD_FAILURE is used because ASSERT macros return without a value and do not compile in a
    // function that returns one. The caller gets an empty description, which the catalog tests
    // then report as differences.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << qPrintable(f.fileName());
        return d;
    }
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // The newline at the end of the file leaves an empty last piece, which is skipped here
        // together with the '#' lines.
        if (raw.isEmpty() || raw.startsWith(QLatin1Char('#')))
            continue;
        // Fields are read with value(), which gives an empty string for a missing one, so a line
        // may leave out trailing fields such as a default or a predicate. In a "col" line the
        // nullability is field 3 and the default field 4, the reverse of their order in Column.
        const QStringList p = raw.split(QLatin1Char('|'));
        const QString kind = p.value(0);
        if (kind == QLatin1String("table"))
            d.tables.push_back({p.value(1), p.value(2), p.value(3), {}, {}});
        else if (kind == QLatin1String("col"))
            d.tables.back().columns.push_back(
                {p.value(1), p.value(2), p.value(4), p.value(3) == QLatin1String("not null")});
        else if (kind == QLatin1String("index"))
            d.tables.back().indexes.push_back(
                {p.value(1), p.value(2) == QLatin1String("unique"), p.value(3).split(QLatin1Char(',')), p.value(4)});
        else if (kind == QLatin1String("fk"))
            d.fks.push_back({p.value(1), p.value(2), p.value(3), p.value(4), p.value(5), p.value(6)});
        else if (kind != QLatin1String("section"))
            ADD_FAILURE() << "unknown line: " << qPrintable(raw);
    }
    return d;
}

// Column types of the description (SQL Server notation) as the catalog shows them.
QString catalogType(const QString& sqlType)
{
    // Upper case makes the look-up independent of how the description writes its types.
    const QString t = sqlType.toUpper();
    // INT IDENTITY maps to plain integer because the catalog keeps identity apart from the type;
    // expectedCatalog appends the word itself. The MAX types must be listed here, since the
    // pattern below accepts digits alone as a length.
    static const QHash<QString, QString> plain = {
        {"INT", "integer"},
        {"INT IDENTITY", "integer"},
        {"BIGINT", "bigint"},
        {"SMALLINT", "smallint"},
        {"TINYINT", "smallint"},
        {"BIT", "dbo.tbit"},
        {"SMALLDATETIME", "dbo.smalldatetime"},
        {"MONEY", "numeric(19,4)"},
        {"FLOAT", "double precision"},
        {"DATE", "date"},
        {"IMAGE", "bytea"},
        {"VARBINARY(MAX)", "bytea"},
        {"VARCHAR(MAX)", "text"},
        {"NVARCHAR(MAX)", "text"},
    };
    if (plain.contains(t))
        return plain.value(t);
    // Group 1 tells fixed from varying length and group 2 is the length. NVARCHAR(40) gives
    // "character varying(40)" and CHAR(30) gives "character(30)"; the leading N makes no
    // difference in the result.
    QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^N?(VAR)?CHAR\\((\\d+)\\)$")).match(t);
    if (m.hasMatch())
        return (m.captured(1).isEmpty() ? QStringLiteral("character(%1)") : QStringLiteral("character varying(%1)"))
            .arg(m.captured(2));
    // An unmapped type fails the test at once and is returned unchanged, so the comparison can go
    // on and show the line it belongs to.
    ADD_FAILURE() << "unknown type " << qPrintable(sqlType);
    return sqlType;
}

// Defaults of the description as PostgreSQL shows them back (pg_get_expr).
QString catalogDefault(const QString& sqlType, const QString& d)
{
    // An empty result tells expectedCatalog to leave out the "default" part of the line.
    if (d.isEmpty())
        return {};
    const QString t = sqlType.toUpper();
    // This has to be tested before the type branches: a character column would otherwise get a
    // cast appended to the text "random(20)".
    if (d == QLatin1String("random(20)"))
        return QStringLiteral("substr(md5((gen_random_uuid())::text), 1, 20)");
    // Dates are counted from 1900-01-01, so a default of 0 is midnight of that day and ('5:00') is
    // five o'clock on it. Another text for this type matches none of the branches below and ends
    // in the failure at the bottom.
    if (t == QLatin1String("SMALLDATETIME")) {
        if (d == QLatin1String("getdate()"))
            return QStringLiteral("date_trunc('minute'::text, LOCALTIMESTAMP)");
        if (d == QLatin1String("0"))
            return QStringLiteral("'1900-01-01 00:00:00'::timestamp without time zone");
        if (d == QLatin1String("('5:00')"))
            return QStringLiteral("'1900-01-01 05:00:00'::timestamp without time zone");
    }
    // "INT" is also part of BIGINT, SMALLINT and TINYINT, so one test covers the integer types.
    // Quotes are dropped because the catalog shows a bare number: '0' becomes 0.
    if (t.contains(QLatin1String("INT")) || t == QLatin1String("BIT")) {
        QString n = d;
        n.remove(QLatin1Char('\''));
        return n;
    }
    // VARCHAR must be tested before CHAR, because its name contains CHAR. A default of '23:59' on
    // a varying column is expected as '23:59'::character varying, on a fixed one with ::bpchar.
    if (t.contains(QLatin1String("VARCHAR")))
        return d + QStringLiteral("::character varying");
    if (t.contains(QLatin1String("CHAR")))
        return d + QStringLiteral("::bpchar");
    ADD_FAILURE() << "unknown default " << qPrintable(d) << " for " << qPrintable(sqlType);
    return d;
}

// Lower case matches the words that liveCatalog puts in place of the rule codes, such as "cascade"
// or "set null".
QString ruleText(const QString& rule) { return rule.toLower(); }

// Turns the description into the same text lines that liveCatalog builds from the server, so that
// the two can be compared as plain lists. Names are lowered because PostgreSQL folds unquoted
// names to lower case. A change to a line format here needs the same change there.
QStringList expectedCatalog(const Description& d)
{
    QStringList out;
    // The two domains have no line in the description and are added by hand. The blank at the end
    // of the first is needed: liveCatalog puts an empty constraint text after the type there.
    out << QStringLiteral("domain smalldatetime timestamp(0) without time zone ")
        << QStringLiteral("domain tbit integer CHECK ((VALUE = ANY (ARRAY[0, 1])))");
    for (const Table& t : d.tables) {
        const QString tn = t.name.toLower();
        out << QStringLiteral("table %1").arg(tn);
        // Names are kept here as the description writes them, because the index columns are looked
        // up in that same spelling.
        QSet<QString> nullable;
        int pos = 0;
        for (const Column& c : t.columns) {
            ++pos;
            // The position is padded to three digits, so column 2 is "002" and sorting keeps the
            // columns of a table in order beyond the ninth.
            QString line = QStringLiteral("column %1 %2 %3 %4 %5")
                               .arg(tn)
                               .arg(pos, 3, 10, QLatin1Char('0'))
                               .arg(c.name.toLower(), catalogType(c.type), c.notNull ? "not null" : "null");
            const QString def = catalogDefault(c.type, c.defaultValue);
            if (!def.isEmpty())
                line += QStringLiteral(" default ") + def;
            if (c.type.toUpper() == QLatin1String("INT IDENTITY"))
                line += QStringLiteral(" identity");
            out << line;
            if (!c.notNull)
                nullable << c.name;
        }
        // A primary key gives two lines, because the server lists the constraint and, separately,
        // the unique index behind it.
        if (!t.pk.isEmpty()) {
            out << QStringLiteral("primary key %1 %2 (%3)").arg(tn, t.pk.toLower(), t.pkColumn.toLower());
            out << QStringLiteral("index CREATE UNIQUE INDEX %1 ON dbo.%2 USING btree (%3)")
                       .arg(t.pk.toLower(), tn, t.pkColumn.toLower());
        }
        for (const Index& i : t.indexes) {
            // SQL Server lets a unique index hold a NULL key once, while PostgreSQL by default
            // counts NULLs as different. A unique index with at least one nullable column is
            // therefore expected with NULLS NOT DISTINCT.
            bool anyNullable = false;
            for (const QString& c : i.columns)
                anyNullable = anyNullable || nullable.contains(c);
            QString where = i.where;
            // Just the column names are lowered, because the server prints keywords in upper case:
            // MRC_PIS IS NOT NULL becomes mrc_pis IS NOT NULL. The word boundaries keep a name
            // from being changed inside a longer one, since an underscore counts as part of the
            // word.
            for (const Column& c : t.columns)
                if (!where.isEmpty())
                    where.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(c.name)), c.name.toLower());
            out << QStringLiteral("index CREATE %1INDEX %2 ON dbo.%3 USING btree (%4)%5%6")
                       .arg(i.unique ? "UNIQUE " : "", i.name.toLower(), tn,
                            i.columns.join(QStringLiteral(", ")).toLower(),
                            i.unique && anyNullable ? " NULLS NOT DISTINCT" : "",
                            where.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(where));
        }
    }
    // The foreign keys are expected "not valid": rows present when the key was added were not
    // checked, but PostgreSQL still enforces the key on later writes and deletes, as the delete
    // tests below show.
    for (const ForeignKey& f : d.fks)
        out << QStringLiteral("fk %1 %2(%3) references %4(%5) on delete %6 not valid")
                   .arg(f.name.toLower(), f.table.toLower(), f.column.toLower(), f.refTable.toLower(),
                        f.refColumn.toLower(), ruleText(f.rule));
    out.sort();
    return out;
}

// The catalog of schema dbo in the same line form.
QStringList liveCatalog(PgConnection& db)
{
    QStringList out;
    // Without dbo in the path, format_type prints "dbo.tbit", as catalogType expects. The path is
    // set back before returning because the tests go on to use table names without a schema on
    // this connection.
    db.exec(QStringLiteral("SET search_path = public"));  // names come out schema-qualified
    // The LEFT JOIN keeps a domain that has no CHECK, with an empty text in place of the
    // constraint.
    PgResult r =
        db.exec(QStringLiteral("SELECT t.typname, format_type(t.typbasetype, t.typtypmod), "
                               "       coalesce(string_agg(pg_get_constraintdef(c.oid), ' '), '') "
                               "FROM pg_type t LEFT JOIN pg_constraint c ON c.contypid = t.oid "
                               "WHERE t.typnamespace = 'dbo'::regnamespace AND t.typname IN ('tbit', 'smalldatetime') "
                               "GROUP BY 1, 2"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << QStringLiteral("domain %1 %2 %3")
                   .arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString());

    // Kinds 'r' and 'p' are ordinary and partitioned tables; views, sequences and indexes stay
    // out.
    r = db.exec(QStringLiteral(
        "SELECT relname FROM pg_class WHERE relnamespace = 'dbo'::regnamespace AND relkind IN ('r', 'p')"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << QStringLiteral("table %1").arg(r.value(i, 0).toString());

    // Positive attnum leaves out the system columns, and attisdropped the remains of dropped ones.
    // The order by table and attnum is needed by the counter in the loop, which restarts when the
    // table name changes.
    r = db.exec(QStringLiteral(
        "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
        "       coalesce(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity "
        "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
        "WHERE c.relnamespace = 'dbo'::regnamespace AND c.relkind IN ('r', 'p') ORDER BY c.relname, a.attnum"));
    QString table;
    // Positions are counted here and not taken from attnum, because a dropped column leaves a gap
    // there. With columns 1, 2 and 3 and the second dropped, the last one is shown as 002.
    int pos = 0;
    for (int i = 0; i < r.rowCount(); ++i) {
        if (r.value(i, 0).toString() != table) {
            table = r.value(i, 0).toString();
            pos = 0;
        }
        QString line =
            QStringLiteral("column %1 %2 %3 %4 %5")
                .arg(table)
                .arg(++pos, 3, 10, QLatin1Char('0'))
                .arg(r.value(i, 1).toString(), r.value(i, 2).toString(), r.value(i, 3).toBool() ? "not null" : "null");
        if (!r.value(i, 4).toString().isEmpty())
            line += QStringLiteral(" default ") + r.value(i, 4).toString();
        // PostgreSQL stores 'd' for GENERATED BY DEFAULT, 'a' for ALWAYS and an empty value for no
        // identity. The BY DEFAULT form is the one the description means; 'a' gives a line that
        // cannot match it.
        const QString identity = r.value(i, 5).toString();
        if (identity == QLatin1String("d"))
            line += QStringLiteral(" identity");
        else if (!identity.isEmpty())
            line += QStringLiteral(" identity ") + identity;
        out << line;
    }

    r = db.exec(QStringLiteral("SELECT c.relname, k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k JOIN "
                               "pg_class c ON c.oid = k.conrelid "
                               "WHERE c.relnamespace = 'dbo'::regnamespace AND k.contype = 'p'"));
    for (int i = 0; i < r.rowCount(); ++i) {
        QString def = r.value(i, 2).toString();
        // The definition reads "PRIMARY KEY (bd_ind)"; without its first words it leaves the
        // column list in parentheses, as expectedCatalog writes it.
        def.remove(QStringLiteral("PRIMARY KEY "));
        out << QStringLiteral("primary key %1 %2 %3").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), def);
    }

    // pg_index also lists the indexes behind primary keys, which is why expectedCatalog adds a
    // line for them.
    r = db.exec(
        QStringLiteral("SELECT pg_get_indexdef(x.indexrelid) FROM pg_index x JOIN pg_class c ON c.oid = x.indrelid "
                       "WHERE c.relnamespace = 'dbo'::regnamespace"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << QStringLiteral("index ") + r.value(i, 0).toString();

    // Arrays start at 1 in PostgreSQL, so conkey[1] and confkey[1] are the first column on either
    // side. The length of conkey comes along so that a key over several columns does not pass for
    // a simple one.
    r = db.exec(QStringLiteral(
        "SELECT k.conname, c.relname, a.attname, rc.relname, ra.attname, k.confdeltype, k.convalidated, "
        "       array_length(k.conkey, 1) "
        "FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid JOIN pg_class rc ON rc.oid = k.confrelid "
        "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = k.conkey[1] "
        "JOIN pg_attribute ra ON ra.attrelid = k.confrelid AND ra.attnum = k.confkey[1] "
        "WHERE c.relnamespace = 'dbo'::regnamespace AND k.contype = 'f'"));
    // The codes of confdeltype, put into the words that the description uses after lowering.
    static const QHash<QString, QString> rules = {
        {"a", "no action"}, {"r", "restrict"}, {"c", "cascade"}, {"n", "set null"}, {"d", "set default"}};
    for (int i = 0; i < r.rowCount(); ++i) {
        QString line =
            QStringLiteral("fk %1 %2(%3) references %4(%5) on delete %6")
                .arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                     r.value(i, 3).toString(), r.value(i, 4).toString(), rules.value(r.value(i, 5).toString()));
        // convalidated is false for a key added as NOT VALID; a validated key would lack these
        // words and show up as a difference.
        if (!r.value(i, 6).toBool())
            line += QStringLiteral(" not valid");
        if (r.value(i, 7).toInt() != 1)
            line += QStringLiteral(" (more than one column)");
        out << line;
    }
    db.exec(QStringLiteral("SET search_path = dbo, public"));
    out.sort();
    return out;
}

// Lines of one list missing from the other, for a readable failure.
QString difference(const QStringList& expected, const QStringList& actual)
{
    // Sets drop repeated lines, so two lists that differ just in how often a line occurs give no
    // difference. The test on an empty database compares the sizes as well for that reason.
    const QSet<QString> e(expected.begin(), expected.end()), a(actual.begin(), actual.end());
    QStringList missing, extra;
    for (const QString& s : expected)
        if (!a.contains(s))
            missing << "  - " + s;
    for (const QString& s : actual)
        if (!e.contains(s))
            extra << "  + " + s;
    // An empty text means that the lists agree, which is what the tests check with isEmpty().
    if (missing.isEmpty() && extra.isEmpty())
        return {};
    // At most 60 lines of either kind are shown, to keep the message readable when a whole catalog
    // is off.
    return QStringLiteral("missing from the database:\n%1\nnot in the description:\n%2")
        .arg(missing.mid(0, 60).join('\n'), extra.mid(0, 60).join('\n'));
}

// The carried tables script run the way the upgrade runs it: batches cut at GO lines, PRINT
// lines left out, all inside one transaction.
void runTablesScript(PgConnection& db)
{
    // An ASSERT inside this helper ends the helper alone. The test that called it goes on with the
    // failure recorded.
    const QString text = CarriedScriptText(QStringLiteral("sqlscript_tables"));
    ASSERT_FALSE(text.isEmpty());
    QStringList batch;
    PgTransaction tx(db);
    // A batch of blank lines is not sent, so two GO lines in a row or a GO at the very end do no
    // harm.
    auto flush = [&] {
        if (!batch.join(QString()).trimmed().isEmpty())
            db.exec(batch.join(QLatin1Char('\n')));
        batch.clear();
    };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The first five characters of the trimmed line decide, in any letter case. A line inside
        // a batch that begins this way is left out as well.
        if (line.left(5).toUpper() == QLatin1String("PRINT"))
            continue;
        // GO counts as a separator when it stands alone on its line. Other lines keep their
        // indentation and go into the batch as they are.
        if (line.toUpper() == QLatin1String("GO"))
            flush();
        else
            batch << raw;
    }
    // The text after the last GO has no separator of its own, so it is sent here before the
    // commit.
    flush();
    tx.commit();
}

// The statement must return the new key as its first column, which the callers do with RETURNING.
// They read keys back because identity values are given by the server.
int insertKey(PgConnection& db, const QString& sql, const QVariantList& params = {})
{
    return db.exec(sql, params).value(0, 0).toInt();
}

// The SQLSTATE a statement fails with ("" when it runs).
QString failure(PgConnection& db, const QString& sql, const QVariantList& params = {}, QString* message = nullptr)
{
    // Just PgError is turned into a code; another exception leaves the helper and fails the test.
    // The message is written when the statement fails, so a caller's string stays as it was after
    // a success.
    try {
        db.exec(sql, params);
    } catch (const PgError& e) {
        if (message)
            *message = e.message();
        return e.sqlState();
    }
    return {};
}

int count(PgConnection& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

class SchemaCatalog : public DbSuite {};

// The tables script alone, run over an empty database, gives exactly the description.
TEST_F(SchemaCatalog, TablesScriptOnAnEmptyDatabaseGivesTheDescription)
{
    const Description d = readDescription();
    // Stops at once when the fixture was misread or has changed, before a database is created for
    // the comparison.
    ASSERT_EQ(d.tables.size(), 57);  // 56 tables and MarcacoesTemp
    ASSERT_EQ(d.fks.size(), 34);
    const QString name = testdb::uniqueName(QStringLiteral("empty"));
    PgConnection empty;
    // template0 carries none of the program's objects, so the script has to create what it needs,
    // the schema and the domains included.
    empty.open(testdb::createDatabase(name, QStringLiteral("template0")));
    runTablesScript(empty);
    const QStringList expected = expectedCatalog(d);
    const QStringList actual = liveCatalog(empty);
    // PostgreSQL refuses to drop a database that still has a session, so the connection is closed
    // first. The checks come last, when the database is already gone, and work on the two lists
    // held in memory.
    empty.close();
    testdb::dropDatabase(name);
    EXPECT_EQ(expected.size(), actual.size());
    EXPECT_TRUE(difference(expected, actual).isEmpty()) << qPrintable(difference(expected, actual));
}

// A database made and upgraded by the program holds all of it too. The upgrade creates BD with
// BD_APP before the tables script adds BD_VERSAO_MANUTENCAO, so BD's column order is left out;
// the stored code may add indexes of its own.
TEST_F(SchemaCatalog, UpgradedDatabaseHoldsTheDescription)
{
    // "column bd " is ten characters long, so the three characters replaced are the position:
    // "column bd 004 bd_app" becomes "column bd --- bd_app". The name, type and default of the
    // column are still compared.
    auto normalized = [](QStringList lines) {
        for (QString& l : lines)
            if (l.startsWith(QLatin1String("column bd ")))
                l.replace(10, 3, QStringLiteral("---"));
        lines.sort();
        return lines;
    };
    const QStringList expected = normalized(expectedCatalog(readDescription()));
    const QStringList actual = normalized(liveCatalog(db()));
    // difference() is not used here, because it would also report the extra indexes that this test
    // allows.
    const QSet<QString> have(actual.begin(), actual.end()), want(expected.begin(), expected.end());
    QStringList missing, extra;
    for (const QString& l : expected)
        if (!have.contains(l))
            missing << l;
    // Extra plain indexes are let through. An extra unique index begins with "index CREATE UNIQUE
    // INDEX ", does not match this prefix and is reported, since it could refuse rows.
    for (const QString& l : actual)
        if (!want.contains(l) && !l.startsWith(QLatin1String("index CREATE INDEX ")))
            extra << l;
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join('\n'));
    EXPECT_TRUE(extra.isEmpty()) << qPrintable(extra.join('\n'));
}

// Written by hand, apart from the description: the facts the program depends on most.
TEST_F(SchemaCatalog, KeyFacts)
{
    struct Fk {
        const char* name;
        const char* rule;  // confdeltype
    };
    // 'a' is NO ACTION, which refuses the delete while rows refer to the parent, and 'n' is SET
    // NULL. These seven and the 27 cascading keys counted below make up the 34 of the description.
    const Fk notCascading[] = {
        {"fk_justificativaspedidos_funcionarios", "a"},
        {"fk_terminaisfuncionarios_terminais", "a"},
        {"fk_biometrias_funcionarios", "a"},
        {"fk_memorandos_funcionarios", "a"},
        {"fk_expedientes_grupos", "a"},
        {"fk_calculo_funcionarios", "a"},
        {"fk_funcionarios_cargos", "n"},
    };
    for (const Fk& f : notCascading)
        EXPECT_EQ(db().scalar("SELECT confdeltype::text FROM pg_constraint WHERE conname = $1", {f.name}).toString(),
                  QString::fromLatin1(f.rule))
            << f.name;
    EXPECT_EQ(count(db(), "SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND confdeltype = 'c' "
                          "AND connamespace = 'dbo'::regnamespace"),
              27);

    struct Unique {
        const char* index;
        const char* columns;
        bool nullsNotDistinct;
    };
    // The columns are listed in key order, because the order decides which searches an index can
    // serve. nullsNotDistinct is true for the two indexes that must refuse a second row whose key
    // holds a NULL in the same place.
    const Unique uniques[] = {
        {"ix_config", "cfg_grupo", false},
        {"ix_registro", "reg_func", false},
        {"iempcod", "emp_cod", false},
        {"iafafuncdata", "afa_func,afa_data1", false},
        {"ix_expedientes", "int_grupo,int_cod", false},
        {"ix_hora", "hr_func,hr_tipo,hr_datainicial", false},
        {"ix_hmovel", "hrm_func,hrm_data", false},
        {"iapofuncdata", "apo_func,apo_data", false},
        {"ix_preaponta", "papo_func,papo_data", false},
        {"icalfuncdata", "cal_func,cal_data", false},
        {"ix_justificativas", "jus_func,jus_data", false},
        {"ix_bcohoras_fundatastatusdivisao", "bco_func,bco_data,bco_status,bco_divisao", true},
        {"ix_bcohorasdesconsiderados", "bcod_func,bcod_data", false},
        {"ix_variaveis", "var_func,var_evento,var_ano,var_mes", true},
        {"ix_loginsinternosdeptos", "logidep_login_interno,logidep_depto", false},
        {"ix_justificativaspedidos_jusped_func_jusped_data", "jusped_func,jusped_data", false},
    };
    for (const Unique& u : uniques) {
        // indkey is a list of column numbers in key order. WITH ORDINALITY keeps that order
        // through the join, so a key of int_cod,int_grupo would not pass for int_grupo,int_cod.
        PgResult r = db().exec(
            "SELECT x.indisunique, x.indnullsnotdistinct, "
            "       (SELECT string_agg(a.attname, ',' ORDER BY k.n) FROM unnest(x.indkey) WITH ORDINALITY k(att, n) "
            "        JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.att) "
            "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
            "WHERE i.relname = $1 AND i.relnamespace = 'dbo'::regnamespace",
            {u.index});
        // A missing or misspelt index stops the test here, since the values below are read from
        // row 0.
        ASSERT_EQ(r.rowCount(), 1) << u.index;
        EXPECT_TRUE(r.value(0, 0).toBool()) << u.index;
        EXPECT_EQ(r.value(0, 1).toBool(), u.nullsNotDistinct) << u.index;
        EXPECT_EQ(r.value(0, 2).toString(), QString::fromLatin1(u.columns)) << u.index;
    }
}

// Defaults as a new row gets them, and the business keys refusing a second row.
TEST_F(SchemaCatalog, NewRowsTakeTheDefaultsAndKeysRefuseDuplicates)
{
    const int g = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Grupo') RETURNING GRU_IND");
    const int e = insertKey(
        db(), "INSERT INTO Empresas (EMP_GRUPO, EMP_COD, EMP_NOME) VALUES ($1, '1', 'Empresa') RETURNING EMP_IND", {g});
    const int f1 = insertKey(db(),
                             "INSERT INTO Funcionarios (FUNC_EMPRESA, FUNC_NOME, FUNC_DT_ADM) VALUES ($1, 'Ana', "
                             "'2024-01-01') RETURNING FUNC_IND",
                             {e});
    // The second employee serves to show that the keys further down are per employee, and that two
    // new rows draw different passwords.
    const int f2 = insertKey(db(),
                             "INSERT INTO Funcionarios (FUNC_EMPRESA, FUNC_NOME, FUNC_DT_ADM) VALUES ($1, 'Bia', "
                             "'2024-01-01') RETURNING FUNC_IND",
                             {e});
    const int x = insertKey(db(),
                            "INSERT INTO Expedientes (INT_GRUPO, INT_COD, INT_DESCRICAO, INT_TIPOTEMPO) VALUES ($1, 1, "
                            "'Normal', 'F') RETURNING INT_IND",
                            {g});
    const int p = insertKey(
        db(), "INSERT INTO Parametros (PAR_GRUPO, PAR_DESCRICAO) VALUES ($1, 'Padrão') RETURNING PAR_IND", {g});
    // The settings row goes to a second group, because the duplicate cases below insert settings
    // for the first one and their first row must be accepted.
    const int g2 = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Outro') RETURNING GRU_IND");
    const int c = insertKey(db(), "INSERT INTO Config (CFG_GRUPO) VALUES ($1) RETURNING CFG_IND", {g2});
    const int j = insertKey(
        db(), "INSERT INTO Justificativas (JUS_FUNC, JUS_DATA) VALUES ($1, '2024-02-01') RETURNING JUS_IND", {f1});
    const int h =
        insertKey(db(), "INSERT INTO HMovel (HRM_FUNC, HRM_DATA) VALUES ($1, '2024-02-01') RETURNING HRM_IND", {f1});
    // This row is dated 2024-02-01, while the duplicate case for Calculo uses 2024-02-02, so the
    // two do not collide.
    const int cal =
        insertKey(db(), "INSERT INTO Calculo (CAL_FUNC, CAL_DATA) VALUES ($1, '2024-02-01') RETURNING CAL_IND", {f1});
    EXPECT_GT(f2, f1);  // identity keys

    // A query taking one key as $1 and giving one text, so that several defaults of a row are
    // checked by a single comparison.
    struct Value {
        const char* sql;
        int key;
        const char* expected;
    };
    // concat_ws skips NULLs, so a missing default shortens the text and fails the comparison. The
    // brackets around HRM_TIPOEXTRA make a blank value visible: it gives "[],0", while a NULL
    // would give just "0".
    const Value values[] = {
        {"SELECT concat_ws(',', rtrim(INT_MINEXT1), rtrim(INT_MINATR1), rtrim(INT_MINEXT2), rtrim(INT_MINATR2), "
         "rtrim(INT_MINEXT3), "
         "rtrim(INT_MINATR3), rtrim(INT_MINEXT4), rtrim(INT_MINATR4), rtrim(INT_MINATR_DIARIA), "
         "rtrim(INT_MINEXT_DIARIA)) "
         "FROM Expedientes WHERE INT_IND = $1",
         x, "0:00,0:00,0:00,0:00,0:00,0:00,0:00,0:00,0:00,0:00"},
        {"SELECT concat_ws(',', INT_MAXEXT1, INT_MAXEXT2, INT_MAXEXT3, INT_MAXEXT4) FROM Expedientes WHERE INT_IND = "
         "$1",
         x, "23:59,23:59,23:59,23:59"},
        {"SELECT concat_ws(',', INT_ATIVO, INT_EXIBIR_EM_ESCALAS, INT_CALCEXTRA, INT_BACKGROUND) FROM Expedientes "
         "WHERE INT_IND = $1",
         x, "1,1,0,#cacaca"},
        {"SELECT PAR_NOTURNO_TERMINO::text FROM Parametros WHERE PAR_IND = $1", p, "1900-01-01 05:00:00"},
        {"SELECT PAR_MINNOT::text FROM Parametros WHERE PAR_IND = $1", p, "1900-01-01 00:00:00"},
        {"SELECT concat_ws(',', rtrim(PAR_MINDDSR), PAR_BCO_PCENTO_EXT_FAIXA, PAR_TIPOCOMPENSACAO, "
         "PAR_TIPOLANCAMENTOFALTAS, "
         "PAR_TIPO_LANCAMENTO_TRAB, PAR_GERARVARDEMITIDOS) FROM Parametros WHERE PAR_IND = $1",
         p, "0:00,23:59,N,D,M,1"},
        {"SELECT concat_ws(',', CFG_ESPELHO_TIPO, CFG_ULTIMO_NSR, CFG_EXPEDIENTE_FOLGA_BACKGROUND, "
         "CFG_EXPEDIENTE_DSR_BACKGROUND) "
         "FROM Config WHERE CFG_IND = $1",
         c, "1,0,#b0b0b0,darksalmon"},
        {"SELECT concat_ws(',', JUS_VALOR, JUS_TUDO) FROM Justificativas WHERE JUS_IND = $1", j,
         "1900-01-01 00:00:00,0"},
        {"SELECT concat_ws(',', '[' || HRM_TIPOEXTRA::text || ']', HRM_DSR) FROM HMovel WHERE HRM_IND = $1", h, "[],0"},
        {"SELECT concat_ws(',', CAL_TRAB, CAL_DSR, CAL_APONTADO) FROM Calculo WHERE CAL_IND = $1", cal,
         "1900-01-01 00:00:00,1900-01-01 00:00:00,0"},
        {"SELECT concat_ws(',', FUNC_RECEXTRA, FUNC_MARCADO_EXCLUSAO) FROM Funcionarios WHERE FUNC_IND = $1", f1,
         "0,0"},
    };
    for (const Value& v : values)
        EXPECT_EQ(db().scalar(v.sql, {v.key}).toString(), QString::fromLatin1(v.expected)) << v.sql;

    // "Now" defaults are to the minute.
    EXPECT_EQ(count(db(),
                    "SELECT count(*) FROM Justificativas WHERE JUS_IND = $1 AND extract(second FROM JUS_ABONADOEM) = 0 "
                    "AND JUS_ABONADOEM BETWEEN localtimestamp - interval '2 minutes' AND localtimestamp",
                    {j}),
              1);

    // No shared built-in employee password: each row draws its own.
    PgResult pwd = db().exec("SELECT FUNC_PWD FROM Funcionarios WHERE FUNC_IND IN ($1, $2)", {f1, f2});
    ASSERT_EQ(pwd.rowCount(), 2);
    // Twenty characters, as in the random default that catalogDefault spells out. The query has no
    // ORDER BY, which does not matter because the two values are just compared with each other.
    EXPECT_EQ(pwd.value(0, 0).toString().trimmed().size(), 20);
    EXPECT_NE(pwd.value(0, 0).toString(), pwd.value(1, 0).toString());

    // The flag domain takes 0 and 1 only.
    EXPECT_EQ(failure(db(), "UPDATE Funcionarios SET FUNC_RECEXTRA = 2 WHERE FUNC_IND = $1", {f1}),
              QStringLiteral("23514"));

    // A statement to be run twice, with %G standing for the first group and %F for an employee,
    // and the index that must refuse the second run.
    struct Dup {
        const char* sql;
        const char* index;  // empty: the second row is accepted
    };
    // The values avoid the rows made above, such as department code '1' and schedule code 1, so a
    // refusal comes from the repetition alone. BcoHoras and Variaveis appear twice, once with more
    // and once with fewer key columns filled, because in their indexes a NULL equals another NULL.
    const Dup dups[] = {
        {"INSERT INTO Config (CFG_GRUPO) VALUES (%G)", "ix_config"},
        {"INSERT INTO Registro (REG_FUNC) VALUES (%F)", "ix_registro"},
        {"INSERT INTO Empresas (EMP_GRUPO, EMP_COD, EMP_NOME) VALUES (%G, '1.001', 'Depto')", "iempcod"},
        {"INSERT INTO Expedientes (INT_GRUPO, INT_COD, INT_DESCRICAO, INT_TIPOTEMPO) VALUES (%G, 2, 'X', 'V')",
         "ix_expedientes"},
        {"INSERT INTO Aponta (APO_FUNC, APO_DATA) VALUES (%F, '2024-02-01')", "iapofuncdata"},
        {"INSERT INTO PreAponta (PAPO_FUNC, PAPO_DATA) VALUES (%F, '2024-02-01')", "ix_preaponta"},
        {"INSERT INTO Calculo (CAL_FUNC, CAL_DATA) VALUES (%F, '2024-02-02')", "icalfuncdata"},
        {"INSERT INTO BcoHoras (BCO_FUNC, BCO_DATA, BCO_VALOR, BCO_STATUS) VALUES (%F, '2024-02-01', '1:00', 1)",
         "ix_bcohoras_fundatastatusdivisao"},
        {"INSERT INTO BcoHoras (BCO_FUNC, BCO_DATA, BCO_VALOR) VALUES (%F, '2024-02-01', '1:00')",
         "ix_bcohoras_fundatastatusdivisao"},
        {"INSERT INTO Variaveis (VAR_FUNC, VAR_EVENTO, VAR_LANCADOPOR, VAR_ANO, VAR_MES) VALUES (%F, 7, 1, 2024, 2)",
         "ix_variaveis"},
        {"INSERT INTO Variaveis (VAR_FUNC, VAR_EVENTO, VAR_LANCADOPOR) VALUES (%F, 7, 1)", "ix_variaveis"},
        {"INSERT INTO Hora (HR_FUNC, HR_TIPO, HR_DATAINICIAL) VALUES (%F, 0, '2024-01-01')", "ix_hora"},
        {"INSERT INTO BcoHorasDesconsiderados (BCOD_FUNC, BCOD_DATA) VALUES (%F, '2024-02-01')",
         "ix_bcohorasdesconsiderados"},
    };
    for (const Dup& dup : dups) {
        QString sql = QString::fromLatin1(dup.sql);
        sql.replace("%G", QString::number(g)).replace("%F", QString::number(f1));
        // The first row has to go in, or the refusal of the second would prove nothing about
        // duplicates.
        ASSERT_EQ(failure(db(), sql), QString()) << "first row: " << dup.sql;
        QString message;
        // 23505 is PostgreSQL's code for a unique violation. The index name is looked for in the
        // message too, so that a refusal by some other key does not pass.
        EXPECT_EQ(failure(db(), sql, {}, &message), QStringLiteral("23505")) << dup.sql;
        EXPECT_TRUE(message.contains(QString::fromLatin1(dup.index))) << qPrintable(message);
        // Another employee is not a duplicate.
        QString other = QString::fromLatin1(dup.sql);
        // Statements without %F have a group as their owner and are left out of this check.
        if (other.contains("%F")) {
            other.replace("%G", QString::number(g)).replace("%F", QString::number(f2));
            EXPECT_EQ(failure(db(), other), QString()) << "other employee: " << dup.sql;
        }
    }
    // Another part or kind of the same day is a different hour-bank entry.
    EXPECT_EQ(failure(db(),
                      "INSERT INTO BcoHoras (BCO_FUNC, BCO_DATA, BCO_VALOR, BCO_STATUS, BCO_DIVISAO) VALUES ($1, "
                      "'2024-02-01', '1:00', 1, 1)",
                      {f1}),
              QString());
    // With a year but no month the key is (7, 2024, NULL) for this employee, which differs from
    // both earlier ones, (7, 2024, 2) and (7, NULL, NULL).
    EXPECT_EQ(failure(db(),
                      "INSERT INTO Variaveis (VAR_FUNC, VAR_EVENTO, VAR_LANCADOPOR, VAR_ANO) VALUES ($1, 7, 1, 2024)",
                      {f1}),
              QString());
}

// ---------------------------------------------------------------------------------------------

class SchemaRerun : public DbSuite {};

TEST_F(SchemaRerun, SecondRunChangesNothingAndKeepsRows)
{
    // The starting point is the live catalog and not the description, because the upgraded
    // database may hold indexes that the description does not list.
    const QStringList before = liveCatalog(db());
    const int g = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Grupo') RETURNING GRU_IND");
    // The value 2 differs from the default of 1, so a script that rebuilt the row or reset the
    // column would be noticed at the end.
    db().exec("INSERT INTO Config (CFG_GRUPO, CFG_ESPELHO_TIPO) VALUES ($1, 2)", {g});
    // Two runs in a row also catch a script that undoes or repeats its own work every other time.
    runTablesScript(db());
    runTablesScript(db());
    const QStringList after = liveCatalog(db());
    EXPECT_TRUE(difference(before, after).isEmpty()) << qPrintable(difference(before, after));
    EXPECT_EQ(count(db(), "SELECT CFG_ESPELHO_TIPO FROM Config WHERE CFG_GRUPO = $1", {g}), 2);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM Grupos"), 1);
}

TEST_F(SchemaRerun, DroppedDefaultsIndexesAndKeysComeBack)
{
    const QStringList before = liveCatalog(db());
    // Takes away one or more of each kind of piece: defaults, a NOT NULL, a unique index, one with
    // NULLS NOT DISTINCT, a plain index, a foreign key and a primary key.
    db().exec("ALTER TABLE Expedientes ALTER COLUMN INT_MINEXT1 DROP DEFAULT;"
              "ALTER TABLE Parametros ALTER COLUMN PAR_NOTURNO_TERMINO DROP DEFAULT;"
              "ALTER TABLE Funcionarios ALTER COLUMN FUNC_PWD DROP DEFAULT;"
              "ALTER TABLE Crachas ALTER COLUMN CRA_TECLADO DROP NOT NULL;"
              "DROP INDEX dbo.IX_Config;"
              "DROP INDEX dbo.IX_BcoHoras_FunDataStatusDivisao;"
              "DROP INDEX dbo.IX_Funcionarios_FUNC_NOME;"
              "ALTER TABLE Funcionarios DROP CONSTRAINT FK_Funcionarios_Cargos;"
              "ALTER TABLE Acidentes DROP CONSTRAINT PK_Acidente;");
    // Makes sure that the drops took effect; otherwise the comparison at the end would pass
    // without the script having restored anything.
    ASSERT_FALSE(difference(before, liveCatalog(db())).isEmpty());
    runTablesScript(db());
    const QStringList after = liveCatalog(db());
    EXPECT_TRUE(difference(before, after).isEmpty()) << qPrintable(difference(before, after));
}

// ---------------------------------------------------------------------------------------------

// A database left by an older version: tables or columns missing, narrower columns.
class SchemaOlderDatabase : public DbSuite {};

TEST_F(SchemaOlderDatabase, MissingPiecesAreAddedAndRowsKept)
{
    // The version table as the upgrade creates it before the tables script runs.
    db().exec(
        "DROP TABLE BD;"
        "CREATE TABLE BD (BD_IND integer GENERATED BY DEFAULT AS IDENTITY NOT NULL, BD_VERSAO_TBL integer NOT NULL, "
        "  BD_VERSAO_STP integer NOT NULL, BD_APP char(40), CONSTRAINT PK_BD PRIMARY KEY (BD_IND));"
        "INSERT INTO BD (BD_VERSAO_TBL, BD_VERSAO_STP) VALUES (0, 0);");
    // A table that an older version did not have, and a column added later.
    db().exec("DROP TABLE MarcacoesMemorando;"
              "ALTER TABLE Expedientes DROP COLUMN INT_BACKGROUND;");
    const int g = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Grupo') RETURNING GRU_IND");
    // The row is written while INT_BACKGROUND does not exist, so the script must fill the column
    // in rows already there and not just set a default for new ones.
    db().exec(
        "INSERT INTO Expedientes (INT_GRUPO, INT_COD, INT_DESCRICAO, INT_TIPOTEMPO) VALUES ($1, 1, 'Normal', 'F')",
        {g});
    // Scrambled texts kept in char(30) by older databases.
    db().exec("ALTER TABLE Usuarios ALTER COLUMN USU_PWD TYPE char(30), ALTER COLUMN USU_LOGIN TYPE char(30);"
              "INSERT INTO Usuarios (USU_LOGIN, USU_PWD) VALUES ('abc', 'x y')");

    runTablesScript(db());

    // concat_ws would leave out a NULL, so "0,0" shows that the added version column holds 0 in
    // the existing row.
    EXPECT_EQ(db().scalar("SELECT concat_ws(',', BD_VERSAO_TBL, BD_VERSAO_MANUTENCAO) FROM BD").toString(),
              QStringLiteral("0,0"));
    EXPECT_EQ(db().scalar("SELECT INT_BACKGROUND FROM Expedientes").toString(), QStringLiteral("#cacaca"));
    // The column must also come back as NOT NULL, which PostgreSQL accepts on a table with rows
    // just when they have a value in it.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM information_schema.columns WHERE table_schema = 'dbo' "
                          "AND table_name = 'expedientes' AND column_name = 'int_background' AND is_nullable = 'NO'"),
              1);
    // A table made again needs its foreign key as well; its presence here also proves that the
    // table exists.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM information_schema.table_constraints WHERE constraint_schema = 'dbo' "
                          "AND constraint_name = 'fk_marcacoesmemorando_memorandos'"),
              1);
    // The catalog condition leaves one pg_attribute row, so the cross join gives one row per user
    // with the column's type beside it.
    PgResult u =
        db().exec("SELECT USU_LOGIN, USU_PWD, format_type(a.atttypid, a.atttypmod) FROM Usuarios, pg_attribute a "
                  "WHERE a.attrelid = 'dbo.usuarios'::regclass AND a.attname = 'usu_pwd'");
    ASSERT_EQ(u.rowCount(), 1);
    // char(30) pads its values with blanks, so the exact comparisons show that widening the
    // columns left no padding behind. The blank inside 'x y' must stay.
    EXPECT_EQ(u.value(0, 0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(u.value(0, 1).toString(), QStringLiteral("x y"));
    EXPECT_EQ(u.value(0, 2).toString(), QStringLiteral("character varying(255)"));

    // Wider columns are never narrowed.
    db().exec("ALTER TABLE Usuarios ALTER COLUMN USU_PWD TYPE text");
    // text is wider than the varchar(255) the script asks for, so this run must leave the column
    // alone.
    runTablesScript(db());
    EXPECT_EQ(
        db().scalar(
                "SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = 'dbo.usuarios'::regclass "
                "AND attname = 'usu_pwd'")
            .toString(),
        QStringLiteral("text"));
}

// A database of the previous versions held the punch indexes whole (a key for every punch, NULL or
// not): the upgrade replaces them and keeps the rows.
TEST_F(SchemaOlderDatabase, UpgradeMakesThePunchIndexesPartial)
{
    const char* const partial[] = {"ix_marcacoes_importacao_log_datahora", "ix_marcacoes_grupo_cracha_datahora",
                                   "ix_marcacoes_grupo_pis_datahora"};
    // Gives the WHERE condition of the three indexes in the order of the list above, or 'full' for
    // an index without one, so that a single comparison covers them.
    auto predicates = [&] {
        QStringList out;
        for (const char* ix : partial)
            out << db().scalar("SELECT coalesce(pg_get_expr(x.indpred, x.indrelid), 'full') FROM pg_index x "
                               "JOIN pg_class c ON c.oid = x.indexrelid "
                               "WHERE c.relname = $1 AND c.relnamespace = 'dbo'::regnamespace",
                               {QString::fromLatin1(ix)})
                       .toString();
        return out;
    };
    const QStringList wanted = {"(mrc_importacao_log IS NOT NULL)", "(mrc_cracha IS NOT NULL)",
                                "(mrc_pis IS NOT NULL)"};
    // Checks the starting state first: a freshly made database already has the partial form.
    ASSERT_EQ(predicates(), wanted);

    // Puts back the whole indexes and lowers both stored versions by one, so that UpgradeDatabase
    // meets a database older than the scripts the program carries.
    db().exec("DROP INDEX IX_Marcacoes_IMPORTACAO_LOG_DATAHORA, ix_marcacoes_grupo_cracha_datahora, "
              "ix_marcacoes_grupo_pis_datahora;"
              "CREATE INDEX IX_Marcacoes_IMPORTACAO_LOG_DATAHORA ON Marcacoes (MRC_IMPORTACAO_LOG, MRC_DATAHORA);"
              "CREATE INDEX ix_marcacoes_grupo_cracha_datahora ON Marcacoes (mrc_grupo, mrc_cracha, mrc_datahora);"
              "CREATE INDEX ix_marcacoes_grupo_pis_datahora ON Marcacoes (mrc_grupo, mrc_pis, mrc_datahora);"
              "UPDATE BD SET BD_VERSAO_TBL = BD_VERSAO_TBL - 1, BD_VERSAO_STP = BD_VERSAO_STP - 1");
    const int g = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Grupo') RETURNING GRU_IND");
    // One punch has a badge and one has none, and neither has a PIS. The second stays outside all
    // three partial indexes and must still be in the table after the upgrade.
    db().exec("INSERT INTO Marcacoes (MRC_GRUPO, MRC_CRACHA, MRC_DATAHORA) VALUES ($1, 77, '2024-02-01 08:00'), "
              "($1, NULL, '2024-02-01 12:00')",
              {g});
    ASSERT_EQ(predicates(), QStringList({"full", "full", "full"}));

    // The complete upgrade is run here and not just the tables script, because the version numbers
    // are checked afterwards as well.
    UpgradeDatabase(db());

    EXPECT_EQ(predicates(), wanted);
    // The expected versions are read from the carried scripts, so this test needs no change when
    // their numbers go up.
    const TScriptVersions carried = ReadScriptVersions();
    EXPECT_EQ(db().scalar("SELECT concat_ws(',', BD_VERSAO_TBL, BD_VERSAO_STP) FROM BD").toString(),
              QStringLiteral("%1,%2").arg(carried.tables).arg(carried.procedures));
    EXPECT_EQ(count(db(), "SELECT count(*) FROM Marcacoes WHERE MRC_GRUPO = $1", {g}), 2);
}

// An older database's punches have no mark of a slot a person gave them: the upgrade gives it to
// those whose rows tell so (typed into the slot by a user; a clock punch outside its slot's band)
// and to no other, once.
TEST_F(SchemaOlderDatabase, UpgradeMarksTheSlotsAPersonGave)
{
    const int g = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Grupo') RETURNING GRU_IND");
    const int e = insertKey(
        db(), "INSERT INTO Empresas (EMP_GRUPO, EMP_COD, EMP_NOME) VALUES ($1, '1', 'Empresa') RETURNING EMP_IND", {g});
    const int f = insertKey(db(),
                            "INSERT INTO Funcionarios (FUNC_EMPRESA, FUNC_NOME, FUNC_DT_ADM) VALUES ($1, 'Ana', "
                            "'2024-01-01') RETURNING FUNC_IND",
                            {e});
    // the day's bands: slot 1 05:00-10:00, slot 2 10:01-12:40, slot 3 12:41-15:00, slot 4 15:01-23:59
    db().exec("INSERT INTO Aponta (APO_FUNC, APO_DATA, APO_FAIXA11, APO_FAIXA12, APO_FAIXA21, APO_FAIXA22, "
              "APO_FAIXA31, APO_FAIXA32, APO_FAIXA41, APO_FAIXA42) VALUES ($1, '2024-02-01', '2024-02-01 05:00', "
              "'2024-02-01 10:00', '2024-02-01 10:01', '2024-02-01 12:40', '2024-02-01 12:41', '2024-02-01 15:00', "
              "'2024-02-01 15:01', '2024-02-01 23:59')",
              {f});
    // Without the column the table looks as an older version left it, and the script has to add it
    // and work out the marks from the rows.
    db().exec("ALTER TABLE Marcacoes DROP COLUMN MRC_INDEX_FORCADO");
    // One punch and the mark it must get. Every case has its own time of day, by which its row is
    // found again after the script has run.
    struct Case {
        const char* name;
        const char* badge;  // "" typed
        const char* time;
        int slot;
        int status;
        bool user;  // the typing's user recorded
        int marked;
    };
    // Slot 1 ends at 10:00, so the clock punch at 10:50 in slot 1 lies outside and is marked,
    // while 17:00 lies inside slot 4 and is not. The entry typed at 10:30 is marked because a user
    // is recorded; the same kind of entry with status 5 is not.
    const Case cases[] = {
        {"typed into its slot by a user", "", "10:30", 1, 1, true, 1},
        {"typed by a user, disregarded", "", "10:40", 1, 5, true, 0},
        {"recorded by a client or typed without a slot", "", "12:45", 3, 2, false, 0},
        {"a clock punch outside its slot's band: moved there", "77", "10:50", 1, 1, false, 1},
        {"a clock punch in its band", "77", "17:00", 4, 2, false, 0},
        {"a clock punch outside every band", "77", "03:00", 0, 3, false, 0},
    };
    // An empty badge is stored as NULL through nullif. Slot 0 means no slot, and the CASE then
    // leaves MRC_DATAAP as NULL too.
    for (const Case& c : cases)
        db().exec("INSERT INTO Marcacoes (MRC_GRUPO, MRC_FUNC, MRC_CRACHA, MRC_DATAHORA, MRC_DATAAP, MRC_STATUS, "
                  "MRC_MARC_INDEX, MRC_OBS_USUARIO) VALUES ($1, $2, nullif($3, '')::bigint, $4::timestamp, "
                  "CASE WHEN $5::integer > 0 THEN '2024-02-01'::timestamp END, $6, $5, $7)",
                  {g, f, QString::fromLatin1(c.badge), QStringLiteral("2024-02-01 %1").arg(QLatin1String(c.time)),
                   c.slot, c.status, c.user ? QVariant(1) : QVariant()});

    runTablesScript(db());
    for (const Case& c : cases)
        EXPECT_EQ(count(db(), "SELECT MRC_INDEX_FORCADO FROM Marcacoes WHERE MRC_DATAHORA = $1::timestamp",
                        {QStringLiteral("2024-02-01 %1").arg(QLatin1String(c.time))}),
                  c.marked)
            << c.name;
    // a second run leaves the marks as they are
    db().exec("UPDATE Marcacoes SET MRC_INDEX_FORCADO = 1 - MRC_INDEX_FORCADO WHERE MRC_GRUPO = $1", {g});
    runTablesScript(db());
    EXPECT_EQ(count(db(), "SELECT sum(MRC_INDEX_FORCADO) FROM Marcacoes WHERE MRC_GRUPO = $1", {g}), 4);
}

// Every look-up by badge or PIS still reaches its partial index: the key compared with "=", as a
// bound value (the stored code's plans), from a LATERAL row or in a NOT EXISTS.
TEST_F(SchemaOlderDatabase, LookUpsByBadgeOrPisUseThePartialIndexes)
{
    // On a nearly empty table the planner would prefer to read it whole, so that is discouraged.
    // The generic plan is made without knowing the values, so the partial index can be chosen just
    // because "=" never matches a NULL, and not because a given value happens to be non-NULL.
    db().exec("SET enable_seqscan = off; SET plan_cache_mode = force_generic_plan");
    struct Case {
        const char* sql;
        const char* index;
    };
    // Two direct look-ups, by badge and by PIS, then the badge taken from a LATERAL row and the
    // PIS inside a NOT EXISTS. A condition that can also be true for a NULL key could not use
    // these indexes.
    const Case cases[] = {
        {"SELECT m.mrc_ind FROM dbo.marcacoes m WHERE m.mrc_grupo = $1 AND m.mrc_cracha = $2::bigint "
         "AND m.mrc_datahora = $3::timestamp ORDER BY m.mrc_ind LIMIT 1",
         "ix_marcacoes_grupo_cracha_datahora"},
        {"SELECT m.mrc_ind FROM dbo.marcacoes m WHERE m.mrc_grupo = $1 AND m.mrc_pis = $2::text "
         "AND m.mrc_datahora = $3::timestamp ORDER BY m.mrc_ind LIMIT 1",
         "ix_marcacoes_grupo_pis_datahora"},
        {"SELECT s.f FROM unnest($2::bigint[], $3::timestamp[]) t(c, momento) CROSS JOIN LATERAL ("
         "  SELECT m.mrc_func AS f FROM dbo.marcacoes m WHERE m.mrc_grupo = $1 AND m.mrc_cracha = t.c "
         "   AND m.mrc_datahora = t.momento AND m.mrc_status NOT IN (4, 8) ORDER BY m.mrc_ind LIMIT 1) s",
         "ix_marcacoes_grupo_cracha_datahora"},
        {"SELECT t.p FROM unnest($2::text[], $3::timestamp[]) t(p, momento) WHERE NOT EXISTS ("
         "  SELECT 1 FROM dbo.marcacoes m WHERE m.mrc_grupo = $1 AND m.mrc_pis = t.p AND m.mrc_datahora = t.momento)",
         "ix_marcacoes_grupo_pis_datahora"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("busca%1").arg(++n);
        const QString sql = QString::fromLatin1(c.sql);
        // PREPARE takes no bound values for its name or its text, so both are put into the
        // statement. A new name per case avoids a clash with the statement prepared before it.
        db().exec(QStringLiteral("PREPARE %1 AS %2").arg(name, sql));
        // The queries with unnest take arrays and the others single values. The same literals
        // serve the badge and the PIS cases, since the prepared statement fixes the parameter
        // types.
        const PgResult r =
            db().exec(QStringLiteral("EXPLAIN EXECUTE %1(1, %2)")
                          .arg(name, sql.contains(QLatin1String("unnest"))
                                         ? QStringLiteral("ARRAY[1], ARRAY[timestamp '2024-02-01 08:00']")
                                         : QStringLiteral("'1', '2024-02-01 08:00'")));
        // EXPLAIN returns one row per line of the plan, so the lines are joined before the index
        // name is looked for, and shown whole on failure.
        QString plan;
        for (int i = 0; i < r.rowCount(); ++i)
            plan += r.value(i, 0).toString() + QLatin1Char('\n');
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << c.sql << "\n" << qPrintable(plan);
    }
    // The prepared statements and settings belong to the session and would otherwise stay in force
    // on this connection.
    db().exec("DEALLOCATE ALL; RESET enable_seqscan; RESET plan_cache_mode");
}

// ---------------------------------------------------------------------------------------------

// One group, one department and one employee with child rows: what goes with a deleted row
// and what refuses the delete.
class SchemaDeleteRules : public DbSuite {
protected:
    // Keys of the rows that SetUp makes anew for each test. func has the job title and other has
    // none, and both get the same child rows.
    int g = 0, dept = 0, func = 0, other = 0, cargo = 0, terminal = 0;

    void SetUp() override
    {
        // The base set-up goes first, because the inserts below need the connection that db()
        // hands out.
        DbSuite::SetUp();
        g = insertKey(db(), "INSERT INTO Grupos (GRU_DESCRICAO) VALUES ('Grupo') RETURNING GRU_IND");
        // The department code is made from the group's key: the unique index iempcod covers
        // emp_cod alone, so codes must differ across groups.
        dept = insertKey(
            db(), "INSERT INTO Empresas (EMP_GRUPO, EMP_COD, EMP_NOME) VALUES ($1, $2, 'Depto') RETURNING EMP_IND",
            {g, QStringLiteral("%1").arg(g)});
        cargo = insertKey(db(), "INSERT INTO Cargos (CAR_GRUPO, CAR_DESCRICAO) VALUES ($1, 'Caixa') RETURNING CAR_IND",
                          {g});
        func = insertKey(db(),
                         "INSERT INTO Funcionarios (FUNC_EMPRESA, FUNC_NOME, FUNC_DT_ADM, FUNC_CARGO) "
                         "VALUES ($1, 'Ana', '2024-01-01', $2) RETURNING FUNC_IND",
                         {dept, cargo});
        other = insertKey(db(),
                          "INSERT INTO Funcionarios (FUNC_EMPRESA, FUNC_NOME, FUNC_DT_ADM) "
                          "VALUES ($1, 'Bia', '2024-01-01') RETURNING FUNC_IND",
                          {dept});
        terminal = insertKey(db(),
                             "INSERT INTO Terminais (TRM_GRUPO, TRM_NUMERO, TRM_DESCRICAO) VALUES ($1, 1, 'Portaria') "
                             "RETURNING TRM_IND",
                             {g});
        // Both employees get every child row, so that deleting one shows that the rows of the
        // other stay.
        for (int f : {func, other})
            for (const QString& sql : childRows())
                db().exec(QString(sql).replace("%F", QString::number(f)).replace("%T", QString::number(terminal)));
    }

    // Rows that go with their employee, with the query that counts them.
    static QStringList childRows()
    {
        // %F stands for the employee and %T for the terminal. An entry added here needs its query
        // in childCounts, and each statement must add exactly one row per employee, because the
        // test expects counts of 1 before the delete.
        return {
            "INSERT INTO Crachas (CRA_FUNC, CRA_NUMERO, CRA_DATAINICIAL) VALUES (%F, 1, '2024-01-01')",
            "INSERT INTO Ferias (FER_FUNC, FER_DATA1, FER_DATA2, FER_DESCRICAO_SISTEMA, FER_DESCRICAO_ESPELHO) "
            "VALUES (%F, '2024-03-01', '2024-03-30', 'Férias', 'Férias')",
            "INSERT INTO Afastamentos (AFA_FUNC, AFA_DATA1, AFA_DESCRICAO_ESPELHO, AFA_DESCRICAO_SISTEMA) VALUES (%F, "
            "'2024-04-01', 'A', 'A')",
            "INSERT INTO Acidentes (ACI_FUNC, ACI_CAUSA) VALUES (%F, 'Queda')",
            "INSERT INTO Alteracoes (ALT_FUNC, ALT_DATA) VALUES (%F, '2024-05-01')",
            "INSERT INTO TerminaisFuncionarios (TRMF_TERMINAL, TRMF_FUNC) VALUES (%T, %F)",
            "INSERT INTO Aponta (APO_FUNC, APO_DATA) VALUES (%F, '2024-02-01')",
            "INSERT INTO HMovel (HRM_FUNC, HRM_DATA) VALUES (%F, '2024-02-01')",
            "INSERT INTO HoraEscala (HRE_FUNC, HRE_DATAINICIAL, HRE_ESCALA) VALUES (%F, '2024-01-01', 1)",
            "INSERT INTO BcoHoras (BCO_FUNC, BCO_DATA, BCO_VALOR, BCO_STATUS) VALUES (%F, '2024-02-01', '1:00', 71)",
            "INSERT INTO BcoHorasDesconsiderados (BCOD_FUNC, BCOD_DATA) VALUES (%F, '2024-02-01')",
            "INSERT INTO Variaveis (VAR_FUNC, VAR_EVENTO, VAR_LANCADOPOR) VALUES (%F, 1, 1)",
        };
    }
    static QStringList childCounts()
    {
        // One query per table filled by childRows, with the employee's key as $1.
        return {"SELECT count(*) FROM Crachas WHERE CRA_FUNC = $1",
                "SELECT count(*) FROM Ferias WHERE FER_FUNC = $1",
                "SELECT count(*) FROM Afastamentos WHERE AFA_FUNC = $1",
                "SELECT count(*) FROM Acidentes WHERE ACI_FUNC = $1",
                "SELECT count(*) FROM Alteracoes WHERE ALT_FUNC = $1",
                "SELECT count(*) FROM TerminaisFuncionarios WHERE TRMF_FUNC = $1",
                "SELECT count(*) FROM Aponta WHERE APO_FUNC = $1",
                "SELECT count(*) FROM HMovel WHERE HRM_FUNC = $1",
                "SELECT count(*) FROM HoraEscala WHERE HRE_FUNC = $1",
                "SELECT count(*) FROM BcoHoras WHERE BCO_FUNC = $1",
                "SELECT count(*) FROM BcoHorasDesconsiderados WHERE BCOD_FUNC = $1",
                "SELECT count(*) FROM Variaveis WHERE VAR_FUNC = $1"};
    }
};

TEST_F(SchemaDeleteRules, EmployeeRowsGoWithHimUnlessAKeyRefuses)
{
    // Rows of the other client and the day results refuse the delete.
    struct Refusal {
        // A row that holds its employee back, the statement that takes it away again, and the
        // foreign key that must be named in the refusal.
        const char* insert;
        const char* remove;
        const char* key;
    };
    const Refusal refusals[] = {
        {"INSERT INTO Calculo (CAL_FUNC, CAL_DATA) VALUES (%F, '2024-02-01')",
         "DELETE FROM Calculo WHERE CAL_FUNC = %F", "fk_calculo_funcionarios"},
        {"INSERT INTO Biometrias (BIO_FUNC, BIO_DEDO, BIO_TEMPLATE) VALUES (%F, 1, 'x')",
         "DELETE FROM Biometrias WHERE BIO_FUNC = %F", "fk_biometrias_funcionarios"},
        {"INSERT INTO JustificativasPedidos (JUSPED_FUNC, JUSPED_DATA, JUSPED_HORA_INICIAL, JUSPED_HORA_FINAL, "
         "JUSPED_TEXTO) "
         "VALUES (%F, '2024-02-01', '08:00', '12:00', 'Consulta')",
         "DELETE FROM JustificativasPedidos WHERE JUSPED_FUNC = %F", "fk_justificativaspedidos_funcionarios"},
        {"INSERT INTO Memorandos (MEMO_FUNC, MEMO_DATA, MEMO_TIPO) VALUES (%F, '2024-02-01', 1)",
         "DELETE FROM Memorandos WHERE MEMO_FUNC = %F", "fk_memorandos_funcionarios"},
    };
    const QString f = QString::number(func);
    for (const Refusal& r : refusals) {
        // The rows are put in one at a time and removed before the next, so that the key named in
        // the message is the one under test.
        db().exec(QString::fromLatin1(r.insert).replace("%F", f));
        QString message;
        // 23503 is PostgreSQL's code for a foreign key violation.
        EXPECT_EQ(failure(db(), "DELETE FROM Funcionarios WHERE FUNC_IND = $1", {func}, &message),
                  QStringLiteral("23503"))
            << r.key;
        EXPECT_TRUE(message.contains(QString::fromLatin1(r.key))) << qPrintable(message);
        // Nor can his department go while he is held.
        EXPECT_EQ(failure(db(), "DELETE FROM Empresas WHERE EMP_IND = $1", {dept}), QStringLiteral("23503")) << r.key;
        // Deleting the department would take its employees with it, so it met the same refusal.
        // With the row gone, the next case starts from the same state.
        db().exec(QString::fromLatin1(r.remove).replace("%F", f));
    }
    EXPECT_EQ(count(db(), "SELECT count(*) FROM Funcionarios WHERE FUNC_IND = $1", {func}), 1);
    // A refused DELETE is undone as a whole, so the rows that would have gone with the employee
    // must still be there after the eight refusals.
    for (const QString& sql : childCounts())
        EXPECT_EQ(count(db(), sql, {func}), 1) << qPrintable(sql);

    // With the refusing rows removed the same delete now works and takes the twelve kinds of child
    // rows along, for this employee alone.
    db().exec("DELETE FROM Funcionarios WHERE FUNC_IND = $1", {func});
    for (const QString& sql : childCounts()) {
        EXPECT_EQ(count(db(), sql, {func}), 0) << qPrintable(sql);
        EXPECT_EQ(count(db(), sql, {other}), 1) << qPrintable(sql);
    }
}

TEST_F(SchemaDeleteRules, JobTitleTerminalAndRequestRules)
{
    // A deleted job title leaves its employees without one.
    db().exec("DELETE FROM Cargos WHERE CAR_IND = $1", {cargo});
    // The key to Cargos is SET NULL: the employee stays and the reference is emptied, where a
    // cascade would have deleted him.
    EXPECT_TRUE(db().scalar("SELECT FUNC_CARGO FROM Funcionarios WHERE FUNC_IND = $1", {func}).isNull());
    EXPECT_EQ(count(db(), "SELECT count(*) FROM Funcionarios WHERE FUNC_IND = $1", {func}), 1);

    // A terminal still holding employees cannot go.
    EXPECT_EQ(failure(db(), "DELETE FROM Terminais WHERE TRM_IND = $1", {terminal}), QStringLiteral("23503"));
    // The links to both employees have to go first, because the key from TerminaisFuncionarios to
    // Terminais does not cascade, although the one to the employee does.
    db().exec("DELETE FROM TerminaisFuncionarios WHERE TRMF_TERMINAL = $1", {terminal});
    EXPECT_EQ(failure(db(), "DELETE FROM Terminais WHERE TRM_IND = $1", {terminal}), QString());

    // A request takes its texts and punches with it.
    const int memo = insertKey(db(),
                               "INSERT INTO Memorandos (MEMO_FUNC, MEMO_DATA, MEMO_TIPO) VALUES ($1, '2024-02-01', 2) "
                               "RETURNING MEMO_IND",
                               {func});
    db().exec("INSERT INTO MemorandosTextos (MEMOT_MEMORANDO, MEMOT_TEXTO) VALUES ($1, 'Esqueci')", {memo});
    db().exec("INSERT INTO MarcacoesMemorando (MRCM_MEMORANDO, MRCM_DATAHORA) VALUES ($1, '2024-02-01 08:00')", {memo});
    // The memo has to be deleted directly for this check; deleting its employee would be refused
    // while it exists.
    db().exec("DELETE FROM Memorandos WHERE MEMO_IND = $1", {memo});
    EXPECT_EQ(count(db(), "SELECT count(*) FROM MemorandosTextos WHERE MEMOT_MEMORANDO = $1", {memo}), 0);
    EXPECT_EQ(count(db(), "SELECT count(*) FROM MarcacoesMemorando WHERE MRCM_MEMORANDO = $1", {memo}), 0);
}

TEST_F(SchemaDeleteRules, GroupTakesItsRegistersButNotItsSchedules)
{
    // The user and the settings row below make a chain of two steps, from the group to its user
    // and from the user to the row in UsuariosRegistry.
    const int user = insertKey(
        db(), "INSERT INTO Usuarios (USU_LOGIN, USU_PWD, USU_GRUPO) VALUES ('u', 'p', $1) RETURNING USU_IND", {g});
    db().exec("INSERT INTO UsuariosRegistry (USUREG_LOGIN, USUREG_CHAVE, USUREG_VALOR) VALUES ($1, 'k', 'v')", {user});
    const QString gs = QString::number(g);
    // PostgreSQL takes several statements in one call just when there are no bound values, so the
    // key is written into the text; arg() replaces every %1 at once.
    db().exec(
        QStringLiteral(
            "INSERT INTO Eventos (EVE_GRUPO, EVE_COD, EVE_DESCRICAO) VALUES (%1, 10, 'Extra');"
            "INSERT INTO Motivos (MOT_GRUPO, MOT_DESCRICAO) VALUES (%1, 'Consulta');"
            "INSERT INTO ConfigPonto (CFGP_GRUPO) VALUES (%1);"
            "INSERT INTO ConfigVariaveis (LVA_GRUPO) VALUES (%1);"
            "INSERT INTO Marcacoes (MRC_GRUPO, MRC_DATAHORA) VALUES (%1, '2024-02-01 08:00');"
            "INSERT INTO Expedientes (INT_GRUPO, INT_COD, INT_DESCRICAO, INT_TIPOTEMPO) VALUES (%1, 1, 'N', 'F');")
            .arg(gs));
    // The schedule is what holds the group back, through fk_expedientes_grupos, which does not
    // cascade. Once it is removed the same delete goes through.
    EXPECT_EQ(failure(db(), "DELETE FROM Grupos WHERE GRU_IND = $1", {g}), QStringLiteral("23503"));
    db().exec("DELETE FROM Expedientes WHERE INT_GRUPO = $1", {g});
    db().exec("DELETE FROM Grupos WHERE GRU_IND = $1", {g});
    const char* gone[] = {
        "SELECT count(*) FROM Empresas WHERE EMP_GRUPO = $1",
        "SELECT count(*) FROM Usuarios WHERE USU_GRUPO = $1",
        "SELECT count(*) FROM Eventos WHERE EVE_GRUPO = $1",
        "SELECT count(*) FROM Motivos WHERE MOT_GRUPO = $1",
        "SELECT count(*) FROM ConfigPonto WHERE CFGP_GRUPO = $1",
        "SELECT count(*) FROM ConfigVariaveis WHERE LVA_GRUPO = $1",
        "SELECT count(*) FROM Marcacoes WHERE MRC_GRUPO = $1",
    };
    for (const char* sql : gone)
        EXPECT_EQ(count(db(), sql, {g}), 0) << sql;
    // The registry row names the user and not the group, so its absence shows that the cascade
    // went on past the first table.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM UsuariosRegistry WHERE USUREG_LOGIN = $1", {user}), 0);
    // The department's employees and their rows went with it.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM Funcionarios WHERE FUNC_IND IN ($1, $2)", {func, other}), 0);
    // The longest chain in this test: the group, its department, the department's employees and
    // their day rows.
    EXPECT_EQ(count(db(), "SELECT count(*) FROM Aponta WHERE APO_FUNC IN ($1, $2)", {func, other}), 0);
}
