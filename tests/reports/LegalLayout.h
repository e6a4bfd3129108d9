/*
 * A layout function, afdt() or acjef(), builds the table that Check() walks. Check() cuts the
 * bytes at each LF, finds the record type by the character at position 10 and hands each field's
 * slice to checkField(), which answers an empty string when the slice is good. Positions and
 * widths count bytes, so the text is measured before any decoding. Problems are collected rather
 * than stopping the run, and nothing is kept between calls.
 */
#pragma once
// A reader of the AFDT and ACJEF as the published record layout describes them, independent of the
// writers: one table of record types with each field's position, width and kind. Numeric fields are
// digits only, dates valid ddmmyyyy, times valid hhmm, alphanumeric fields printable; every record has
// its type's length, ends in CR LF and carries the next record number; the header comes first and the
// trailer last, its number being the count of records. Check() answers the problems found, one line each.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace legallayout {

enum class Kind {
    Numeric,  // digits only
    Date,     // ddmmyyyy, a real day
    Time,     // hhmm, 0000 to 2359
    // The hour part has no upper bound, unlike Time: 2400 is a good amount but no time of day.
    Hours,    // an amount hhmm: digits, minutes below 60
    Alpha,    // printable characters, blank allowed
    Fixed,    // exactly the given text
    OneOf,    // one character of the given text
};

struct Field {
    const char* name;
    // Check() subtracts 1 to get the byte offset.
    int start;  // 1-based
    int width;
    Kind kind;
    // A bare pointer, so it must outlive the table; string literals do. The other kinds ignore it.
    const char* text = "";  // Fixed / OneOf
};

struct RecordType {
    char type;  // character at position 10
    // In bytes, without the CR LF, which Check() takes off before comparing.
    int length;
    QList<Field> fields;
};

// Shared by both layouts. The last field ends at 212 + 4 - 1 = 215, the length both give for type
// 1; a change here must change both.
inline QList<Field> header()
{
    return {{"NSR", 1, 9, Kind::Numeric},
            {"tipo", 10, 1, Kind::Fixed, "1"},
            {"tipo de identificador", 11, 1, Kind::OneOf, "12"},
            {"CNPJ ou CPF", 12, 14, Kind::Numeric},
            {"CEI", 26, 12, Kind::Numeric},
            {"razão social", 38, 150, Kind::Alpha},
            {"data inicial", 188, 8, Kind::Date},
            {"data final", 196, 8, Kind::Date},
            {"data de geração", 204, 8, Kind::Date},
            {"hora de geração", 212, 4, Kind::Time}};
}

inline QList<Field> trailer() { return {{"NSR", 1, 9, Kind::Numeric}, {"tipo", 10, 1, Kind::Fixed, "9"}}; }

inline QList<RecordType> afdt()
{
    return {{'1', 215, header()},
            {'2',
             155,
             {{"NSR", 1, 9, Kind::Numeric},
              {"tipo", 10, 1, Kind::Fixed, "2"},
              {"data da marcação", 11, 8, Kind::Date},
              {"hora da marcação", 19, 4, Kind::Time},
              {"PIS", 23, 12, Kind::Numeric},
              {"número de fabricação do REP", 35, 17, Kind::Numeric},
              {"tipo de marcação", 52, 1, Kind::OneOf, "ESD"},
              {"sequência do par", 53, 2, Kind::Numeric},
              {"tipo de registro", 55, 1, Kind::OneOf, "OIP"},
              {"motivo", 56, 100, Kind::Alpha}}},
            {'9', 10, trailer()}};
}

// One overtime block of 9 bytes (4 + 4 + 1) beginning at the given position. n must be 0 to 3, as
// it indexes names, which is static so that the pointers stored in the fields stay valid after the
// return.
inline QList<Field> extra(int n, int start)
{
    static const char* const names[4][3] = {{"horas extras 1", "percentual 1", "modalidade 1"},
                                            {"horas extras 2", "percentual 2", "modalidade 2"},
                                            {"horas extras 3", "percentual 3", "modalidade 3"},
                                            {"horas extras 4", "percentual 4", "modalidade 4"}};
    return {{names[n][0], start, 4, Kind::Hours},
            {names[n][1], start + 4, 4, Kind::Numeric},
            {names[n][2], start + 8, 1, Kind::OneOf, "DN"}};
}

inline QList<RecordType> acjef()
{
    QList<Field> dia{{"NSR", 1, 9, Kind::Numeric},
                     {"tipo", 10, 1, Kind::Fixed, "3"},
                     {"PIS", 11, 12, Kind::Numeric},
                     {"data de início da jornada", 23, 8, Kind::Date},
                     {"primeiro horário de entrada", 31, 4, Kind::Time},
                     {"código do horário", 35, 4, Kind::Numeric},
                     {"horas diurnas não extraordinárias", 39, 4, Kind::Hours},
                     {"horas noturnas não extraordinárias", 43, 4, Kind::Hours}};
    // The blocks begin at 47, 56, 65 and 74; the last ends at 82, so the next field starts at 83.
    for (int n = 0; n < 4; ++n)
        dia += extra(n, 47 + 9 * n);
    dia += {{"faltas e atrasos", 83, 4, Kind::Hours},
            {"sinal do saldo", 87, 1, Kind::OneOf, "12"},
            {"saldo de horas", 88, 4, Kind::Hours}};
    return {{'1', 215, header()},
            {'2',
             30,
             {{"NSR", 1, 9, Kind::Numeric},
              {"tipo", 10, 1, Kind::Fixed, "2"},
              {"código do horário", 11, 4, Kind::Numeric},
              {"entrada", 15, 4, Kind::Time},
              {"início do intervalo", 19, 4, Kind::Time},
              {"fim do intervalo", 23, 4, Kind::Time},
              {"saída", 27, 4, Kind::Time}}},
            {'3', 91, dia},
            {'9', 10, trailer()}};
}

inline bool digits(const QByteArray& v)
{
    // Without this an empty value would pass, since the loop would find no bad character.
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

inline QString checkField(const Field& f, const QByteArray& v)
{
    switch (f.kind) {
    case Kind::Numeric:
        return digits(v) ? QString() : QStringLiteral("não numérico");
    case Kind::Date:
        // The digits test comes first so that only plain digits reach the date parser, which then
        // refuses days such as 31022024.
        return digits(v) && QDate::fromString(QString::fromLatin1(v), QStringLiteral("ddMMyyyy")).isValid()
                   ? QString()
                   : QStringLiteral("data inválida");
    case Kind::Time:
        // 2359 passes; 2400 fails on the hour and 0860 on the minutes.
        return digits(v) && v.left(2).toInt() < 24 && v.mid(2).toInt() < 60 ? QString()
                                                                            : QStringLiteral("hora inválida");
    case Kind::Hours:
        return digits(v) && v.mid(2).toInt() < 60 ? QString() : QStringLiteral("horas inválidas");
    case Kind::Alpha:
        // The cast matters where char is signed: accented letters, bytes from 0x80 up, would be
        // negative and count as control characters.
        for (char c : v)
            if (uchar(c) < 0x20 || uchar(c) == 0x7f)
                return QStringLiteral("caractere de controle");
        return {};
    case Kind::Fixed:
        return v == QByteArray(f.text) ? QString() : QStringLiteral("diferente de \"%1\"").arg(QLatin1String(f.text));
    case Kind::OneOf:
        // The size test also guards v[0].
        return v.size() == 1 && QByteArray(f.text).contains(v[0])
                   ? QString()
                   : QStringLiteral("fora de \"%1\"").arg(QLatin1String(f.text));
    }
    return {};
}

// The problems of a whole file; empty when every record reads.
inline QStringList Check(const QByteArray& file, const QList<RecordType>& layout)
{
    QStringList out;
    if (file.isEmpty())
        return {QStringLiteral("arquivo vazio")};
    if (!file.endsWith("\r\n"))
        out << QStringLiteral("o arquivo não termina em CR LF");
    QList<QByteArray> lines = file.split('\n');
    // A closing LF leaves an empty piece after it. Kept, it would count as a record and the
    // trailer would no longer be last.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        const QString where = QStringLiteral("registro %1").arg(i + 1);
        if (!l.endsWith('\r')) {
            out << where + QStringLiteral(": sem CR antes do LF");
        } else {
            l.chop(1);
        }
        // Reading l[9] below needs ten bytes, which is also the whole of a trailer.
        if (l.size() < 10) {
            out << where + QStringLiteral(": curto demais (%1)").arg(l.size());
            continue;
        }
        const RecordType* rt = nullptr;
        for (const RecordType& t : layout)
            if (t.type == l[9])
                rt = &t;
        if (!rt) {
            out << where + QStringLiteral(": tipo \"%1\" desconhecido").arg(QLatin1Char(l[9]));
            continue;
        }
        // A wrong length does not end the record's checks; the fields that still fit are read.
        if (l.size() != rt->length)
            out << where + QStringLiteral(": tamanho %1 em vez de %2").arg(l.size()).arg(rt->length);
        // Counted by position in the file, so the third record must carry 000000003 even if an
        // earlier one was skipped.
        if (l.left(9) != QByteArray::number(i + 1).rightJustified(9, '0'))
            out << where + QStringLiteral(": NSR \"%1\"").arg(QString::fromLatin1(l.left(9)));
        if (i == 0 && rt->type != '1')
            out << where + QStringLiteral(": o primeiro registro não é o cabeçalho");
        // Catches both cases: a last record that is no trailer, and a trailer before the end.
        if ((i == lines.size() - 1) != (rt->type == '9'))
            out << where + QStringLiteral(": trailer fora do fim");
        if (i > 0 && rt->type == '1')
            out << where + QStringLiteral(": cabeçalho repetido");
        for (const Field& f : rt->fields) {
            // Past the end mid() gives fewer bytes, so checkField() sees only full-width values. A
            // type 2 AFDT record of 150 bytes leaves 95 of the 100 of its last field, which is
            // reported as outside the record.
            const QByteArray v = l.mid(f.start - 1, f.width);
            const QString e = v.size() == f.width ? checkField(f, v) : QStringLiteral("fora do registro");
            // The three strings go in one arg() call, so a percent sign and digit inside a file's
            // value is not taken for a place marker.
            if (!e.isEmpty())
                out << where + QStringLiteral(" tipo %1, %2 \"%3\": %4")
                                   .arg(QLatin1Char(rt->type))
                                   .arg(QString::fromUtf8(f.name), QString::fromLatin1(v), e);
        }
    }
    return out;
}

}  // namespace legallayout
