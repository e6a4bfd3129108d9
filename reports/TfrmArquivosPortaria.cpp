#include "TfrmArquivosPortaria.h"
#include "ui_TfrmArquivosPortaria.h"

#include "Direitos.h"
#include "PgConnection.h"
#include "RelatorioPadrao.h"
#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWComboBox.h"
#include "TWLog.h"
#include "TWLogin.h"
#include "TWProgress.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TfrmVisualizarTexto.h"
#include "WDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The ACJEF's overtime written at 0%: each event without percentage by name, and where to set it
// ("" when there is none).
QString textoSemPorcentagem(const ResultadoLegal& r)
{
    QStringList partes;
    const QStringList& ev = r.eventosSemPorcentagem;
    if (!ev.isEmpty()) {
        QStringList nomes;
        for (const QString& e : ev)
            nomes << u'"' + e + u'"';
        const QString lista = nomes.size() == 1 ? nomes[0]
                                                : nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) +
                                                      QStringLiteral(" e ") + nomes.last();
        partes << (nomes.size() == 1
                       ? QStringLiteral("o evento %1 não tem porcentagem; informe o \"Percentual de Acréscimo %\" "
                                        "dele em Tabelas > Eventos da Folha")
                       : QStringLiteral("os eventos %1 não têm porcentagem; informe o \"Percentual de Acréscimo %\" "
                                        "de cada um em Tabelas > Eventos da Folha"))
                      .arg(lista);
    }
    if (r.faixaSemEvento)
        partes << QStringLiteral(
            "uma faixa de horas extras não tem evento; informe o evento de cada faixa em Tabelas > Faixas de Cálculo");
    if (partes.isEmpty())
        return {};
    return QStringLiteral("Horas extras gravadas com 0% no arquivo: ") + partes.join(QStringLiteral("; ")) +
           QStringLiteral(". Gere o arquivo de novo depois.\r\r");
}

}  // namespace

QString NumeroRepArquivoAfd(const QString& arquivo)
{
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // the header is the first record; a few lines in for files that begin with blank lines
    for (int i = 0; i < 5 && !f.atEnd(); ++i) {
        QByteArray l = f.readLine(4096);
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        if (!l.startsWith("0000000001"))
            continue;
        // the company's name is one byte a letter in Windows-1252; a clock that writes UTF-8 shifts
        // the positions after it
        QString rep = NumeroRepCabecalhoAfd(QString::fromLatin1(l));
        if (rep.isEmpty())
            rep = NumeroRepCabecalhoAfd(QString::fromUtf8(l));
        return rep;
    }
    return {};
}

TfrmArquivosPortaria::TfrmArquivosPortaria(TWSessao& sessao, int departamento, const PastasPortaria& pastas,
                                           std::function<void()> preencherFuncionarios, QWidget* parent)
    : TfrmDialogo_Parent(parent), m_sessao(sessao), m_departamento(departamento), m_pastas(pastas),
      m_preencher(std::move(preencherFuncionarios)), m_log(new TWLog)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmArquivosPortaria"));
    setWindowTitle(QStringLiteral("Arquivos da Portaria 1510"));
    setTitulo(QStringLiteral("Gerar Arquivos da Portaria 1510"));
    resize(360, 230);
    // room for the longest month name ("fevereiro", "setembro")
    ui.myPeriodoInicial->monthCombo()->setFixedWidth(100);
    ui.myPeriodoFinal->monthCombo()->setFixedWidth(100);
    const QDate mes = sessao.DataAp1().isValid() ? sessao.DataAp1() : QDate::currentDate();
    ui.myPeriodoInicial->setDateSelected(QDate(mes.year(), mes.month(), 1));
    ui.myPeriodoFinal->setDateSelected(QDate(mes.year(), mes.month(), 1));
    ui.rbAfdt->setChecked(true);

    // the questions' "\r\r" shown as line breaks, the texts as typed, the buttons in Portuguese
    Pergunta = [](const QString& q) { return ShowQuestion(q); };
    Mensagem = [this](const QString& m) { QMessageBox::information(this, windowTitle(), m); };
    Abrir = [this](const QString& path) { AbrirArquivoTexto(path, this); };
    Relogio = [] { return QDateTime::currentDateTime(); };
    Cancelado = [] { return TWProgress::Cancelled(); };
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

TfrmArquivosPortaria::~TfrmArquivosPortaria() { delete m_log; }

void TfrmArquivosPortaria::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    Gerar();
}

bool TfrmArquivosPortaria::Gerar()
{
    m_resultado = {};
    if (const TWLogin* login = m_sessao.Login())
        login->CheckAccess(Direito::GerarAfd);
    PgConnection* db = m_sessao.Conexao();
    const QDate i = ui.myPeriodoInicial->dateSelected();
    const QDate f = ui.myPeriodoFinal->dateSelected();
    if (!db || !i.isValid() || !f.isValid())
        return false;
    const QDate inicio(i.year(), i.month(), 1);
    const QDate fimMes(f.year(), f.month(), 1);
    const QDate fim = fimMes.addMonths(1).addDays(-1);
    if (fim < inicio) {
        Mensagem(QStringLiteral("O período final deve ser igual ou posterior ao período inicial"));
        return false;
    }
    const bool afdt = ui.rbAfdt->isChecked();
    // the file by its own name in what the user reads (the AFD is the clock's, this is the AFDT); the
    // log files keep their prefix
    const QString nome = afdt ? QStringLiteral("AFDT") : QStringLiteral("ACJEF");

    GeracaoLegal g;
    g.tipo = afdt ? ArquivoLegal::Afdt : ArquivoLegal::Acjef;
    g.departamento = m_departamento;
    g.grupo = m_sessao.GrupoAtivo();
    g.inicio = inicio;
    g.fim = fim;
    g.pasta = afdt ? m_pastas.afd : m_pastas.acjef;
    g.geracao = Relogio();

    delete m_log;
    m_log = new TWLog;
    m_log->setDirectory(m_pastas.logs);
    m_log->setPrefixoFile(afdt ? QStringLiteral("AFD") : nome);
    m_log->setIncludeHour(false);
    m_log->setQuestion([this](const QString&, const QString& q) { return Pergunta(q); });
    m_log->setOpener([this](const QString& p) {
        Abrir(p);
        return true;
    });

    auto gerar = [&] {
        TWProgress progresso;
        bool iniciado = false;
        g.passo = [&](int n, int total, const QString& func) {
            if (!iniciado) {
                progresso.Start(nome, total, {QStringLiteral("Funcionário")},
                                QStringLiteral("Gerando %1...").arg(nome));
                iniciado = true;
            } else {
                progresso.Step();
            }
            if (n < total)
                progresso.setDetail(1, func);
            return !Cancelado();
        };
        try {
            TTabelaFuncionariosRelatorio funcionarios(*db);
            if (m_preencher)
                m_preencher();
            m_resultado = GerarArquivoLegal(*db, g);
        } catch (...) {
            progresso.Finish();
            throw;
        }
        progresso.Finish();
    };
    gerar();
    // punches that name no REP of their own and no number in the group's configuration: the one of the
    // last imported file is offered, and the file is made again with it
    if (afdt && m_resultado.semNumeroRep > 0 && proporNumeroRep(m_resultado.semNumeroRep))
        gerar();

    if (!m_resultado.erro.isEmpty()) {
        Mensagem(m_resultado.erro);
        return false;
    }
    if (m_resultado.cancelado)
        return false;
    for (const QString& l : m_resultado.log)
        m_log->Add(l);
    if (m_log->MessageCount() > 0) {
        // days written without overtime the bands did not take: how many, and that the log says what to set
        const QString incompletos =
            m_resultado.diasIncompletos > 0
                ? QStringLiteral("%1 dia(s) ficaram incompletos no arquivo: horas extras fora das quatro faixas não "
                                 "foram gravadas. O log diz, em cada dia, qual tabela de faixas ou de parâmetros "
                                 "ajustar.\r\r")
                      .arg(m_resultado.diasIncompletos)
                : QString();
        m_log->Show(QStringLiteral("Ocorreram erros na criação do %1.\r\r%2%3Abrir o arquivo de log?")
                        .arg(nome, incompletos, textoSemPorcentagem(m_resultado)));
    } else if (QFileInfo::exists(m_resultado.arquivo)) {
        if (Pergunta(QStringLiteral("%1 gerado em %2\r\rDeseja visualiza-lo?").arg(nome, m_resultado.arquivo)))
            Abrir(m_resultado.arquivo);
    } else {
        Mensagem(QStringLiteral("Erro ao gerar o arquivo ") + m_resultado.arquivo);
    }
    return !m_resultado.arquivo.isEmpty();
}

bool TfrmArquivosPortaria::proporNumeroRep(int marcacoes)
{
    PgConnection* db = m_sessao.Conexao();
    TWRegistry* registry = m_sessao.Configuracoes();
    if (!db || !registry)
        return false;
    const int grupo = m_sessao.GrupoAtivo();
    const PgResult r = db->exec(QStringLiteral("SELECT cfgp_ind, btrim(coalesce(cfgp_numero_fabricacao_rep, '')) "
                                               "FROM dbo.configponto WHERE cfgp_grupo = $1 ORDER BY cfgp_ind LIMIT 1"),
                                {grupo});
    if (!r.isEmpty() && !r.value(0, 1).toString().isEmpty())
        return false;
    // the file the punch import read last
    const QString arquivo =
        registry->ReadValue(QStringLiteral("Apontamento"), QStringLiteral("Ultimo arquivo de importacao")).trimmed();
    const QString rep = NumeroRepArquivoAfd(arquivo);
    if (rep.isEmpty())
        return false;
    if (!Pergunta(QStringLiteral("%1\r\rO último arquivo de marcações escolhido na importação (%2) traz no cabeçalho o "
                                 "número do REP %3.\r\rGravar este número na configuração e gerar o AFDT com ele?")
                      .arg(MensagemSemNumeroRep(marcacoes), arquivo, rep)))
        return false;
    if (r.isEmpty())
        db->exec(QStringLiteral("INSERT INTO dbo.configponto (cfgp_grupo, cfgp_numero_fabricacao_rep) VALUES ($1, $2)"),
                 {grupo, rep});
    else
        db->exec(QStringLiteral("UPDATE dbo.configponto SET cfgp_numero_fabricacao_rep = $2 WHERE cfgp_ind = $1"),
                 {r.value(0, 0).toInt(), rep});
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.configponto"));
    return true;
}
