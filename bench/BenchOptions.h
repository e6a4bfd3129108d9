#pragma once
// The benchmarks' command lines, read with QCommandLineParser: "--name N" or "--name=N" and flags.
// BENCH_ARGS hands every selected benchmark the same options, so an option that only another
// benchmark takes is left alone, not refused; --help lists the program's own.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>

namespace benchopt {

inline QCommandLineOption Valor(const char* name, const char* description, const char* padrao)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description), QStringLiteral("N"),
                              QString::fromLatin1(padrao));
}

inline QCommandLineOption Opcao(const char* name, const char* description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description));
}

inline void Ler(QCommandLineParser& parser, const QList<QCommandLineOption>& options)
{
    parser.addHelpOption();
    parser.addOptions(options);
    (void)parser.parse(QCoreApplication::arguments());  // unknown options are another benchmark's
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
}

}  // namespace benchopt
