// The spreadsheet reader. An input whose first byte is even is a legacy .xls file as it stands (the
// rest of the input); an odd one carries the parts of an .xlsx, separated by lines "#PARTE#", which are
// packed into a real zip in the order workbook, its relationships, shared strings, styles, sheet 1 (an
// empty part is left out of the zip).

#include "FuzzSupport.h"
#include "WErrors.h"
#include "WPlanilha.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
const char* const kParts[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml",
                              "xl/worksheets/sheet1.xml"};

QByteArray packXlsx(const QByteArray& input)
{
    static const QByteArray separator = "\n#PARTE#\n";
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
    if (!z)
        std::abort();
    zip_source_keep(out);
    qsizetype from = 0;
    for (const char* name : kParts) {
        if (from > input.size())
            break;
        qsizetype to = input.indexOf(separator, from);
        if (to < 0)
            to = input.size();
        const QByteArray part = input.mid(from, to - from);
        from = to + separator.size();
        if (part.isEmpty())
            continue;
        void* copy = std::malloc(size_t(part.size()));
        std::memcpy(copy, part.constData(), size_t(part.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(part.size()), 1);
        if (zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0)
            std::abort();
    }
    if (zip_close(z) != 0)
        std::abort();
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(qsizetype(st.size));
        if (zip_source_read(out, bytes.data(), st.size) != zip_int64_t(st.size))
            std::abort();
        zip_source_close(out);
    }
    zip_source_free(out);
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 1) ? packXlsx(rest) : rest;
    const QString path =
        fuzz::ScratchFile(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()), "planilha");
    try {
        const TPlanilha p = LerPlanilha(path);
        if (p.Linhas < 0 || p.Colunas < 0 || p.Linhas > PlanilhaMaxLinhas || p.Celulas.size() != p.Linhas ||
            qint64(p.Linhas) * p.Colunas > PlanilhaMaxCelulas)
            __builtin_trap();
        for (const QStringList& row : p.Celulas)
            if (row.size() != p.Colunas)
                __builtin_trap();
    } catch (const WError&) {
    }
    return 0;
}
