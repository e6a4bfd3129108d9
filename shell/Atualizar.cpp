/*
 * Refreshes the open windows after data has changed. Windows register under a class name with a
 * set of named reload callbacks, and each AtualizarJanelas function names the class and method
 * pairs that depend on one kind of data. The registry finds the matching windows and runs their
 * callbacks, while the main window is called directly through frmPrincipal. One static list holds
 * the registrations, and entries leave it when their window is destroyed.
 */
#include "Atualizar.h"

#include "TfrmPrincipal.h"

// Built on first use and shared by all the static methods; the reference lets Register and
// Unregister change it in place.
QList<TWindowRegistry::Entry>& TWindowRegistry::entries()
{
    static QList<Entry> list;
    return list;
}

void TWindowRegistry::Register(QWidget* window, const QString& className, Reloads reloads)
{
    // Removing first keeps one entry per window: registering again replaces the callbacks instead
    // of running two sets.
    Unregister(window);
    entries().append(Entry{window, className, std::move(reloads)});
    // The captured pointer is only compared in Unregister, not dereferenced, since the widget is
    // already being destroyed when this signal arrives.
    QObject::connect(window, &QObject::destroyed, [window] { Unregister(window); });
}

// Entries whose window pointer has become null are dropped too, whichever window was asked for.
// Calling it for a window that is not registered does no harm.
void TWindowRegistry::Unregister(QWidget* window)
{
    entries().removeIf([window](const Entry& e) { return e.window.isNull() || e.window.data() == window; });
}

// Returns how many callbacks ran, not how many windows matched: with two windows of the class and
// only one offering the method, the result is 1. Windows registered during the walk are not
// visited.
int TWindowRegistry::Reload(const QString& className, const QString& method)
{
    // A reload may open or close windows: walk a copy, skip the ones gone meanwhile.
    const QList<Entry> list = entries();
    int n = 0;
    for (const Entry& e : list) {
        if (e.window.isNull() || e.className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        // A window without this method, or with an empty callback under it, is skipped; calling an
        // empty std::function would throw.
        auto it = e.reloads.find(method);
        if (it == e.reloads.end() || !it->second)
            continue;
        it->second();
        ++n;
    }
    return n;
}

int TWindowRegistry::Count(const QString& className) { return int(Windows(className).size()); }

// Matches class names without regard to case, as Reload does, and gives the windows in order of
// registration.
QList<QWidget*> TWindowRegistry::Windows(const QString& className)
{
    QList<QWidget*> out;
    for (const Entry& e : entries())
        if (!e.window.isNull() && e.className.compare(className, Qt::CaseInsensitive) == 0)
            out << e.window.data();
    return out;
}

namespace {
using R = TWindowRegistry;
// Runs the pairs in the order given. The names are plain text matched at run time, so renaming a
// class or method on one side only makes the refresh silently do nothing; a class with no open
// window is likewise skipped.
void reload(std::initializer_list<std::pair<const char*, const char*>> calls)
{
    for (const auto& [cls, method] : calls)
        R::Reload(QString::fromLatin1(cls), QString::fromLatin1(method));
}
}  // namespace

// With a valid selected date the day view is shown from entries; otherwise the employee view is
// shown and entries is not used. Without a main window nothing happens.
void AtualizarJanelasPrincipal(const TListaFuncionarios& entries)
{
    TfrmPrincipal* main = frmPrincipal();
    if (!main)
        return;
    if (WorkingContext().DataSelecionada.isValid())
        main->ExibirDia(entries);
    else
        main->ExibirFuncionario();
}

void AtualizarJanelasEscalas() { reload({{"TfrmEscalas", "CarregarLista"}, {"TfrmPropFuncionario", "CarregarEscalas"}}); }
void AtualizarJanelasParametros()
{
    reload({{"TfrmParametros", "CarregarLista"}, {"TfrmPropFuncionario", "CarregarParametros"}});
}
// Besides the list window, this reaches the three edit windows that load these records, so an open
// one picks up the change.
void AtualizarJanelasFaixas()
{
    reload({{"TfrmFaixas", "CarregarLista"},
            {"TfrmParametroEdicao", "CarregarFaixas"},
            {"TfrmHorarioFixo", "CarregarFaixasExtras"},
            {"TfrmHorarioVariavel", "CarregarFaixasExtras"}});
}
// The main window is refreshed first and may be absent; the registered windows are reloaded either
// way.
void AtualizarJanelasFuncionarios()
{
    if (TfrmPrincipal* main = frmPrincipal())
        main->CarregarFuncionarios();
    reload({{"TfrmFuncionariosInativos", "CarregarLista"}, {"TfrmEmailEnvio", "CarregarLista"}, {"TfrmPis", "CarregarLista"}});
}
void AtualizarJanelasCargos() { reload({{"TfrmPropFuncionario", "CarregarCargos"}, {"TfrmCargos", "CarregarLista"}}); }
void AtualizarJanelasDepartamentos()
{
    if (TfrmPrincipal* main = frmPrincipal())
        main->CarregarDepartamentos();
}
void AtualizarJanelasCrachas() { reload({{"TfrmCrachas", "CarregarLista"}, {"TfrmPropFuncionario", "CarregarCrachas"}}); }
void AtualizarJanelasAlteracoes() { reload({{"TfrmRegistro", "CarregarAlteracoes"}}); }
void AtualizarJanelasAcidentes() { reload({{"TfrmRegistro", "CarregarAcidentes"}}); }
void AtualizarJanelasFerias() { reload({{"TfrmRegistro", "CarregarFerias"}}); }
void AtualizarJanelasAfastamentos() { reload({{"TfrmRegistro", "CarregarAfastamentos"}}); }
void AtualizarJanelasEventos() { reload({{"TfrmEventos", "CarregarLista"}}); }
void AtualizarJanelasMotivos() { reload({{"TfrmMotivos", "CarregarLista"}}); }
void AtualizarJanelasHorariosFuncionario()
{
    reload({{"TfrmPropFuncionario", "CarregarHorarios"}, {"TfrmHorariosPeriodos", "CarregarLista"}});
}
// Narrower than AtualizarJanelasEscalas: it reloads the employee's property window and leaves
// TfrmEscalas as it is.
void AtualizarJanelasEscalasFuncionario() { reload({{"TfrmPropFuncionario", "CarregarEscalas"}}); }
void AtualizarJanelasExpedientes()
{
    reload({{"TfrmNovoHorarioPeriodo", "FiltrarHorarios"},
            {"TfrmHorariosPeriodos", "CarregarLista"},
            {"TfrmExpedientes", "CarregarLista"},
            {"TfrmEscalaEdicao", "CarregarDias"}});
}
void AtualizarJanelasVariaveis() { reload({{"TfrmVariaveis", "CarregarLista"}}); }
// Here the registered windows come first and the main window's custom reports after them.
void AtualizarJanelasRelatorios()
{
    reload({{"TfrmRelatorios", "AtualizarLista"}});
    if (TfrmPrincipal* main = frmPrincipal())
        main->CarregarRelatoriosPersonalizados();
}
void AtualizarJanelasFeriados() { reload({{"TfrmFeriados", "CarregarLista"}}); }
void AtualizarJanelasTerminaisFuncionario() { reload({{"TfrmPropFuncionario", "CarregarTerminais"}}); }
