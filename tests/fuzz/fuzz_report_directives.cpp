// The reader of the layout directives kept in a report's SQL text, and their writing back.

#include "DiretivasRelatorio.h"
#include "EscritaDiretivas.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TDiretivasRelatorio d = LerDiretivasRelatorio(text);
    if (d.ColunaGrupo < -1)
        __builtin_trap();
    (void)LerTituloProprio(text);
    (void)LerDiretiva(text, text.left(8));
    (void)LerDiretivasRelatorio(AtualizarDiretivas(text, d));
    (void)GravarDiretiva(text, QStringLiteral("TITULO#"), text.right(16));
    return 0;
}
