// Picture of the window that offers the files found by the update check (served by a local HTTPS server).
#include "../updater/HttpsServer.h"
#include "ScreenSupport.h"
#include "TfrmVerifyUpgrade.h"
#include "WVerifyUpgrade.h"

#include <QFile>
#include <QTemporaryDir>

using namespace screens;

namespace {

// Serves a small list of files from a temporary folder, runs the check against it and hands the
// finished check to the window, so CheckForUpdates() must come before the window is built.
bool shootVerifyUpgrade(const QString& file)
{
    QTemporaryDir root;
    // The folders in this path repeat AddressSuporte, AppName and FilesList as set on the check
    // below; change one side and the other must follow.
    const QString list = root.filePath("www/suporte/relayqk594vn/Horvane4/arquivos.txt");
    QDir().mkpath(QFileInfo(list).path());
    QDir().mkpath(root.filePath("prog"));
    QFile f(list);
    f.open(QIODevice::WriteOnly);
    f.write("tavrino4;15/12/2026 18:20;Programa principal - versão 4.2.1\n"
            "update;15/12/2026 18:20;Atualizador\n"
            "relatorios/espelho.rtm;14/12/2026 9:05;Espelho de ponto com totais do banco de horas\n"
            "relatorios/afd.rtm;10/12/2026 16:40;Arquivo fonte de dados (Portaria 671)\n"
            "ajuda/manual.pdf;01/12/2026 8:00;Manual do usuário\n");
    // Closing writes out the buffered text before the server is asked for the file.
    f.close();
    TestHttpsServer server(root.filePath("www"));
    TWVerifyAppUpgrade check;
    check.Server = server.base();
    check.CaFile = server.certificate();
    // This folder is empty, so none of the listed files is there yet.
    check.ProgramFolder = root.filePath("prog");
    check.FilesList = QStringLiteral("arquivos.txt");
    check.AppName = QStringLiteral("Horvane4");
    check.AddressSuporte = QStringLiteral("relayqk594vn");
    check.CheckForUpdates();
    TfrmVerifyUpgrade w(check);
    return save(&w, file);
}

}  // namespace

TAVRINO_SCREEN("verifyupgrade", shootVerifyUpgrade);
