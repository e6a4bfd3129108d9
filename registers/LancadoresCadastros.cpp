#include "LancadoresCadastros.h"

#include "CadastroFuncionarios.h"
#include "Direitos.h"
#include "Empresas.h"
#include "ItemFuncionario.h"
#include "ListasCadastros.h"
#include "TWLancadores.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "Terminais.h"
#include "TfrmCrachaNovo.h"
#include "TfrmCrachas.h"
#include "TfrmFeriadoEdicao.h"
#include "TfrmFuncionarioDemissao.h"
#include "TfrmFuncionariosInativos.h"
#include "TfrmImportacaoPlanilha.h"
#include "TfrmRegistro.h"
#include "TfrmRegistroEdicoes.h"
#include "WDialogs.h"
#include "WErrors.h"

namespace {

TWAberto lista(TWListWindow* w)
{
    w->CarregarLista();
    return MostrarJanela(w);
}

// The list of a small register, the rights of its descriptor as the launcher's.
void registrarLista(TWLancadores& l, const char* nome, const char* direito, const char* editar,
                    TWListDescriptor (*descritor)(TWSessao&))
{
    // the list's New, Properties and Delete need the register's "Editar" right
    l.Registrar({QString::fromLatin1(nome),
                 {QString::fromLatin1(direito)},
                 QString::fromLatin1(editar),
                 QString::fromLatin1(editar),
                 [descritor](TWSessao& s, const TWArgumentos&, const TWLancador&) {
                     ConexaoLancador(s);
                     return lista(new TWListWindow(descritor(s)));
                 }});
}

// The edit dialog of a small register with its row key (0 = new).
TWAberto edicao(TfrmCadastroEdicao* w, int chave)
{
    w->SetIndice(chave);
    return MostrarJanela(w);
}

void registrarEdicao(TWLancadores& l, const char* nome, const char* direito,
                     TWCadastroDescriptor (*descritor)(std::function<void()>))
{
    l.Registrar({QString::fromLatin1(nome),
                 {QString::fromLatin1(direito)},
                 QString::fromLatin1(direito),
                 {},
                 [descritor](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                     ConexaoLancador(s);
                     const int key = a.Chave();
                     return edicao(new TfrmCadastroEdicao(s, descritor({}), s.JanelaPrincipal()), key);
                 }});
}

// A modal dialog: whether it closed with Ok.
TWAberto modal(QDialog& w) { return {nullptr, w.exec() == QDialog::Accepted, {}}; }

TWLancador lancador(const char* nome, const char* direito, TWFabricaJanela fabrica, const char* editar = "",
                    const char* excluir = "")
{
    QStringList direitos;
    if (*direito)
        direitos << QString::fromLatin1(direito);
    return {QString::fromLatin1(nome), direitos, QString::fromLatin1(editar), QString::fromLatin1(excluir),
            std::move(fabrica)};
}

TWAberto propEmpresa(TWSessao& s, bool novo, int departamento)
{
    if (!novo && departamento <= 0)
        return {};  // no department selected
    ConexaoLancador(s);
    auto* w = new TfrmPropEmpresa(s, {}, s.JanelaPrincipal());
    if (novo)
        w->SetNovoDepartamento(departamento);
    else
        w->SetDepartamento(departamento);
    return MostrarJanela(w);
}

void registrarEmpresas(TWLancadores& l)
{
    l.Registrar(lancador(
        "AbrirGrupos", Direito::GruposDeEmpresas,
        [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
            ConexaoLancador(s);
            return lista(NovaListaGrupos(s));
        },
        Direito::GruposDeEmpresas));
    // The saved key answers; 0 when cancelled.
    l.Registrar(lancador("AbrirGrupoEdicao", "", [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
        ConexaoLancador(s);
        const int key = a.Chave();
        TfrmCadastroEdicao w(s, DescritorGrupoEdicao(), s.JanelaPrincipal());
        w.SetIndice(key);
        const bool ok = w.exec() == QDialog::Accepted;
        return TWAberto{nullptr, ok, ok ? w.Indice() : 0};
    }));
    // The caller makes the chosen group active.
    l.Registrar(lancador("AbrirSelecaoGrupo", Direito::GruposDeEmpresas,
                         [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
                             ConexaoLancador(s);
                             TfrmSelecaoGrupo w(s, {}, s.JanelaPrincipal());
                             return modal(w);
                         }));
    // A department by "chave"; a new one below "chave" (0 = a new top-level company).
    l.Registrar(lancador(
        "AbrirPropEmpresa", Direito::AdministrarDepartamentos,
        [](TWSessao& s, const TWArgumentos& a, const TWLancador&) { return propEmpresa(s, false, a.Chave()); },
        Direito::AdministrarDepartamentos));
    l.Registrar(lancador(
        "AbrirPropEmpresaNovo", Direito::AdministrarDepartamentos,
        [](TWSessao& s, const TWArgumentos& a, const TWLancador&) { return propEmpresa(s, true, a.Chave()); },
        Direito::AdministrarDepartamentos));
}

void registrarTerminais(TWLancadores& l)
{
    // The active group's terminal program (modal).
    l.Registrar(lancador(
        "AbrirConfigTerminal", Direito::Terminal,
        [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
            TfrmCadastroEdicao w(s, DescritorConfigTerminal({}), s.JanelaPrincipal());
            w.SetIndice(ChaveConfigGrupo(ConexaoLancador(s), s.GrupoAtivo()));
            return modal(w);
        },
        Direito::Terminal));
    l.Registrar(
        lancador("AbrirTerminalAssociarFuncionario", "", [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
            ConexaoLancador(s);
            const TListaFuncionarios funcionarios = FuncionariosArgumento(a);
            return MostrarJanela(new TfrmTerminalAssociarFuncionario(s, IdsFuncionarios(funcionarios),
                                                                     LegendaFuncionariosSelecionados(funcionarios), {},
                                                                     s.JanelaPrincipal()));
        }));
}

void registrarImportacoes(TWLancadores& l)
{
    l.Registrar(lancador("AbrirImportacaoPlanilha", Direito::ImportacaoDePlanilha,
                         [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
                             TfrmImportacaoPlanilha w(s, s.JanelaPrincipal());
                             return modal(w);
                         }));
    l.Registrar(lancador("AbrirImportacaoPlanilhaBancoHoras", Direito::ImportacaoDePlanilha,
                         [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
                             TfrmImportacaoPlanilhaBancoHoras w(s, s.JanelaPrincipal());
                             return modal(w);
                         }));
}

// The dismissed or the deleted employees of "departamento" (its name: "nome").
TWAberto inativos(TWSessao& s, TModoInativos modo, const TWArgumentos& a)
{
    ConexaoLancador(s);
    return lista(NovaListaFuncionariosInativos(s, modo, a.Inteiro(QStringLiteral("departamento")),
                                               a.Texto(QStringLiteral("nome"))));
}

// A history dialog of the register: "chave" (0 = a new row) of "funcionario".
template <class Dialogo> TWAberto historico(TWSessao& s, const TWArgumentos& a, const TWLancador&)
{
    ConexaoLancador(s);
    const int key = a.Chave(), f = a.Inteiro(QStringLiteral("funcionario"), 0);
    auto* w = new Dialogo(s, s.JanelaPrincipal());
    w->Abrir(key, f);
    return MostrarJanela(w);
}

void registrarFuncionarios(TWLancadores& l)
{
    l.Registrar(lancador(
        "AbrirFuncionariosDemitidos", Direito::DemissaoDeFuncionarios,
        [](TWSessao& s, const TWArgumentos& a, const TWLancador&) { return inativos(s, InativosDemitidos, a); }, "",
        Direito::AdministrarFuncionarios));
    l.Registrar(lancador(
        "AbrirFuncionariosExcluidos", Direito::AdministrarFuncionarios,
        [](TWSessao& s, const TWArgumentos& a, const TWLancador&) { return inativos(s, InativosExcluidos, a); }, "",
        Direito::AdministrarFuncionarios));
    // A dismissal changes the employee (modal; nothing for an empty list).
    l.Registrar(lancador("AbrirFuncionarioDemissao", Direito::AdministrarFuncionarios,
                         [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                             const TListaFuncionarios lista = FuncionariosArgumento(a);
                             if (lista.isEmpty())
                                 return TWAberto{};
                             TfrmFuncionarioDemissao w(s, s.JanelaPrincipal());
                             w.SetFuncionarios(IdsFuncionarios(lista), LegendaFuncionariosSelecionados(lista));
                             return modal(w);
                         }));
    // A badge by "chave", else a new badge of "funcionario" (0: chosen in the dialog).
    l.Registrar(lancador(
        "AbrirCrachaNovo", Direito::EditarCrachas,
        [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
            ConexaoLancador(s);
            const int key = a.Chave(), f = a.Inteiro(QStringLiteral("funcionario"), 0);
            auto* w = new TfrmCrachaNovo(s, s.JanelaPrincipal());
            w->Abrir(key, f);
            return MostrarJanela(w);
        },
        Direito::EditarCrachas));
    l.Registrar(lancador(
        "AbrirCrachas", Direito::Crachas,
        [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
            ConexaoLancador(s);
            return lista(NovaListaCrachas(s));
        },
        Direito::EditarCrachas, Direito::EditarCrachas));
    l.Registrar(lancador("AbrirRegistro", Direito::RegistroEletronico,
                         [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                             const int f = a.Inteiro(QStringLiteral("funcionario"));
                             if (f <= 0) {
                                 ShowMessageFocus(QStringLiteral("Selecione um funcionário."));
                                 return TWAberto{};
                             }
                             ConexaoLancador(s);
                             auto* w = new TfrmRegistro(s);
                             w->Abrir(f);
                             return MostrarJanela(w);
                         }));
    // The change and accident dialogs are opened from the register window without a further check.
    l.Registrar(lancador("AbrirAlteracaoEdicao", "", historico<TfrmAlteracaoEdicao>));
    l.Registrar(lancador("AbrirAcidenteEdicao", "", historico<TfrmAcidenteEdicao>));
    l.Registrar(lancador("AbrirFeriasEdicao", Direito::RegistroEletronico, historico<TfrmFeriasEdicao>));
    l.Registrar(lancador("AbrirAfastamentoEdicao", Direito::RegistroEletronico, historico<TfrmAfastamentoEdicao>));
    l.Registrar(lancador("AbrirFeriasEdicaoLista", Direito::RegistroEletronico,
                         [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                             const TListaFuncionarios lista = FuncionariosArgumento(a);
                             if (lista.isEmpty()) {
                                 ShowMessageFocus(
                                     QStringLiteral("Selecione o(s) funcionário(s) para lançar as férias."));
                                 return TWAberto{};
                             }
                             ConexaoLancador(s);
                             auto* w = new TfrmFeriasEdicao(s, s.JanelaPrincipal());
                             w->AbrirLista(IdsFuncionarios(lista), LegendaFuncionariosSelecionados(lista));
                             return MostrarJanela(w);
                         }));
}

// The employees and departments handed to any launcher: "funcionario", "funcionarios", "departamento"
// and the row or department its "chave" names (TWChaveLancador). A user bound to a department
// reaches only those of his subtree, whichever window was asked for and whoever asks; a key of a row
// that no longer exists names nobody.
void verificarFuncionarios(TWSessao& s, const TWArgumentos& a, const TWLancador& l)
{
    const TWLogin* login = s.Login();
    if (!login || login->DepartmentId <= 0)
        return;
    PgConnection& conn = ConexaoLancador(s);
    QList<int> chaves, departamentos;
    if (a.Tem(QStringLiteral("funcionarios")))
        chaves = IdsFuncionarios(FuncionariosArgumento(a));
    if (a.Tem(QStringLiteral("funcionario")))
        chaves << a.Inteiro(QStringLiteral("funcionario"));
    if (a.Tem(QStringLiteral("departamento")))
        departamentos << a.Inteiro(QStringLiteral("departamento"));
    if (const int chave = a.Tem(QStringLiteral("chave")) ? a.Chave() : 0; chave > 0) {
        if (l.Chave.Tipo == TWChaveLancador::Departamento) {
            departamentos << chave;
        } else if (l.Chave.Tipo == TWChaveLancador::DoFuncionario) {
            const PgResult r = conn.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1")
                                             .arg(l.Chave.ColunaFuncionario, l.Chave.Tabela, l.Chave.Coluna),
                                         {chave});
            if (!r.isEmpty())
                chaves << r.value(0, 0).toInt();
        }
    } else if (l.Chave.Tipo == TWChaveLancador::Departamento && a.Tem(QStringLiteral("chave"))) {
        // no department: a new top-level company, above every subtree
        ShowError(QStringLiteral("Departamento não permitido"));
    }
    chaves.removeIf([](int f) { return f <= 0; });
    if (!chaves.isEmpty())
        VerificarFuncionariosPermitidos(conn, login->DepartmentId, chaves);
    for (const int d : departamentos)
        if (d > 0 && !DepartamentoPermitido(conn, d, login->DepartmentId))
            ShowError(QStringLiteral("Departamento não permitido"));
}

}  // namespace

void RegistrarLancadoresCadastros(TWLancadores& l)
{
    l.VerificarEntradas(verificarFuncionarios);
    registrarLista(l, "AbrirCargos", Direito::Cargos, Direito::EditarCargos, DescritorCargos);
    registrarLista(l, "AbrirMotivos", Direito::Motivos, Direito::EditarMotivos, DescritorMotivos);
    registrarLista(l, "AbrirFeriados", Direito::Feriados, Direito::EditarFeriados, DescritorFeriados);
    l.Registrar({QStringLiteral("AbrirEventos"),
                 {Direito::Eventos},
                 Direito::EditarEventos,
                 Direito::EditarEventos,
                 [](TWSessao& s, const TWArgumentos&, const TWLancador&) {
                     ConexaoLancador(s);
                     return lista(NovaListaEventos(s));
                 }});
    registrarEdicao(l, "AbrirCargoEdicao", Direito::EditarCargos, DescritorCargoEdicao);
    registrarEdicao(l, "AbrirEventoEdicao", Direito::EditarEventos, DescritorEventoEdicao);
    registrarEdicao(l, "AbrirMotivoEdicao", Direito::EditarMotivos, DescritorMotivoEdicao);
    // "Editar Feriados" guards a new or changed holiday as it guards the delete.
    l.Registrar({QStringLiteral("AbrirFeriadoEdicao"),
                 {Direito::EditarFeriados},
                 Direito::EditarFeriados,
                 {},
                 [](TWSessao& s, const TWArgumentos& a, const TWLancador&) {
                     ConexaoLancador(s);
                     const int key = a.Chave();
                     return edicao(new TfrmFeriadoEdicao(s, {}, s.JanelaPrincipal()), key);
                 }});
    registrarEmpresas(l);
    registrarTerminais(l);
    registrarImportacoes(l);
    registrarFuncionarios(l);

    // what each launcher's "chave" is
    for (const char* n :
         {"AbrirCargoEdicao", "AbrirEventoEdicao", "AbrirMotivoEdicao", "AbrirFeriadoEdicao", "AbrirGrupoEdicao"})
        l.DeclararChave(QString::fromLatin1(n), TWChaveLancador::Grupo());
    for (const char* n : {"AbrirPropEmpresa", "AbrirPropEmpresaNovo"})
        l.DeclararChave(QString::fromLatin1(n), TWChaveLancador::DeDepartamento());
    l.DeclararChave(QStringLiteral("AbrirCrachaNovo"),
                    TWChaveLancador::Funcionario("dbo.crachas", "cra_ind", "cra_func"));
    l.DeclararChave(QStringLiteral("AbrirAlteracaoEdicao"),
                    TWChaveLancador::Funcionario("dbo.alteracoes", "alt_ind", "alt_func"));
    l.DeclararChave(QStringLiteral("AbrirAcidenteEdicao"),
                    TWChaveLancador::Funcionario("dbo.acidentes", "aci_ind", "aci_func"));
    l.DeclararChave(QStringLiteral("AbrirFeriasEdicao"),
                    TWChaveLancador::Funcionario("dbo.ferias", "fer_ind", "fer_func"));
    l.DeclararChave(QStringLiteral("AbrirAfastamentoEdicao"),
                    TWChaveLancador::Funcionario("dbo.afastamentos", "afa_ind", "afa_func"));
}
