#include "UpdateCore.h"
#include "UpdateProgram.h"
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
    const QStringList args = app.arguments().mid(1);
    auto message = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QMessageBox::warning(nullptr, QStringLiteral("Atualizador"), text);
    };
    return upd::RunUpdate(args, upd::PublicKeyFromHex(QByteArrayLiteral(TAVRINO_UPDATE_PUBLIC_KEY)),
                          GetProgramFolder(), message);
}
