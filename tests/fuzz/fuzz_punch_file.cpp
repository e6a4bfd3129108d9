// The punch-file reader (code page, byte-order mark, line ends, long lines) and the whole-file
// refusal check that runs before an import, in both layouts.

#include "FuzzSupport.h"
#include "ImportarMarcacoes.h"
#include "PgConnection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::ScratchFile(data, size);
    {
        TArquivoMarcacoes arq(path);
        QString line;
        qint64 lines = 0, last = 0;
        while (arq.LerLinha(line)) {
            ++lines;
            if (line.size() > TArquivoMarcacoes::MaxLineChars || arq.Posicao() < last ||
                arq.Posicao() > arq.Tamanho() || arq.NumeroLinha() != lines)
                __builtin_trap();
            last = arq.Posicao();
        }
        if (qint64(size) != arq.Tamanho() || arq.Posicao() != arq.Tamanho())
            __builtin_trap();  // every byte is read exactly once
    }
    TLayoutMarcacao layout;
    layout.Cracha = {1, 6};
    layout.Dia = {8, 2};
    layout.Mes = {10, 2};
    layout.Ano = {12, 4};
    layout.Hora = {16, 2};
    layout.Minuto = {18, 2};
    static PgConnection closed;  // never used: the layout is given and AFD needs none
    TParametrosImportacao p;
    p.Conn = &closed;
    p.Arquivo = path;
    p.Layout = &layout;
    p.Afd = true;
    (void)RecusaArquivo(p);
    p.Afd = false;
    (void)RecusaArquivo(p);
    return 0;
}
