// The report file loader of the preview; a file it accepts is painted, as the preview would.

#include "FuzzSupport.h"
#include "WErrors.h"
#include "WReport.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    WReport r;
    try {
        r = WReport::load(buffer);
    } catch (const WError&) {
        return 0;
    }
    for (int i = 0; i < r.pages.size() && i < 3; ++i)
        (void)r.renderPage(i, 0.1);
    return 0;
}
