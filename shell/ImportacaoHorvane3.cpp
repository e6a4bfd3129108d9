#include "ImportacaoHorvane3.h"

#include "FonteVersaoAnterior.h"
#include "ImportacaoPlanilha.h"
#include "PgConnection.h"
#include "TWLog.h"
#include "Documentos.h"
#include "WErrors.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>

namespace {
const QString Grupo = QStringLiteral("##GRUPO##");
constexpr int ChaveRaiz = 10000;

QVector<TCampo> mesmos(const QStringList& nomes)
{
    QVector<TCampo> c;
    for (const QString& n : nomes)
        c.push_back({n, n});
    return c;
}

QStringList serie(const QString& prefixo, int de, int ate)
{
    QStringList l;
    for (int i = de; i <= ate; ++i)
        l << prefixo + QString::number(i);
    return l;
}

void processarEventos() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Text columns of a target table (lower-cased names): an empty text bound to any other column is NULL.
QSet<QString> colunasTexto(PgConnection& conn, const QString& tabela)
{
    QSet<QString> r;
    const PgResult res = conn.exec(
        QStringLiteral("SELECT lower(column_name) FROM information_schema.columns WHERE table_schema = 'dbo' "
                       "AND lower(table_name) = lower($1) AND data_type IN ('character', 'character varying', 'text')"),
        {tabela});
    for (int i = 0; i < res.rowCount(); ++i)
        r.insert(res.value(i, 0).toString());
    return r;
}

QString textoValores(const QVariantList& valores)
{
    QStringList l;
    for (const QVariant& v : valores)
        l << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
    return l.join(QStringLiteral(", "));
}
}  // namespace

const QVector<TTabelaImportacao>& TabelasImportacaoHorvane3()
{
    static const QVector<TTabelaImportacao> tabelas = [] {
        QVector<TTabelaImportacao> t;
        t.push_back({"Empresa",
                     "Empresas",
                     true,
                     "EMP_IND",
                     {{Grupo, "EMP_GRUPO"}, {"EMP_INC", "EMP_IND"}, {"EMP_COD", "EMP_COD"}, {"EMP_NOME", "EMP_NOME"}}});
        t.push_back({"Cargos",
                     "Cargos",
                     true,
                     "CAR_IND",
                     {{Grupo, "CAR_GRUPO"}, {"CAR_INC", "CAR_IND"}, {"CAR_DESC", "CAR_DESCRICAO"}}});
        t.push_back(
            {"Expedien", "Expedientes", true, "INT_IND",
             QVector<TCampo>{{Grupo, "INT_GRUPO"}, {"INT_INC", "INT_IND"}} +
                 mesmos(QStringList{"INT_COD", "INT_DESCRICAO", "INT_HV"} + serie("INT_HORA", 1, 4) +
                        QStringList{"INT_FAIXA11",   "INT_FAIXA12",      "INT_FAIXA21", "INT_FAIXA22",
                                    "INT_FAIXA31",   "INT_FAIXA32",      "INT_FAIXA41", "INT_FAIXA42",
                                    "INT_MINEXT1",   "INT_MINATR1",      "INT_MINEXT2", "INT_MINATR2",
                                    "INT_MINEXT3",   "INT_MINATR3",      "INT_MINEXT4", "INT_MINATR4",
                                    "INT_CALCEXTRA", "INT_CALCEXTRAFER", "INT_CALCDSR", "INT_TIPOTEMPO"} +
                        serie("INT_ANT_HORA", 1, 4) +
                        QStringList{"INT_ANT_FAIXA11", "INT_ANT_FAIXA12", "INT_ANT_FAIXA21", "INT_ANT_FAIXA22",
                                    "INT_ANT_FAIXA31", "INT_ANT_FAIXA32", "INT_ANT_FAIXA41", "INT_ANT_FAIXA42"})});
        t.push_back({"Escalas", "Escalas", true, "ESC_IND",
                     QVector<TCampo>{{Grupo, "ESC_GRUPO"}, {"ESC_INC", "ESC_IND"}, {"ESC_DESC", "ESC_DESCRICAO"}} +
                         mesmos(QStringList{"ESC_INICIO", "ESC_NDIAS"} + serie("ESC_DIA", 1, 14) +
                                QStringList{"ESC_SOBREPORFER"})});
        t.push_back({"Func", "Funcionarios", true, "FUNC_IND",
                     QVector<TCampo>{{"FUNC_INC", "FUNC_IND"}} +
                         mesmos({"FUNC_EMPRESA", "FUNC_NOME", "FUNC_REG", "FUNC_ESCALA", "FUNC_DT_ADM", "FUNC_DT_DEM",
                                 "FUNC_RECEXTRA", "FUNC_DESCDSR", "FUNC_BCOHORAS", "FUNC_AVULSO", "FUNC_VALORDSR",
                                 "FUNC_CARGO"})});
        t.push_back({"Crachas", "Crachas", true, "CRA_IND",
                     QVector<TCampo>{{"CRA_INC", "CRA_IND"}} +
                         mesmos({"CRA_FUNC", "CRA_NUMERO", "CRA_DATAINICIAL", "CRA_DATAFINAL"})});
        t.push_back(
            {"Eventos",
             "Eventos",
             true,
             "EVE_IND",
             {{Grupo, "EVE_GRUPO"}, {"EVE_INC", "EVE_IND"}, {"EVE_COD", "EVE_COD"}, {"EVE_DESC", "EVE_DESCRICAO"}}});
        t.push_back({"Hora", "Hora", false, {}, mesmos({"HR_FUNC", "HR_TIPO", "HR_DATAINICIAL", "HR_HORARIO"})});
        QVector<TCampo> registro =
            mesmos({"REG_FUNC", "REG_EST_CIVIL", "REG_SEXO", "REG_INSTRUCAO", "REG_DOM_ENDER", "REG_DOM_CIDADE",
                    "REG_DOM_BAIRRO", "REG_DOM_UF", "REG_DOM_CEP", "REG_DOM_TEL1", "REG_DOM_TEL2", "REG_DOC_CARTPROF"});
        registro.push_back({"REG_DOC_CIC", "REG_CPF_NUMERO"});
        registro += mesmos(
            {"REG_SALARIO",       "REG_FIL_PAI",       "REG_FIL_MAE",      "REG_NASC_NATURAL",  "REG_NASC_NACIONAL",
             "REG_NASC_DATA",     "REG_RG_NUMERO",     "REG_RG_ORGAO",     "REG_RG_UF",         "REG_RG_DATA",
             "REG_CT_NUMERO",     "REG_CT_SERIE",      "REG_CT_DATA",      "REG_EST_RG_NUMERO", "REG_EST_RG_VALIDADE",
             "REG_EST_TIPOVISTO", "REG_EST_CT_NUMERO", "REG_EST_CT_SERIE", "REG_EST_CT_DATA",   "REG_EST_CT_VALIDADE",
             "REG_PIS_NUMERO",    "REG_PIS_DATA",      "REG_PIS_BANCO",    "REG_PIS_AGENCIA",   "REG_CONS_HABILITACAO",
             "REG_CONS_NOME",     "REG_CONS_SIGLA",    "REG_CONS_NUMERO",  "REG_CONS_REGIAO",   "REG_OBS"});
        t.push_back({"Registro", "Registro", false, {}, registro});
        t.push_back(
            {"Altera",
             "Alteracoes",
             false,
             {},
             mesmos({"ALT_FUNC", "ALT_DATA", "ALT_CARGO", "ALT_SALARIO", "ALT_CONTRIBUICAOSINDICAL", "ALT_OBS"})});
        t.push_back({"Ferias",
                     "Ferias",
                     false,
                     {},
                     mesmos({"FER_FUNC", "FER_DATA1", "FER_DATA2", "FER_OBS", "FER_TIPO"}) +
                         QVector<TCampo>{{QString(), "FER_DESCRICAO_SISTEMA"}, {QString(), "FER_DESCRICAO_ESPELHO"}}});
        t.push_back({"Afasta",
                     "Afastamentos",
                     false,
                     {},
                     mesmos({"AFA_FUNC", "AFA_DATA1", "AFA_DATA2", "AFA_EVENTO"}) +
                         QVector<TCampo>{{"AFA_TEXTOESPELHO", "AFA_DESCRICAO_ESPELHO"},
                                         {"AFA_TEXTOESPELHO", "AFA_DESCRICAO_SISTEMA"}}});
        return t;
    }();
    return tabelas;
}

QString CodigoDepartamentoHorvane3(const QString& codigo, bool sobRaiz)
{
    QStringList partes = codigo.trimmed().split(u'.');
    for (QString& p : partes)
        p = p.rightJustified(3, u'0');
    return (sobRaiz ? QStringLiteral("001.") : QString()) + partes.join(u'.');
}

QString ImpedimentoImportacaoHorvane3(PgConnection& destino)
{
    QStringList substituidas;
    for (const TTabelaImportacao& t : TabelasImportacaoHorvane3())
        substituidas << t.destino.toLower();
    // Tables outside the replaced ones that would refuse the delete (no cascade), and tables that
    // name an employee without a foreign key (their rows would stay and reattach to whoever gets
    // that key next).
    const PgResult res =
        destino.exec(QStringLiteral(R"SQL(
        SELECT DISTINCT c.relname
          FROM pg_constraint k
          JOIN pg_class c ON c.oid = k.conrelid
          JOIN pg_class p ON p.oid = k.confrelid
          JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE k.contype = 'f' AND n.nspname = 'dbo' AND k.confdeltype IN ('a', 'r')
           AND lower(p.relname) = ANY ($1::text[]) AND NOT lower(c.relname) = ANY ($1::text[])
        UNION
        SELECT DISTINCT c.relname
          FROM pg_attribute a
          JOIN pg_class c ON c.oid = a.attrelid AND c.relkind = 'r'
          JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE n.nspname = 'dbo' AND a.attnum > 0 AND NOT a.attisdropped AND a.attname ~ '^[a-z]+_func$'
           AND NOT lower(c.relname) = ANY ($1::text[])
           AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'f' AND a.attnum = ANY (k.conkey))
         ORDER BY 1)SQL"),
                     {PgArray(PgArray::Text, QVariantList(substituidas.cbegin(), substituidas.cend()))});
    QStringList comDados;
    for (int i = 0; i < res.rowCount(); ++i) {
        const QString tabela = res.value(i, 0).toString();
        if (destino.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM dbo.%1)").arg(destino.quoteIdentifier(tabela)))
                .toBool())
            comDados << tabela;
    }
    if (comDados.isEmpty())
        return {};
    return QStringLiteral(
               "Este banco de dados já tem dados ligados aos funcionários que a importação não pode apagar nem manter "
               "(%1). Importe os cadastros num banco de dados novo.")
        .arg(comDados.join(QStringLiteral(", ")));
}

namespace {
class TImportador {
public:
    TImportador(PgConnection& destino, TFonteVersaoAnterior& fonte, const TImportacaoHorvane3Opcoes& opcoes, TWLog& log)
        : m_destino(destino), m_fonte(fonte), m_op(opcoes), m_log(log)
    {}

    void copiarTabelas()
    {
        for (const TTabelaImportacao& t : TabelasImportacaoHorvane3())
            copiar(t);
        // Keys were written as they came: the identities go on after the highest one.
        for (const TTabelaImportacao& t : TabelasImportacaoHorvane3()) {
            if (!t.chavesMantidas)
                continue;
            const QString tabela = QStringLiteral("dbo.") + t.destino.toLower();
            const QString chave = t.chaveDestino.toLower();
            m_destino.exec(
                QStringLiteral(
                    "SELECT setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) FROM %1")
                    .arg(tabela, chave));
        }
        const QDate base(1900, 1, 1);
        m_destino.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_dt_dem = NULL WHERE func_dt_dem = $1"), {base});
        m_destino.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_escala = NULL WHERE func_escala = 0"));
        m_destino.exec(QStringLiteral("UPDATE dbo.crachas SET cra_datafinal = NULL WHERE cra_datafinal = $1"), {base});
        m_destino.exec(QStringLiteral("UPDATE dbo.funcionarios SET func_pis = (SELECT reg_pis_numero FROM dbo.registro "
                                      "WHERE reg_func = func_ind) "
                                      "WHERE func_pis IS NULL"));
        m_destino.exec(QStringLiteral(
            "DELETE FROM dbo.hora WHERE NOT EXISTS (SELECT 1 FROM dbo.expedientes WHERE int_ind = hr_horario) "
            "AND hr_horario > 0"));
    }

    void postarSaldos()
    {
        const TTabelaAnterior func = m_fonte.Ler(QStringLiteral("Func"), {QStringLiteral("FUNC_INC")});
        const TTabelaAnterior bco =
            m_fonte.Ler(QStringLiteral("BcoHoras"),
                        {QStringLiteral("BCO_FUNC"), QStringLiteral("BCO_DATA"), QStringLiteral("BCO_VALOR")});
        QSet<qint64> funcionarios;
        for (const auto& l : func.linhas)
            if (l.value(0).isValid())
                funcionarios.insert(l.value(0).toLongLong());
        const QDateTime limite(m_op.dataSaldo, QTime(0, 0));
        QMap<qint64, qint64> saldos;
        QSet<qint64> invalidos;
        m_log.SetSection(QStringLiteral("BcoHoras"));
        for (const auto& l : bco.linhas) {
            const qint64 f = l.value(0).toLongLong();
            if (!l.value(0).isValid() || !funcionarios.contains(f) || !l.value(1).isValid() ||
                l.value(1).toDateTime() > limite)
                continue;
            bool ok = true;
            const qint64 minutos = MinutosHoraAnterior(l.value(2).toString(), &ok);
            if (!ok) {
                if (!invalidos.contains(f))
                    registrarErro(
                        QStringLiteral(
                            "Funcionário %1: valor de banco de horas inválido \"%2\"; o saldo dele não foi importado.")
                            .arg(f)
                            .arg(l.value(2).toString().trimmed()),
                        {});
                invalidos.insert(f);
                continue;
            }
            saldos[f] += minutos;
        }
        for (qint64 f : invalidos)
            saldos.remove(f);
        for (auto it = saldos.begin(); it != saldos.end();)
            it = it.value() == 0 ? saldos.erase(it) : std::next(it);
        if (m_op.aoIniciarTabela)
            m_op.aoIniciarTabela(QStringLiteral("BcoHoras"), int(saldos.size()));
        int n = 0;
        for (auto it = saldos.cbegin(); it != saldos.cend(); ++it) {
            if (m_op.aoAvancar)
                m_op.aoAvancar(++n);
            processarEventos();
            const QVariantList valores{it.key(), m_op.dataSaldo, HoraDeMinutosAnterior(it.value())};
            const QString insercao =
                QStringLiteral("INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) "
                               "SELECT $1, $2, $3, dbo.tk_bco_avulso(), 'Saldo Importado' "
                               "WHERE EXISTS (SELECT 1 FROM dbo.funcionarios WHERE func_ind = $1)");
            m_destino.exec(QStringLiteral("SAVEPOINT importacao_linha"));
            try {
                m_destino.exec(QStringLiteral("DELETE FROM dbo.bcohoras WHERE bco_func = $1"), {it.key()});
                m_destino.exec(insercao, valores);
                m_destino.exec(QStringLiteral("RELEASE SAVEPOINT importacao_linha"));
            } catch (const PgError& e) {
                m_destino.exec(QStringLiteral("ROLLBACK TO SAVEPOINT importacao_linha"));
                registrarErro(e.message(), insercao + QStringLiteral(" -- ") + textoValores(valores));
            }
        }
    }

    int erros() const { return m_erros; }

private:
    void registrarErro(const QString& mensagem, const QString& comando)
    {
        ++m_erros;
        m_log.Add(mensagem);
        if (!comando.isEmpty())
            m_log.Add(comando);
    }

    void copiar(const TTabelaImportacao& t)
    {
        const QString destino = QStringLiteral("dbo.") + t.destino.toLower();
        m_destino.exec(QStringLiteral("DELETE FROM ") + destino);

        // The source columns read, each once (one may feed two targets).
        QStringList colunas;
        for (const TCampo& c : t.campos)
            if (!c.Origem.isEmpty() && !c.Origem.startsWith(u'#') && !colunas.contains(c.Origem))
                colunas << c.Origem;
        const TTabelaAnterior dados = m_fonte.Ler(t.origem, colunas);

        bool sobRaiz = false;
        if (t.origem == QLatin1String("Empresa")) {
            const int iCod = int(colunas.indexOf(QStringLiteral("EMP_COD")));
            for (const auto& l : dados.linhas)
                if (!l.value(iCod).toString().contains(u'.'))
                    sobRaiz = true;
            if (sobRaiz)
                m_destino.exec(QStringLiteral("INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES "
                                              "($1, $2, '001', 'Minha Empresa')"),
                               {ChaveRaiz, m_op.grupo});
        }

        if (m_op.aoIniciarTabela)
            m_op.aoIniciarTabela(t.destino, int(dados.linhas.size()));
        m_log.SetSection(t.destino);

        const QSet<QString> texto = colunasTexto(m_destino, t.destino);
        QStringList alvos, marcadores;
        for (const TCampo& c : t.campos) {
            alvos << c.Destino.toLower();
            marcadores << QStringLiteral("$%1").arg(marcadores.size() + 1);
        }
        const QString insercao =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(destino, alvos.join(QStringLiteral(", ")), marcadores.join(QStringLiteral(", ")));
        int n = 0;
        for (const auto& linha : dados.linhas) {
            if (m_op.aoAvancar)
                m_op.aoAvancar(++n);
            processarEventos();
            auto fonte = [&](const QString& coluna) { return linha.value(int(colunas.indexOf(coluna))); };
            if ((t.origem == QLatin1String("Registro") &&
                 fonte(QStringLiteral("REG_FUNC")).toString() == QLatin1String("0")) ||
                (t.origem == QLatin1String("Func") &&
                 fonte(QStringLiteral("FUNC_INC")).toString() == QLatin1String("0")))
                continue;
            if (const QString coluna = colunaComControle(t, colunas, linha); !coluna.isEmpty()) {
                const QString chave = colunaChave(t);
                registrarErro(
                    QStringLiteral(
                        "%1 (linha com %2 = %3), coluna %4: o texto traz uma quebra de linha, tabulação ou outro "
                        "caractere de controle, que desalinharia os arquivos do ponto e da folha; a linha não "
                        "foi importada. Corrija o texto no banco de dados do Horvane 3 e importe de novo.")
                        .arg(t.origem, chave, fonte(chave).toString().trimmed(), coluna),
                    {});
                continue;
            }
            // a PIS whose check digit is wrong would reach the employee and the legal files
            if (const int iPis = int(colunas.indexOf(QStringLiteral("REG_PIS_NUMERO"))); iPis >= 0) {
                if (const QString erro = MensagemPisInvalido(linha.value(iPis).toString()); !erro.isEmpty()) {
                    const QString chave = colunaChave(t);
                    registrarErro(QStringLiteral("%1 (linha com %2 = %3), coluna REG_PIS_NUMERO: %4 A linha não foi "
                                                 "importada. Corrija o PIS no banco de dados do Horvane 3 e importe de "
                                                 "novo.")
                                      .arg(t.origem, chave, fonte(chave).toString().trimmed(), erro),
                                  {});
                    continue;
                }
            }
            QVariantList valores;
            for (const TCampo& c : t.campos)
                valores << valor(t, c, c.Origem.isEmpty() || c.Origem == Grupo ? QVariant() : fonte(c.Origem), sobRaiz,
                                 texto.contains(c.Destino.toLower()));
            m_destino.exec(QStringLiteral("SAVEPOINT importacao_linha"));
            try {
                m_destino.exec(insercao, valores);
                m_destino.exec(QStringLiteral("RELEASE SAVEPOINT importacao_linha"));
            } catch (const PgError& e) {
                m_destino.exec(QStringLiteral("ROLLBACK TO SAVEPOINT importacao_linha"));
                registrarErro(e.message(), insercao + QStringLiteral(" -- ") + textoValores(valores));
            }
        }
    }

    // The source column that names the row: its key, else the first column read (the employee's key).
    static QString colunaChave(const TTabelaImportacao& t)
    {
        for (const TCampo& c : t.campos)
            if (t.chavesMantidas && c.Destino == t.chaveDestino)
                return c.Origem;
        for (const TCampo& c : t.campos)
            if (!c.Origem.isEmpty() && !c.Origem.startsWith(u'#'))
                return c.Origem;
        return {};
    }

    // The first source column whose text holds a control character; free notes may keep their line breaks.
    static QString colunaComControle(const TTabelaImportacao& t, const QStringList& colunas,
                                     const QVector<QVariant>& linha)
    {
        for (const TCampo& c : t.campos) {
            if (c.Origem.isEmpty() || c.Origem.startsWith(u'#') || c.Origem.endsWith(QLatin1String("_OBS")))
                continue;
            const QVariant v = linha.value(int(colunas.indexOf(c.Origem)));
            if (v.typeId() == QMetaType::QString && TemCaractereControle(v.toString().trimmed()))
                return c.Origem;
        }
        return {};
    }

    QVariant valor(const TTabelaImportacao& t, const TCampo& c, QVariant v, bool sobRaiz, bool destinoTexto)
    {
        if (c.Origem == Grupo)
            return m_op.grupo;
        if (c.Destino == QLatin1String("FER_DESCRICAO_SISTEMA") || c.Destino == QLatin1String("FER_DESCRICAO_ESPELHO"))
            return QStringLiteral("FÉRIAS");
        if (!v.isValid())
            return {};
        if (v.typeId() == QMetaType::QString) {
            v = v.toString().trimmed();
            // An empty text is no number or date.
            if (v.toString().isEmpty() && !destinoTexto)
                return {};
        }
        if (t.origem == QLatin1String("Func") && c.Origem == QLatin1String("FUNC_CARGO")) {
            const bool existe =
                m_destino.scalar(QStringLiteral("SELECT count(*) FROM dbo.cargos WHERE car_ind = $1"), {v}).toInt() > 0;
            return existe ? v : QVariant();
        }
        if (t.origem == QLatin1String("Func") && c.Origem == QLatin1String("FUNC_VALORDSR") &&
            v.typeId() == QMetaType::QString) {
            // An hour of the day on the base date.
            QString hora = v.toString().replace(u'.', u':');
            const QTime h = QTime::fromString(hora, QStringLiteral("H:mm"));
            if (h.isValid())
                return QDateTime(QDate(1900, 1, 1), h);
            return QStringLiteral("1900-01-01 ") + hora;  // refused by the target and logged
        }
        if (t.origem == QLatin1String("Empresa") && c.Origem == QLatin1String("EMP_COD"))
            return CodigoDepartamentoHorvane3(v.toString(), sobRaiz);
        return v;
    }

    PgConnection& m_destino;
    TFonteVersaoAnterior& m_fonte;
    const TImportacaoHorvane3Opcoes& m_op;
    TWLog& m_log;
    int m_erros = 0;
};
}  // namespace

int ImportarHorvane3(PgConnection& destino, TFonteVersaoAnterior& fonte, const TImportacaoHorvane3Opcoes& opcoes,
                     TWLog& log)
{
    if (opcoes.cadastros) {
        const QString impedimento = ImpedimentoImportacaoHorvane3(destino);
        if (!impedimento.isEmpty())
            throw WError(impedimento);
    }
    TImportador importador(destino, fonte, opcoes, log);
    PgTransaction tr(destino);
    if (opcoes.cadastros)
        importador.copiarTabelas();
    if (opcoes.bancoHoras)
        importador.postarSaldos();
    tr.commit();
    return importador.erros();
}
