// The line parser of punch files: AFD records and a configured layout whose fields come from the
// input itself (mostly 0..101, sometimes values only a hand-edited settings row could hold).

#include "WCodec.h"
#include "FuzzSupport.h"

#include <climits>
#include <cstddef>
#include <iterator>
#include <cstdint>

namespace {

int number(fuzz::Bytes& in)
{
    static const int extremes[] = {-1, -100, INT_MIN, INT_MAX, INT_MAX - 1, 4096, 4097, 100000};
    const uint8_t b = in.take();
    if (b < 204)
        return b % 102;  // 0 = absent; 101 lies beyond the window's limit
    return extremes[b % std::size(extremes)];
}

TCampoMarcacao field(fuzz::Bytes& in)
{
    const int start = number(in);
    return {start, number(in)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Bytes in{data, size};
    const bool afd = in.take() & 1;
    TLayoutMarcacao layout = TLayoutMarcacao::Afd();
    if (!afd) {
        for (TCampoMarcacao* c : {&layout.Cracha, &layout.Pis, &layout.Dia, &layout.Mes, &layout.Ano, &layout.Hora,
                                  &layout.Minuto, &layout.Tipo})
            *c = field(in);
    }
    const QString text = Decode1252(QByteArrayView(reinterpret_cast<const char*>(in.data), qsizetype(in.size)));
    TMarcacao m;  // one record for the whole pass, as the import keeps it
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (LinhaIgnorada(line))
            continue;
        (void)TImportacaoMarcacoes::LinhaAfdNova(line);
        fuzz::ParsePunchLine(layout, afd, line, m);
        (void)m.DataHoraTexto();
        if (m.Tipo == TMarcacao::Punch && !m.DataHora.isValid())
            __builtin_trap();  // a punch always carries a moment that exists
        (void)TImportacaoMarcacoes::ComoInteiro(TImportacaoMarcacoes::Cortar(line, layout.Pis));
    }
    return 0;
}
