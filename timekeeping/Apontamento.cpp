#include "Apontamento.h"

#include "TDescDsrBracket.h"
#include "TWLogin.h"
#include "TWProgress.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

PgConnection& connOf(const TApontamentoContexto& ctx)
{
    if (!ctx.Conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    return *ctx.Conn;
}

// Keeps the window painted while a call that must not be cancelled runs.
bool keepPainting()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return false;
}

// Long lists are shared among connections of their own, one employee per call as on the one
// connection: each call computes one employee's days in its own transaction and touches only
// that employee's rows, so neither the order nor the connection changes what is computed. Each
// connection keeps its own weekly-rest bracket and settles it when its share is done.
constexpr int MinimoPorConexao = 16;
constexpr int MaximoConexoes = 8;

int conexoesParalelas(const PgConnection& conn, const TDescDsrBracket& bracket, int total)
{
    // an outer bracket or an open transaction belongs to the one connection
    if (!bracket.isOwner() || conn.inTransaction())
        return 1;
    const int cores = std::max(1, QThread::idealThreadCount());
    return std::clamp(std::min(cores, total / MinimoPorConexao), 1, MaximoConexoes);
}

struct TEmpregadoConcluido {
    int indice = 0;
    bool ok = false;
    bool cancelado = false;
    QString erro;
};

void criarApontamentoFuncionario(PgConnection& conn, const TApontamentoContexto& ctx, int funcionario,
                                 const PgConnection::WaitHook& hook)
{
    conn.callProcAsync(QStringLiteral("criar_apontamento"),
                       {{QStringLiteral("P_FUNC"), funcionario},
                        {QStringLiteral("P_DATA1"), ctx.DataAp1},
                        {QStringLiteral("P_DATA2"), ctx.DataAp2}},
                       hook);
}

// Processes the list from its start on `n` connections of their own; returns the index of the
// first employee no connection took (all taken = the list's size). Results arrive on this
// thread, which shows them, moves the progress and passes Cancel on.
int processarParalelo(PgConnection& conn, const TApontamentoContexto& ctx, const TListaFuncionarios& lista, int n,
                      TWProgress& progress, TResultadoProcessamento& res)
{
    const int total = int(lista.size());
    std::vector<int> funcionarios(total);
    for (int i = 0; i < total; ++i)
        funcionarios[i] = lista[i].Id;

    std::atomic<int> proximo{0};
    std::atomic<bool> parar{false};
    std::atomic<int> ativos{n};
    std::mutex mx;
    std::vector<TEmpregadoConcluido> fila;
    std::exception_ptr falha;
    const PgConnectionParams params = conn.params();

    std::vector<std::thread> threads;
    // whatever leaves this function first stops and waits for the connections
    struct Juntar {
        std::vector<std::thread>& threads;
        std::atomic<bool>& parar;
        ~Juntar()
        {
            parar = true;
            for (std::thread& t : threads)
                if (t.joinable())
                    t.join();
        }
    } juntar{threads, parar};
    threads.reserve(n);
    for (int w = 0; w < n; ++w) {
        threads.emplace_back([&] {
            PgConnection c;
            std::optional<TDescDsrBracket> bracket;
            try {
                c.open(params);
                bracket.emplace(c);
            } catch (...) {
                // a connection that cannot open leaves its share to the others
                --ativos;
                return;
            }
            try {
                const PgConnection::WaitHook hook = [&parar] { return parar.load(); };
                while (!parar.load()) {
                    const int i = proximo.fetch_add(1);
                    if (i >= total)
                        break;
                    TEmpregadoConcluido r;
                    r.indice = i;
                    try {
                        criarApontamentoFuncionario(c, ctx, funcionarios[i], hook);
                        r.ok = true;
                    } catch (const PgError& e) {
                        // Cancel pressed while this employee was built: the call is undone as a whole
                        if (e.isCancel() && parar.load())
                            r.cancelado = true;
                        else
                            r.erro = e.message();
                    } catch (const WError& e) {
                        r.erro = e.message();
                    } catch (const std::exception& e) {
                        r.erro = QString::fromLocal8Bit(e.what());
                    }
                    std::lock_guard<std::mutex> lock(mx);
                    fila.push_back(std::move(r));
                }
                bracket->close();
            } catch (...) {
                // a bracket that cannot settle is reported once everything has stopped
                std::lock_guard<std::mutex> lock(mx);
                if (!falha)
                    falha = std::current_exception();
            }
            --ativos;
        });
    }

    const auto hook = progress.cancelHook();
    for (;;) {
        std::vector<TEmpregadoConcluido> prontos;
        {
            std::lock_guard<std::mutex> lock(mx);
            prontos.swap(fila);
        }
        for (const TEmpregadoConcluido& r : prontos) {
            const TItemFuncionario& item = lista[r.indice];
            if (r.cancelado) {
                res.Cancelado = true;
                continue;
            }
            progress.StepDetails({item.Nome, item.DepartamentoNome});
            if (r.ok) {
                ++res.Processados;
            } else {
                ++res.Erros;
                ShowError(item.Nome + QStringLiteral(": ") + r.erro, false);
            }
        }
        if (!parar.load() && hook()) {
            parar = true;
            res.Cancelado = true;
        }
        if (ativos.load() == 0) {
            std::lock_guard<std::mutex> lock(mx);
            if (fila.empty())
                break;
            continue;
        }
        QThread::msleep(10);
    }
    for (std::thread& t : threads)
        t.join();
    if (falha)
        std::rethrow_exception(falha);
    return std::min(proximo.load(), total);
}

}  // namespace

void CalcularPeriodoApontamento(int dia, int mes, int ano, QDate& inicio, QDate& fim)
{
    inicio = QDate();
    fim = QDate();
    for (int k = 0; k <= 3 && !inicio.isValid(); ++k)
        if (dia - k >= 1)
            inicio = QDate(ano, mes, dia - k);
    if (!inicio.isValid() || ano < 1)
        return;
    // addMonths keeps the day when the next month has it and otherwise takes its last day
    fim = inicio.addMonths(1).addDays(-1);
}

TItemFuncionario ItemFuncionario(const QString& nome, const QString& cargo, const QString& codigoDepto, int funcionario,
                                 int departamento, const QString& nomeDepto)
{
    return {nome, cargo, codigoDepto, funcionario, departamento, nomeDepto};
}

TListaFuncionarios ListaFuncionariosApontamento(const TApontamentoContexto& ctx, int departamento)
{
    PgConnection& conn = connOf(ctx);
    const int deptoUsuario = ctx.Login ? ctx.Login->DepartmentId : 0;
    // Anyone employed on some day of the period: a dismissal inside it is built up to that day.
    PgResult r = conn.exec(QStringLiteral(
        "SELECT rtrim(f.func_nome), rtrim(c.car_descricao), rtrim(e.emp_cod), f.func_ind, e.emp_ind, rtrim(e.emp_nome) "
        "FROM dbo.funcionarios f INNER JOIN dbo.empresas e ON e.emp_ind = f.func_empresa "
        "LEFT JOIN dbo.cargos c ON c.car_ind = f.func_cargo "
        "WHERE e.emp_grupo = $1 AND f.func_marcado_exclusao = 0 "
        "AND f.func_dt_adm <= $3::timestamp AND (f.func_dt_dem IS NULL OR f.func_dt_dem >= $2::timestamp) "
        "AND ($4::integer = 0 OR dbo.fn_departamentopertencente(f.func_empresa, $4::integer) = 1) "
        "AND ($5::integer = 0 OR dbo.fn_departamentopertencente(f.func_empresa, $5::integer) = 1) "
        "ORDER BY f.func_nome, f.func_ind"),
        {ctx.GrupoAtivo, ctx.DataAp1, ctx.DataAp2, deptoUsuario, departamento});
    TListaFuncionarios lista;
    lista.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        lista << ItemFuncionario(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                                 r.value(i, 3).toInt(), r.value(i, 4).toInt(), r.value(i, 5).toString());
    return lista;
}

TResultadoProcessamento ProcessarApontamento(const TApontamentoContexto& ctx, int departamento, const TListaFuncionarios* lista)
{
    if (!ctx.DataAp1.isValid() || !ctx.DataAp2.isValid())
        ShowError(QStringLiteral("Inicie um apontamento antes de processar."));
    if (ctx.Login)
        ctx.Login->CheckAccess(QStringLiteral("003.016"));
    PgConnection& conn = connOf(ctx);

    TResultadoProcessamento res;
    {
        TWProgress progress;
        TDescDsrBracket bracket(conn, keepPainting);

        TListaFuncionarios propria;
        if (!lista) {
            propria = ListaFuncionariosApontamento(ctx, departamento);
            lista = &propria;
        }
        res.Total = int(lista->size());
        progress.Start(QStringLiteral("Apontamento"), res.Total,
                       {QStringLiteral("Funcionário"), QStringLiteral("Departamento")},
                       QStringLiteral("Iniciando Apontamento"));
        int inicio = 0;
        if (const int n = conexoesParalelas(conn, bracket, res.Total); n > 1)
            inicio = processarParalelo(conn, ctx, *lista, n, progress, res);
        // what no other connection took (a short list: all of it) goes on this one
        const auto hook = progress.cancelHook();
        for (int k = inicio; k < res.Total && !res.Cancelado; ++k) {
            const TItemFuncionario& item = (*lista)[k];
            const QString& nome = item.Nome;
            progress.StepDetails({nome, item.DepartamentoNome});
            if (TWProgress::Cancelled()) {
                res.Cancelado = true;
                break;
            }
            try {
                criarApontamentoFuncionario(conn, ctx, item.Id, hook);
                ++res.Processados;
            } catch (const PgError& e) {
                // Cancel pressed while this employee was built: the call is undone as a whole
                if (e.isCancel() && TWProgress::Cancelled()) {
                    res.Cancelado = true;
                    break;
                }
                ++res.Erros;
                ShowError(nome + QStringLiteral(": ") + e.message(), false);
            } catch (const WError& e) {
                ++res.Erros;
                ShowError(nome + QStringLiteral(": ") + e.message(), false);
            }
        }
        if (!res.Cancelado && TWProgress::form())
            progress.setSubTitle(QStringLiteral("Calculando DSR"));
        bracket.close();
        progress.Finish();
    }
    if (ctx.MostrarResumo)
        ShowMessageFocus(TextoResultadoProcessamento(res));
    return res;
}

TResultadoProcessamento IniciarApontamento(TApontamentoContexto& ctx, int dia, int mes, int ano, bool processar)
{
    QDate inicio, fim;
    CalcularPeriodoApontamento(dia, mes, ano, inicio, fim);
    if (!inicio.isValid())
        throw WError(QStringLiteral("Data inicial do apontamento inválida."));
    PgConnection& conn = connOf(ctx);
    if (ctx.AntesIniciar)
        ctx.AntesIniciar();
    {
        TDescDsrBracket bracket(conn, keepPainting);
        conn.callProc(QStringLiteral("apontamento_iniciar"),
                      {{QStringLiteral("P_GRUPO"), ctx.GrupoAtivo},
                       {QStringLiteral("P_DATAINICIAL"), inicio},
                       {QStringLiteral("P_DATAFINAL"), fim},
                       {QStringLiteral("P_USUARIO"), ctx.Login ? ctx.Login->UserId : 0}});
        bracket.close();
    }
    ctx.DataAp1 = inicio;
    ctx.DataAp2 = fim;
    if (ctx.PeriodoCarregado)
        ctx.PeriodoCarregado();
    if (!processar)
        return {};
    return ProcessarApontamento(ctx);
}

void CriarApontamentoDia(PgConnection& conn, int funcionario, const QDate& data)
{
    conn.callProc(QStringLiteral("criar_apontamento"), {{QStringLiteral("P_FUNC"), funcionario},
                                                        {QStringLiteral("P_DATA1"), data},
                                                        {QStringLiteral("P_DATA2"), data}});
}

QString TextoResultadoProcessamento(const TResultadoProcessamento& r)
{
    QString text;
    if (r.Cancelado)
        text = QStringLiteral("Processamento cancelado: %1 de %2 funcionário(s) processado(s).").arg(r.Processados).arg(r.Total);
    else
        text = QStringLiteral("Apontamento processado: %1 funcionário(s).").arg(r.Processados);
    if (r.Erros > 0)
        text += QStringLiteral("\n%1 funcionário(s) com erro.").arg(r.Erros);
    return text;
}
