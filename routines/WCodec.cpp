#include "WCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

constexpr const char* kName = "windows-1252";

// The characters of the bytes 0x80..0x9F, read once from the codec.
const std::array<char16_t, 32>& highCharacters()
{
    static const std::array<char16_t, 32> table = [] {
        std::array<char16_t, 32> t{};
        QStringDecoder d(kName, QStringDecoder::Flag::Stateless);
        for (int i = 0; i < 32; ++i) {
            const char b = char(0x80 + i);
            const QString s = d.decode(QByteArrayView(&b, 1));
            t[size_t(i)] = s.size() == 1 ? s[0].unicode() : char16_t(0x80 + i);
        }
        return t;
    }();
    return table;
}

bool encodable(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    for (const char16_t c : highCharacters())
        if (c == u)
            return true;
    return false;
}

}  // namespace

QString Decode1252(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder(kName, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray Encode1252(QStringView text)
{
    // The codec's own substitute is SUB (0x1A), one for a whole surrogate pair; the files have
    // always had "?" for each unit.
    QString clean;
    bool replaced = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (encodable(text[i].unicode()))
            continue;
        if (!replaced) {
            clean = text.toString();
            replaced = true;
        }
        clean[i] = u'?';
    }
    thread_local QStringEncoder encoder(kName, QStringEncoder::Flag::Stateless);
    return encoder.encode(replaced ? QStringView(clean) : text);
}
