#pragma once
// Refresh routines: after a change, the code that made it calls the routine named after the data,
// which reloads every open window showing that data. Windows join the registry when created
// (with the reload methods they offer, by name) and leave it when destroyed; the walk follows the
// order in which they were opened.
#include "Apontamento.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

class TWindowRegistry {
public:
    using Reloads = std::map<QString, std::function<void()>>;
    // className is the window's design class name ("TfrmCargos"); reloads by method name
    // ("CarregarLista"). The entry goes away with the window.
    static void Register(QWidget* window, const QString& className, Reloads reloads);
    static void Unregister(QWidget* window);
    // Calls method on every open window of the class, in opening order; the number called.
    static int Reload(const QString& className, const QString& method);
    static int Count(const QString& className);
    static QList<QWidget*> Windows(const QString& className);

private:
    struct Entry {
        QPointer<QWidget> window;
        QString className;
        Reloads reloads;
    };
    static QList<Entry>& entries();
};

void AtualizarJanelasPrincipal(const TListaFuncionarios& entries = {});
void AtualizarJanelasEscalas();
void AtualizarJanelasParametros();
void AtualizarJanelasFaixas();
void AtualizarJanelasFuncionarios();
void AtualizarJanelasCargos();
void AtualizarJanelasDepartamentos();
void AtualizarJanelasCrachas();
void AtualizarJanelasAlteracoes();
void AtualizarJanelasAcidentes();
void AtualizarJanelasFerias();
void AtualizarJanelasAfastamentos();
void AtualizarJanelasEventos();
void AtualizarJanelasMotivos();
void AtualizarJanelasHorariosFuncionario();
void AtualizarJanelasEscalasFuncionario();
void AtualizarJanelasExpedientes();
void AtualizarJanelasVariaveis();
void AtualizarJanelasRelatorios();
void AtualizarJanelasFeriados();
void AtualizarJanelasTerminaisFuncionario();
