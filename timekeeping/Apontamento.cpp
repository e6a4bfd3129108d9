#include "Apontamento.h"

#include "Direitos.h"
#include "TDescDsrBracket.h"
#include "TWLogin.h"
#include "TWProgress.h"
#include "TWSessao.h"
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

// What one run reads of the session, once at its start: the connections of a parallel run build
// these dates whatever the session holds meanwhile, and never call the session from their threads.
struct TPeriodoRun {
    PgConnection* Conn = nullptr;
    int GrupoAtivo = 0;
    QDate DataAp1;
    QDate DataAp2;
    const TWLogin* Login = nullptr;
};

TPeriodoRun periodoDaSessao(const TWSessao& sessao)
{
    return {sessao.Conexao(), sessao.GrupoAtivo(), sessao.DataAp1(), sessao.DataAp2(), sessao.Login()};
}

PgConnection& connOf(const TPeriodoRun& ctx)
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

int conexoesParalelas(const PgConnection& conn, const TDescDsrBracket& bracket, int total, int maximo)
{
    // an outer bracket or an open transaction belongs to the one connection
    if (!bracket.isOwner() || conn.inTransaction())
        return 1;
    const int cores = maximo > 0 ? maximo : std::max(1, QThread::idealThreadCount());
    return std::clamp(std::min(cores, total / MinimoPorConexao), 1, MaximoConexoes);
}

struct TEmpregadoConcluido {
    int indice = 0;
    bool ok = false;
    bool cancelado = false;
    bool ocupado = false;  // another session held the employee's days past the lock's time-out
    QString erro;
};

// The build of an employee behind a lock another session held past the time-out (it built nothing).
bool funcionarioOcupado(const PgError& e) { return e.sqlState() == QLatin1String("55P03"); }

// Whether the error left the connection unusable (the server ended the session, the link broke).
bool conexaoPerdida(const PgConnection& conn, const QString& sqlState)
{
    return !conn.isOpen() || sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

// What happened to each employee of the list so far; an employee built again after its
// connection was lost is counted once.
enum class TEstado : signed char { Pendente, Feito, Erro, Ocupado };

// Counts one employee's outcome the first time it is known (a build that later failed or found
// the employee busy counts as that); returns whether it was counted now.
bool contar(TResultadoProcessamento& res, std::vector<TEstado>& estado, int i, TEstado resultado,
            const QString& nome = {})
{
    const TEstado antes = estado[i];
    if (antes == resultado || (antes != TEstado::Pendente && antes != TEstado::Feito))
        return false;
    if (antes == TEstado::Feito)
        --res.Processados;
    estado[i] = resultado;
    if (resultado == TEstado::Feito)
        ++res.Processados;
    else if (resultado == TEstado::Erro)
        ++res.Erros;
    else
        res.Ocupados << nome;
    return true;
}

void criarApontamentoFuncionario(PgConnection& conn, const TPeriodoRun& ctx, int funcionario,
                                 const PgConnection::WaitHook& hook)
{
    conn.callProcAsync(QStringLiteral("criar_apontamento"),
                       {{QStringLiteral("P_FUNC"), funcionario},
                        {QStringLiteral("P_DATA1"), ctx.DataAp1},
                        {QStringLiteral("P_DATA2"), ctx.DataAp2}},
                       hook);
}

// The list processed on connections of their own. Each connection takes the next employee (one
// handed back first), builds his days and queues what came of it; this thread shows the outcomes,
// moves the progress and passes Cancel on. A connection that is lost stops taking work and hands
// back its employee and the ones it built: their weekly rests were to be settled by its bracket,
// so another connection builds them again.
class TProcessamentoParalelo {
public:
    TProcessamentoParalelo(const PgConnection& conn, const TPeriodoRun& ctx, const TListaFuncionarios& lista)
        : m_ctx(ctx), m_lista(lista), m_total(int(lista.size())), m_params(conn.params())
    {}
    // whatever leaves first stops and waits for the connections
    ~TProcessamentoParalelo()
    {
        m_parar = true;
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }

    // Processes the list on n connections; returns, in list order, the employees no connection
    // finished (all finished = empty).
    std::vector<int> Processar(int n, TWProgress& progress, TResultadoProcessamento& res, std::vector<TEstado>& estado)
    {
        m_ativos = n;
        m_threads.reserve(n);
        for (int w = 0; w < n; ++w)
            m_threads.emplace_back([this] { conexao(); });
        acompanhar(progress, res, estado);
        for (std::thread& t : m_threads)
            t.join();
        if (m_falha)
            std::rethrow_exception(m_falha);
        return resto();
    }

private:
    // One connection's share: it opens with its bracket, builds employees until the list ends,
    // Cancel is pressed or the connection is lost, and settles its bracket.
    void conexao()
    {
        PgConnection c;
        std::optional<TDescDsrBracket> bracket;
        try {
            c.open(m_params);
            bracket.emplace(c);
        } catch (...) {
            // a connection that cannot open leaves its share to the others
            --m_ativos;
            return;
        }
        std::vector<int> feitos;  // built on this connection, weekly rests not yet settled
        try {
            const PgConnection::WaitHook hook = [this] { return m_parar.load(); };
            bool perdida = false;
            while (!m_parar.load() && !perdida) {
                const int i = tomar();
                if (i < 0)
                    break;
                TEmpregadoConcluido r = construir(c, *bracket, i, hook, perdida);
                if (perdida) {
                    devolver(i, feitos);
                    break;
                }
                if (r.ok)
                    feitos.push_back(i);
                std::lock_guard<std::mutex> lock(m_mx);
                m_fila.push_back(std::move(r));
            }
            if (!perdida) {
                try {
                    bracket->close();
                } catch (...) {
                    if (!conexaoPerdida(c, {}) && !bracket->sessionLost())
                        throw;
                    devolver(std::nullopt, feitos);
                }
            }
        } catch (...) {
            // a bracket that cannot settle is reported once everything has stopped
            std::lock_guard<std::mutex> lock(m_mx);
            if (!m_falha)
                m_falha = std::current_exception();
        }
        --m_ativos;
    }

    // The next employee to build: one handed back first, then the next of the list; -1 none.
    int tomar()
    {
        {
            std::lock_guard<std::mutex> lock(m_mx);
            if (!m_devolvidos.empty()) {
                const int i = m_devolvidos.back();
                m_devolvidos.pop_back();
                return i;
            }
        }
        const int i = m_proximo.fetch_add(1);
        return i < m_total ? i : -1;
    }

    // A lost connection hands back its employee in flight (if any) and the ones it built.
    void devolver(std::optional<int> atual, const std::vector<int>& feitos)
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (atual)
            m_devolvidos.push_back(*atual);
        m_devolvidos.insert(m_devolvidos.end(), feitos.begin(), feitos.end());
    }

    // Builds the employee i on the connection; perdida: the connection was lost (nothing to show).
    TEmpregadoConcluido construir(PgConnection& c, const TDescDsrBracket& bracket, int i,
                                  const PgConnection::WaitHook& hook, bool& perdida)
    {
        TEmpregadoConcluido r;
        r.indice = i;
        try {
            criarApontamentoFuncionario(c, m_ctx, m_lista[i].Id, hook);
            r.ok = true;
        } catch (const PgError& e) {
            // Cancel pressed while this employee was built: the call is undone as a whole
            if (e.isCancel() && m_parar.load())
                r.cancelado = true;
            else if (conexaoPerdida(c, e.sqlState()) || bracket.sessionLost())
                perdida = true;
            else if (funcionarioOcupado(e))
                r.ocupado = true;
            else
                r.erro = e.message();
        } catch (const WError& e) {
            if (conexaoPerdida(c, {}) || bracket.sessionLost())
                perdida = true;
            else
                r.erro = e.message();
        } catch (const std::exception& e) {
            r.erro = QString::fromLocal8Bit(e.what());
        }
        return r;
    }

    // On this thread until every connection has stopped: the outcomes as they come, the progress
    // and Cancel.
    void acompanhar(TWProgress& progress, TResultadoProcessamento& res, std::vector<TEstado>& estado)
    {
        const auto hook = progress.cancelHook();
        for (;;) {
            std::vector<TEmpregadoConcluido> prontos;
            {
                std::lock_guard<std::mutex> lock(m_mx);
                prontos.swap(m_fila);
            }
            for (const TEmpregadoConcluido& r : prontos)
                mostrar(r, progress, res, estado);
            if (!m_parar.load() && hook()) {
                m_parar = true;
                res.Cancelado = true;
            }
            if (m_ativos.load() == 0) {
                std::lock_guard<std::mutex> lock(m_mx);
                if (m_fila.empty())
                    break;
                continue;
            }
            QThread::msleep(10);
        }
    }

    // One outcome: counted once, the progress moved the first time the employee is done, an error
    // shown in a box.
    void mostrar(const TEmpregadoConcluido& r, TWProgress& progress, TResultadoProcessamento& res,
                 std::vector<TEstado>& estado) const
    {
        const TItemFuncionario& item = m_lista[r.indice];
        if (r.cancelado) {
            res.Cancelado = true;
            return;
        }
        if (estado[r.indice] == TEstado::Pendente)
            progress.StepDetails({item.Nome, item.DepartamentoNome});
        const TEstado resultado = r.ok ? TEstado::Feito : r.ocupado ? TEstado::Ocupado : TEstado::Erro;
        if (contar(res, estado, r.indice, resultado, item.Nome) && resultado == TEstado::Erro)
            ShowError(item.Nome + QStringLiteral(": ") + r.erro, false);
    }

    // Once every connection has stopped: the ones handed back and the ones never taken.
    std::vector<int> resto() const
    {
        std::vector<int> out = m_devolvidos;
        for (int i = std::min(m_proximo.load(), m_total); i < m_total; ++i)
            out.push_back(i);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    const TPeriodoRun& m_ctx;
    const TListaFuncionarios& m_lista;
    const int m_total;
    const PgConnectionParams m_params;
    std::atomic<int> m_proximo{0};
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_ativos{0};
    std::mutex m_mx;
    std::vector<TEmpregadoConcluido> m_fila;  // outcomes not shown yet
    std::vector<int> m_devolvidos;            // handed back by a lost connection, taken before the rest
    std::exception_ptr m_falha;
    std::vector<std::thread> m_threads;
};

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

QString SelectedDaysCaption(const QList<QDate>& days)
{
    if (days.isEmpty())
        return {};
    if (days.size() == 1)
        return days.first().toString(QStringLiteral("dd/MM/yyyy"));
    return QString::number(days.size()) + QStringLiteral(" Dias Selecionados");
}

TItemFuncionario ItemFuncionario(const QString& nome, const QString& cargo, const QString& codigoDepto, int funcionario,
                                 int departamento, const QString& nomeDepto)
{
    return {nome, cargo, codigoDepto, funcionario, departamento, nomeDepto};
}

namespace {

TListaFuncionarios listaFuncionarios(const TPeriodoRun& ctx, int departamento)
{
    PgConnection& conn = connOf(ctx);
    const int deptoUsuario = ctx.Login ? ctx.Login->DepartmentId : 0;
    // Anyone employed on some day of the period: a dismissal inside it is built up to that day.
    PgResult r = conn.exec(
        QStringLiteral(
            "SELECT rtrim(f.func_nome), rtrim(c.car_descricao), rtrim(e.emp_cod), f.func_ind, e.emp_ind, "
            "rtrim(e.emp_nome) "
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

TResultadoProcessamento processarPeriodo(const TPeriodoRun& ctx, const TApontamentoOpcoes& opcoes, int departamento,
                                         const TListaFuncionarios* lista)
{
    if (!ctx.DataAp1.isValid() || !ctx.DataAp2.isValid())
        ShowError(QStringLiteral("Inicie um apontamento antes de processar."));
    if (ctx.Login)
        ctx.Login->CheckAccess(Direito::ReprocessarApontamento);
    PgConnection& conn = connOf(ctx);

    TResultadoProcessamento res;
    {
        TWProgress progress;
        TDescDsrBracket bracket(conn, keepPainting);

        TListaFuncionarios propria;
        if (!lista) {
            propria = listaFuncionarios(ctx, departamento);
            lista = &propria;
        }
        res.Total = int(lista->size());
        progress.Start(QStringLiteral("Apontamento"), res.Total,
                       {QStringLiteral("Funcionário"), QStringLiteral("Departamento")},
                       QStringLiteral("Iniciando Apontamento"));
        std::vector<TEstado> estado(res.Total, TEstado::Pendente);
        std::vector<int> resto;
        if (const int n = conexoesParalelas(conn, bracket, res.Total, opcoes.Conexoes); n > 1) {
            resto = TProcessamentoParalelo(conn, ctx, *lista).Processar(n, progress, res, estado);
        } else {
            resto.resize(res.Total);
            for (int k = 0; k < res.Total; ++k)
                resto[k] = k;
        }
        // what no other connection finished (a short list: all of it) goes on this one
        const auto hook = progress.cancelHook();
        bool perdida = false;
        for (const int k : resto) {
            if (res.Cancelado)
                break;
            const TItemFuncionario& item = (*lista)[k];
            const QString& nome = item.Nome;
            if (estado[k] == TEstado::Pendente)
                progress.StepDetails({nome, item.DepartamentoNome});
            if (TWProgress::Cancelled()) {
                res.Cancelado = true;
                break;
            }
            try {
                criarApontamentoFuncionario(conn, ctx, item.Id, hook);
                contar(res, estado, k, TEstado::Feito);
            } catch (const PgError& e) {
                // Cancel pressed while this employee was built: the call is undone as a whole
                if (e.isCancel() && TWProgress::Cancelled()) {
                    res.Cancelado = true;
                    break;
                }
                if (conexaoPerdida(conn, e.sqlState()) || bracket.sessionLost()) {
                    perdida = true;
                    break;
                }
                // busy: left as he was and named at the end; the run goes on
                if (funcionarioOcupado(e)) {
                    contar(res, estado, k, TEstado::Ocupado, nome);
                    continue;
                }
                if (contar(res, estado, k, TEstado::Erro))
                    ShowError(nome + QStringLiteral(": ") + e.message(), false);
            } catch (const WError& e) {
                if (conexaoPerdida(conn, {}) || bracket.sessionLost()) {
                    perdida = true;
                    break;
                }
                if (contar(res, estado, k, TEstado::Erro))
                    ShowError(nome + QStringLiteral(": ") + e.message(), false);
            }
        }
        if (perdida) {
            // no connection is left: one message ends the run (the bracket went with the session)
            progress.Finish();
            ShowError(
                QStringLiteral("A conexão com o banco de dados foi perdida e o processamento do apontamento foi "
                               "interrompido. Processe o apontamento novamente quando a conexão for restabelecida."));
        }
        if (!res.Cancelado && TWProgress::form())
            progress.setSubTitle(QStringLiteral("Calculando DSR"));
        bracket.close();
        if (opcoes.MostrarResumo && !res.Cancelado && !perdida && conn.isOpen()) {
            QList<int> feitos;
            for (int k = 0; k < res.Total; ++k)
                if (estado[k] == TEstado::Feito)
                    feitos << (*lista)[k].Id;
            res.Avisos = AvisosApontamento(conn, feitos, ctx.DataAp1, ctx.DataAp2);
        }
        progress.Finish();
    }
    if (opcoes.MostrarResumo)
        ShowMessageFocus(TextoResultadoProcessamento(res));
    return res;
}

}  // namespace

TListaFuncionarios ListaFuncionariosApontamento(const TWSessao& sessao, int departamento)
{
    return listaFuncionarios(periodoDaSessao(sessao), departamento);
}

TResultadoProcessamento ProcessarApontamento(const TWSessao& sessao, const TApontamentoOpcoes& opcoes, int departamento,
                                             const TListaFuncionarios* lista)
{
    return processarPeriodo(periodoDaSessao(sessao), opcoes, departamento, lista);
}

TResultadoProcessamento IniciarApontamento(TWSessao& sessao, const TApontamentoOpcoes& opcoes, int dia, int mes,
                                           int ano, bool processar)
{
    TPeriodoRun ctx = periodoDaSessao(sessao);
    QDate inicio, fim;
    CalcularPeriodoApontamento(dia, mes, ano, inicio, fim);
    if (!inicio.isValid())
        throw WError(QStringLiteral("Data inicial do apontamento inválida."));
    PgConnection& conn = connOf(ctx);
    if (opcoes.AntesIniciar)
        opcoes.AntesIniciar();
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
    sessao.PeriodoIniciado(inicio, fim);
    if (opcoes.PeriodoCarregado)
        opcoes.PeriodoCarregado();
    if (!processar)
        return {};
    // the period just started, whatever the session read back
    return processarPeriodo(ctx, opcoes, 0, nullptr);
}

void CriarApontamentoDia(PgConnection& conn, int funcionario, const QDate& data)
{
    conn.callProc(QStringLiteral("criar_apontamento"), {{QStringLiteral("P_FUNC"), funcionario},
                                                        {QStringLiteral("P_DATA1"), data},
                                                        {QStringLiteral("P_DATA2"), data}});
}

void ReconstruirDiasFuncionarios(const TWSessao& sessao, const QList<int>& funcionarios, const QDate& desde)
{
    PgConnection* conn = sessao.Conexao();
    if (!conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados."));
    const QDate inicio = std::max(desde, sessao.DataAp1()), fim = sessao.DataAp2();
    if (funcionarios.isEmpty() || !inicio.isValid() || !fim.isValid() || inicio > fim)
        return;
    TDescDsrBracket bracket(*conn);
    EditarDiasFuncionarios(*conn, funcionarios, [&] {
        for (const int f : funcionarios)
            conn->exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                       {f, inicio, fim});
    });
    bracket.close();
}

void EditarDiasFuncionarios(PgConnection& conn, QList<int> funcionarios, const std::function<void()>& edicao)
{
    std::sort(funcionarios.begin(), funcionarios.end());
    funcionarios.erase(std::unique(funcionarios.begin(), funcionarios.end()), funcionarios.end());
    if (conn.inTransaction()) {
        // the caller's transaction decides the locks; the session's department still holds
        QVariantList chaves;
        for (const int f : funcionarios)
            chaves << f;
        conn.exec(QStringLiteral("SELECT dbo.verificar_funcionarios_sessao($1::integer[])"),
                  {PgArray(PgArray::Integer, chaves)});
        edicao();
        return;
    }
    int ocupado = 0;
    try {
        PgTransaction t(conn);
        // the same bound as the import's runs, unless the session set one of its own
        conn.exec(QStringLiteral(
            "SELECT set_config('lock_timeout', '8s', true) WHERE current_setting('lock_timeout') = '0'"));
        for (const int f : funcionarios) {
            ocupado = f;
            // the employee's lock every writer takes, after the session's department check
            conn.exec(QStringLiteral("SELECT dbo.tk_bloquear_funcionario($1)"), {f});
        }
        // a row held elsewhere: it is one of theirs
        ocupado = funcionarios.size() == 1 ? funcionarios.first() : 0;
        edicao();
        // the weekly rests the edit touched settle in the same transaction, under the same bound
        if (TDescDsrBracket::tableExists(conn)) {
            conn.exec(QStringLiteral("SELECT dbo.dsr_calcular_desconto_lote()"));
            conn.exec(QStringLiteral("DELETE FROM pg_temp.dbtdescdsr"));
        }
        t.commit();
    } catch (const PgError& e) {
        if (e.sqlState() != QLatin1String("55P03") || !conn.isOpen())
            throw;
        QString quem = QStringLiteral("dos funcionários selecionados");
        if (ocupado > 0) {
            const PgResult r = conn.exec(
                QStringLiteral("SELECT rtrim(func_nome) FROM dbo.funcionarios WHERE func_ind = $1"), {ocupado});
            if (!r.isEmpty())
                quem = QStringLiteral("de ") + r.value(0, 0).toString();
        }
        ShowError(QStringLiteral("Os dias %1 estão em uso por outra sessão (processamento do apontamento ou importação "
                                 "de marcações em andamento). Nada foi alterado; tente novamente em instantes.")
                      .arg(quem));
    }
}

QList<int> FuncionariosDasLinhas(PgConnection& conn, const QString& tabela, const QString& chave,
                                 const QString& colunaFuncionario, const QList<int>& chaves)
{
    QList<int> out;
    if (chaves.isEmpty())
        return out;
    QVariantList lista;
    for (const int k : chaves)
        lista << k;
    const PgResult r = conn.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = ANY ($1::integer[]) AND %1 "
                                                "IS NOT NULL ORDER BY 1")
                                     .arg(colunaFuncionario, tabela, chave),
                                 {PgArray(PgArray::Integer, lista)});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 0).toInt();
    return out;
}

QStringList AvisosApontamento(PgConnection& conn, const QList<int>& funcionarios, const QDate& inicio, const QDate& fim)
{
    QStringList out;
    if (funcionarios.isEmpty())
        return out;
    QVariantList chaves;
    for (const int f : funcionarios)
        chaves << f;
    const PgResult v = conn.exec(QStringLiteral("SELECT texto FROM dbo.rst_variaveis_avisos($1::integer[], $2, $3)"),
                                 {PgArray(PgArray::Integer, chaves), inicio, fim});
    for (int i = 0; i < v.rowCount(); ++i)
        out << v.value(i, 0).toString();
    return out;
}

QString TextoResultadoProcessamento(const TResultadoProcessamento& r)
{
    QString text;
    if (r.Cancelado)
        text = QStringLiteral("Processamento cancelado: %1 de %2 funcionário(s) processado(s).")
                   .arg(r.Processados)
                   .arg(r.Total);
    else
        text = QStringLiteral("Apontamento processado: %1 funcionário(s).").arg(r.Processados);
    if (r.Erros > 0)
        text += QStringLiteral("\n%1 funcionário(s) com erro.").arg(r.Erros);
    if (!r.Ocupados.isEmpty())
        text += QStringLiteral("\nNão processado(s), em uso por outra sessão (importação de marcações ou alteração de "
                               "dias em andamento): %1. Processe-o(s) novamente em instantes.")
                    .arg(r.Ocupados.join(QStringLiteral(", ")));
    if (!r.Avisos.isEmpty()) {
        // a long list would not fit the box; the payroll export's log lists its own in full
        constexpr int kMostrados = 12;
        text += QStringLiteral("\n\nO que não vai para a folha de pagamento (%1 aviso(s)):").arg(r.Avisos.size());
        for (qsizetype i = 0; i < std::min<qsizetype>(kMostrados, r.Avisos.size()); ++i)
            text += QStringLiteral("\n- ") + r.Avisos[i];
        if (r.Avisos.size() > kMostrados)
            text += QStringLiteral("\n... e mais %1.").arg(r.Avisos.size() - kMostrados);
    }
    return text;
}
