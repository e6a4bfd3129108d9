#pragma once
// What the fuzz targets share: the one call into each parser (so a parser whose signature changes
// needs one line changed here), a private scratch file for readers that take a file name, and the
// Qt application the painting and the file readers expect.

#include "TImportacaoMarcacoes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace fuzz {

// The line parser of punch files (AFD or a configured layout).
inline void ParsePunchLine(const TLayoutMarcacao& layout, bool afd, const QString& line, TMarcacao& m)
{
    TImportacaoMarcacoes(afd, layout).LerLinha(line, m);
}

// One Qt application per process, offscreen, made before the first input.
// It is never destroyed: Qt's own statics are gone by the time static destructors would run it.
inline void StartQt()
{
    static QGuiApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

// A file of this process that each input overwrites; in memory (/dev/shm) when the system has it,
// since a disk shared with builds makes each write wait.
inline QString ScratchFile(const uint8_t* data, size_t size, const char* name = "input")
{
    static QTemporaryDir dir(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/tavrino-fuzz-XXXXXX"));
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (size > 0 && f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    f.close();
    return path;
}

// Reads small numbers off the front of an input; 0 once it is used up.
struct Bytes {
    const uint8_t* data;
    size_t size;
    uint8_t take()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

}  // namespace fuzz
