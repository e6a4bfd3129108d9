/*
 * Starts the updater with or without a display: it builds the message and progress callbacks that
 * suit the platform, hands them to RunUpdate and returns its result as the exit code.
 */
#include "UpdateCore.h"
#include "UpdateProgram.h"
#include "TfrmBaixando.h"
#include "WFiles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

#ifndef TAVRINO_UPDATE_PUBLIC_KEY
#define TAVRINO_UPDATE_PUBLIC_KEY ""
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Atualizador"));
    // Drops the program's own path, so that args[0] is the application name RunUpdate expects.
    const QStringList args = app.arguments().mid(1);
    const bool shown = QGuiApplication::platformName() != QLatin1String("offscreen");
    auto message = [shown](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (shown)
            QMessageBox::warning(nullptr, QStringLiteral("Atualizador"), text);
    };
    // Without a display the download runs without its window.
    TfrmBaixando window;
    upd::TDownloadProgress progress;
    // Left empty without a display, which RunUpdate tests for. The window appears with the first
    // progress report, so a run that downloads no archive never shows it.
    if (shown)
        progress = [&window](const QString& file, const QString& from, const QString& to, qint64 received,
                             qint64 total) {
            if (!window.isVisible())
                window.show();
            return window.Progresso(file, from, to, received, total);
        };
    return upd::RunUpdate(args, upd::PublicKeyFromHex(QByteArrayLiteral(TAVRINO_UPDATE_PUBLIC_KEY)), GetProgramFolder(),
                          message, progress);
}
