// The INI exchange reader: the case-blind profile reader of exchanged files, and the punch-layout
// exchange file read into a layout (a bad value is refused with a message).

#include "FuzzSupport.h"
#include "TWIniFile.h"
#include "WErrors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::ScratchFile(data, size, "troca.ini");
    const TWIniFile ini(path);
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key))
                __builtin_trap();  // a listed key is found again by its own name
            (void)ini.ReadString(section, key);
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadBool(section, key);
        }
    }
    TLayoutMarcacao layout;
    try {
        LerArquivoConfiguracao(path, layout);
    } catch (const WError&) {
    }
    return 0;
}
