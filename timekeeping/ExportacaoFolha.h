#pragma once
// The payroll text file: the lines of the group's payroll layout for a department and period,
// written Windows-1252 with CR LF to a temporary file that replaces the target only once complete.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class PgConnection;
class QWidget;
class TWSessao;

struct TArquivoFolha {
    int Linhas = 0;
    // values cut to their field and lines left out, one text each, for the run log
    QStringList Avisos;
};

// Raises WError when the lines cannot be made or the file cannot be written; an older file of
// that name is then left as it was. No line made: no file is written either (Linhas is 0).
TArquivoFolha GerarArquivoVariaveisFolha(PgConnection& db, int departamento, const QDate& inicio, const QDate& fim,
                                         const QString& fileName);

// The main window's export: refused before any dialog when the department's group has no layout;
// the save dialog (or the chooser given, which gets the folder to start in and returns the file
// name, empty to give up), the file of the current department for the open period, the run log of
// what was cut (in pastaLog, else the private temporary folder), and the offer to open the file.
// A run that made no line writes no file and says so.
using TEscolherArquivoFolha = std::function<QString(const QString& pasta)>;
void ExportarVariaveisFolha(TWSessao& sessao, QWidget* owner = nullptr, TEscolherArquivoFolha escolher = {},
                            const QString& pastaLog = {});
