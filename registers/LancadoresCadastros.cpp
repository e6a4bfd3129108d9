#include "LancadoresCadastros.h"

#include "ListasCadastros.h"
#include "TWLancadores.h"
#include "TWSessao.h"
#include "TfrmFeriadoEdicao.h"
#include "WErrors.h"

namespace {

// A modeless window of its own: freed when closed.
TWAberto mostrar(QWidget* w)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->raise();
    return {w, true, {}};
}

PgConnection& conexao(TWSessao& sessao)
{
    if (!sessao.Conexao())
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    return *sessao.Conexao();
}

int chave(const QVariantMap& args) { return args.value(QStringLiteral("chave")).toInt(); }

TWAberto lista(TWListWindow* w)
{
    w->CarregarLista();
    return mostrar(w);
}

// The list of a small register, the rights of its descriptor as the launcher's.
void registrarLista(TWLancadores& l, const char* nome, const char* direito, TWListDescriptor (*descritor)(TWSessao&))
{
    l.Registrar({QString::fromLatin1(nome), {QString::fromLatin1(direito)}, {}, {},
                 [descritor](TWSessao& s, const QVariantMap&, const TWLancador&) {
                     conexao(s);
                     return lista(new TWListWindow(descritor(s)));
                 }});
}

// The edit dialog of a small register with its row key (0 = new).
TWAberto edicao(TfrmCadastroEdicao* w, const QVariantMap& args)
{
    w->SetIndice(chave(args));
    return mostrar(w);
}

void registrarEdicao(TWLancadores& l, const char* nome, const char* direito, TWCadastroDescriptor (*descritor)(std::function<void()>))
{
    l.Registrar({QString::fromLatin1(nome), {QString::fromLatin1(direito)}, QString::fromLatin1(direito), {},
                 [descritor](TWSessao& s, const QVariantMap& a, const TWLancador&) {
                     conexao(s);
                     return edicao(new TfrmCadastroEdicao(s, descritor({}), s.JanelaPrincipal()), a);
                 }});
}

}  // namespace

void RegistrarLancadoresCadastros(TWLancadores& l)
{
    registrarLista(l, "AbrirCargos", "001.009", DescritorCargos);
    registrarLista(l, "AbrirMotivos", "001.017", DescritorMotivos);
    registrarLista(l, "AbrirFeriados", "001.005", DescritorFeriados);
    l.Registrar({QStringLiteral("AbrirEventos"), {QStringLiteral("001.001")}, {}, {}, [](TWSessao& s, const QVariantMap&, const TWLancador&) {
                     conexao(s);
                     return lista(NovaListaEventos(s));
                 }});
    registrarEdicao(l, "AbrirCargoEdicao", "001.010", DescritorCargoEdicao);
    registrarEdicao(l, "AbrirEventoEdicao", "001.002", DescritorEventoEdicao);
    registrarEdicao(l, "AbrirMotivoEdicao", "001.018", DescritorMotivoEdicao);
    // "Editar Feriados" guards a new or changed holiday as it guards the delete.
    l.Registrar({QStringLiteral("AbrirFeriadoEdicao"), {QStringLiteral("001.006")}, QStringLiteral("001.006"), {},
                 [](TWSessao& s, const QVariantMap& a, const TWLancador&) {
                     conexao(s);
                     return edicao(new TfrmFeriadoEdicao(s, {}, s.JanelaPrincipal()), a);
                 }});
}
