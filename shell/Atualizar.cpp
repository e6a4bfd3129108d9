#include "Atualizar.h"

#include "Lancadores.h"
#include "TWSessao.h"
#include "Funcionarios.h"
#include "TfrmPrincipal.h"

QList<TWindowRegistry::Entry>& TWindowRegistry::entries()
{
    static QList<Entry> list;
    return list;
}

void TWindowRegistry::Register(QWidget* window, const QString& className, Reloads reloads)
{
    Unregister(window);
    entries().append(Entry{window, className, std::move(reloads)});
    QObject::connect(window, &QObject::destroyed, [window] { Unregister(window); });
}

void TWindowRegistry::Unregister(QWidget* window)
{
    entries().removeIf([window](const Entry& e) { return e.window.isNull() || e.window.data() == window; });
}

int TWindowRegistry::Reload(const QString& className, const QString& method)
{
    // A reload may open or close windows: walk a copy, skip the ones gone meanwhile.
    const QList<Entry> list = entries();
    int n = 0;
    for (const Entry& e : list) {
        if (e.window.isNull() || e.className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        auto it = e.reloads.find(method);
        if (it == e.reloads.end() || !it->second)
            continue;
        it->second();
        ++n;
    }
    return n;
}

int TWindowRegistry::Count(const QString& className) { return int(Windows(className).size()); }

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
void reload(std::initializer_list<std::pair<const char*, const char*>> calls)
{
    for (const auto& [cls, method] : calls)
        R::Reload(QString::fromLatin1(cls), QString::fromLatin1(method));
}
}  // namespace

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

void AtualizarJanelasFuncionarios()
{
    SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.funcionarios"));
    reload({{"TfrmFuncionariosInativos", "CarregarLista"}});
}
void AtualizarJanelasDepartamentos() { SessaoAtual().Notificador().Alterado(QStringLiteral("dbo.empresas")); }
void AtualizarAoAnunciar(const QString& tabela, const QVariant& chave)
{
    if (tabela == QLatin1String("dbo.aponta")) {
        if (!frmPrincipal())
            return;
        TListaFuncionarios entries;
        for (const QVariant& f : chave.typeId() == QMetaType::QVariantList ? chave.toList() : QVariantList{chave})
            if (f.toInt() > 0)
                DadosFuncionario(ConexaoAtual(), entries, f.toInt());
        AtualizarJanelasPrincipal(entries);
    } else if (tabela == QLatin1String("dbo.escalas") || tabela == QLatin1String("dbo.horaescala")) {
        reload({{"TfrmPropFuncionario", "CarregarEscalas"}});
    } else if (tabela == QLatin1String("dbo.parametros")) {
        reload({{"TfrmPropFuncionario", "CarregarParametros"}});
    } else if (tabela == QLatin1String("dbo.hora")) {
        reload({{"TfrmPropFuncionario", "CarregarHorarios"}});
    }
}
void AtualizarJanelasBcoHoras() { reload({{"TfrmBcoHoras", "CarregarExtrato"}}); }
void AtualizarJanelasMarcacoes() { reload({{"TfrmMarcacoes", "CarregarLista"}}); }
