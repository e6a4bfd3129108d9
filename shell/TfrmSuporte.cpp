#include "TfrmSuporte.h"
#include "ui_TfrmSuporte.h"

#include "DataScript.h"
#include "PgConnection.h"
#include "SqlScripts.h"
#include "SqlVariables.h"
#include "TWComboBox.h"
#include "TWLog.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WFileDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextStream>

namespace {
const QString SecaoSuporte = QStringLiteral("Suporte");
const QString ValorArquivo = QStringLiteral("Arquivo de suporte");

// The result memo as the runner's log.
class ProgressoMemo final : public TScriptProgress {
public:
    explicit ProgressoMemo(QPlainTextEdit* memo) : m_memo(memo) {}
    bool hasLog() const override { return true; }
    void clearLog() override
    {
        m_memo->show();
        m_memo->clear();
    }
    void appendLog(const QString& line) override { m_memo->appendPlainText(line); }

private:
    QPlainTextEdit* m_memo;
};
}  // namespace

QStringList TfrmSuporte::TabelasScript()
{
    // The users' rows stay out (the script's header says so): they carry the scrambled login and SMTP
    // passwords, which a file handed to support must not hold.
    return QStringList{"Grupos",  "Eventos",    "Cargos",  "Config",   "ConfigPonto", "ConfigVariaveis", "Expedientes",
                       "Escalas", "Empresas",   "Faixas",  "Feriados", "Parametros",  "Funcionarios",    "Crachas",
                       "Hora",    "HoraEscala", "Motivos", "Registro", "Ferias",      "Afastamentos",    "Alteracoes"};
}

void TfrmSuporte::NotaUsuariosFora(QStringList& script)
{
    script.insert(script.isEmpty() ? 0 : 1,
                  QStringLiteral("-- Não incluídos: os usuários do programa e seus direitos (logins e senhas)"));
}

TfrmSuporte::TfrmSuporte(TWSessao& sessao, const QString& servidor, const QString& banco, const QString& pastaLog,
                         QWidget* parent)
    : TfrmDialogo_Parent(parent), m_sessao(sessao), m_servidor(servidor), m_banco(banco), m_pastaLog(pastaLog)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmSuporte"));
    setWindowTitle(QStringLiteral("Suporte"));
    setTitulo(QStringLiteral("Suporte"));
    resize(820, 600);
    QFont fixa(QStringLiteral("Monospace"));
    fixa.setStyleHint(QFont::TypeWriter);
    ui.mmSql->setFont(fixa);
    ui.mmResult->setFont(fixa);
    ui.mmResult->hide();
    ui.pnGerar->hide();

    OnEscolherArquivoAbrir = [this](const QString& pasta) {
        QString f;
        return OpenFileDialog(pasta, QStringLiteral("Selecione o Arquivo"), QStringLiteral("script"), f,
                              QStringLiteral("Arquivos de script|*.script|Todos os arquivos|*.*"), this)
                   ? f
                   : QString();
    };
    OnEscolherArquivoSalvar = [this](const QString& pasta) {
        QString f = QFileDialog::getSaveFileName(
            this, QStringLiteral("Salvar"), FileDialogFolder(pasta),
            QtDialogFilter(QStringLiteral("Arquivos de script|*.script|Todos os arquivos|*.*")));
        RememberFileDialogFolder(f);
        if (!f.isEmpty() && QFileInfo(f).suffix().isEmpty())
            f += QStringLiteral(".script");
        return f;
    };

    auto guarded = [this](void (TfrmSuporte::*fn)()) { return [this, fn] { GuardedCall([&] { (this->*fn)(); }); }; };
    connect(ui.btNovo, &QPushButton::clicked, this, guarded(&TfrmSuporte::acNovoExecute));
    connect(ui.btAbrir, &QPushButton::clicked, this, guarded(&TfrmSuporte::acAbrirExecute));
    connect(ui.btSalvar, &QPushButton::clicked, this, guarded(&TfrmSuporte::acSalvarExecute));
    connect(ui.btGerarBanco, &QPushButton::clicked, this, guarded(&TfrmSuporte::acGerarBancoExecute));
    connect(ui.btExecutar, &QPushButton::clicked, this, [this] { GuardedCall([this] { acExecutarExecute(); }); });
    connect(ui.btScriptPersonalizado, &QPushButton::toggled, this,
            [this](bool on) { GuardedCall([&] { acScriptPersonalizadoExecute(on); }); });
    connect(ui.btGerarScript, &QPushButton::clicked, this, guarded(&TfrmSuporte::btGerarScriptClick));
    connect(ui.btFecharGerar, &QPushButton::clicked, this, [this] { ui.btScriptPersonalizado->setChecked(false); });
    auto localizar = [this] {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                                                    QLineEdit::Normal, QString(), &ok);
        if (ok && !texto.isEmpty() && !Localizar(texto))
            QApplication::beep();
    };
    connect(ui.btLocalizar, &QPushButton::clicked, this, localizar);
    auto* atalho = new QShortcut(QKeySequence::Find, this);
    connect(atalho, &QShortcut::activated, this, localizar);
}

void TfrmSuporte::acNovoExecute() { ui.mmSql->clear(); }

void TfrmSuporte::carregarArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw WError(QStringLiteral("Não foi possível abrir o arquivo %1").arg(arquivo));
    ui.mmSql->setPlainText(QString::fromUtf8(f.readAll()));
}

void TfrmSuporte::acAbrirExecute()
{
    const TWRegistry* reg = m_sessao.Configuracoes();
    const QString anterior = reg ? reg->ReadValue(SecaoSuporte, ValorArquivo) : QString();
    const QString arquivo = OnEscolherArquivoAbrir(anterior.isEmpty() ? QString() : QFileInfo(anterior).absolutePath());
    if (arquivo.isEmpty())
        return;
    carregarArquivo(arquivo);
    if (reg)
        reg->WriteValue(SecaoSuporte, ValorArquivo, arquivo);
}

void TfrmSuporte::acSalvarExecute()
{
    const TWRegistry* reg = m_sessao.Configuracoes();
    const QString anterior = reg ? reg->ReadValue(SecaoSuporte, ValorArquivo) : QString();
    const QString arquivo =
        OnEscolherArquivoSalvar(anterior.isEmpty() ? QString() : QFileInfo(anterior).absolutePath());
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        f.write(ui.mmSql->toPlainText().toUtf8()) < 0)
        throw WError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(arquivo));
    f.close();
    if (reg)
        reg->WriteValue(SecaoSuporte, ValorArquivo, arquivo);
}

void TfrmSuporte::acGerarBancoExecute()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    QStringList script;
    GenerateDataScript(*conn, TabelasScript(), script);
    NotaUsuariosFora(script);
    ui.mmSql->setPlainText(script.join(u'\n'));
    ShowMessageFocus(QStringLiteral("O script contém dados pessoais dos funcionários. Guarde o arquivo com cuidado e "
                                    "envie-o somente ao suporte."));
}

void TfrmSuporte::acScriptPersonalizadoExecute(bool on)
{
    ui.pnGerar->setVisible(on);
    if (on && !m_funcionariosCarregados) {
        if (PgConnection* conn = m_sessao.Conexao()) {
            ui.edFuncionario->fillFromSql(
                *conn,
                QStringLiteral("SELECT func_ind, rtrim(func_nome) FROM dbo.funcionarios INNER JOIN dbo.empresas "
                               "ON emp_ind = func_empresa WHERE emp_grupo = $1 ORDER BY func_nome"),
                {m_sessao.GrupoAtivo()});
            m_funcionariosCarregados = true;
        }
    }
}

void TfrmSuporte::btGerarScriptClick()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    QStringList script;
    GenerateDataScript(*conn, TabelasScript(), script);
    NotaUsuariosFora(script);
    if (ui.cbApontamento->isChecked()) {
        const int funcionario = ui.edFuncionario->GetValueAsInteger();
        if (funcionario <= 0)
            throw WError(QStringLiteral("Selecione o funcionário"));
        script << QStringLiteral("-- DADOS DE APONTAMENTO") << QString();
        // Keys and dates are numbers and ISO dates written by the program, never typed text.
        const QString f = QString::number(funcionario);
        const QString d1 = QStringLiteral("'") + m_sessao.DataAp1().toString(Qt::ISODate) + QStringLiteral("'");
        const QString d2 = QStringLiteral("'") + m_sessao.DataAp2().toString(Qt::ISODate) + QStringLiteral("'");
        const QString d2fim =
            QStringLiteral("'") + m_sessao.DataAp2().toString(Qt::ISODate) + QStringLiteral(" 23:59:59'");
        const QStringList tabelas{"BcoHoras",   "BcoHorasDesconsiderados", "HMovel", "Justificativas", "Marcacoes",
                                  "Observacoes"};
        const QStringList filtros{
            QStringLiteral("WHERE bco_func = %1 AND bco_data >= %2 AND bco_data <= %3").arg(f, d1, d2),
            QStringLiteral("WHERE bcod_func = %1 AND bcod_data >= %2 AND bcod_data <= %3").arg(f, d1, d2),
            QStringLiteral("WHERE hrm_func = %1 AND hrm_data >= %2 AND hrm_data <= %3").arg(f, d1, d2),
            QStringLiteral("WHERE jus_func = %1 AND jus_data >= %2 AND jus_data <= %3").arg(f, d1, d2),
            QStringLiteral("WHERE mrc_func = %1 AND mrc_datahora >= %2 AND mrc_datahora <= %3").arg(f, d1, d2fim),
            QStringLiteral(
                "WHERE obs_func = %1 AND ((obs_data >= %2 AND obs_data <= %3) OR (obs_mes = %4 AND obs_ano = %5))")
                .arg(f, d1, d2, QString::number(m_sessao.DataAp1().month()),
                     QString::number(m_sessao.DataAp1().year()))};
        GenerateDataScript(*conn, tabelas, script, filtros);
    }
    ui.mmSql->setPlainText(script.join(u'\n'));
    ShowMessageFocus(QStringLiteral("O script contém dados pessoais dos funcionários. Guarde o arquivo com cuidado e "
                                    "envie-o somente ao suporte."));
}

void TfrmSuporte::registrar(const QStringList& linhas)
{
    TWLog log;
    log.setDirectory(m_pastaLog);
    log.setPrefixoFile(QStringLiteral("SUPORTE"));
    for (const QString& l : linhas)
        log.Add(l);
    log.Save();
    ArquivoLog = log.FileName();
}

bool TfrmSuporte::acExecutarExecute()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    const QString texto = ui.mmSql->toPlainText();
    if (texto.trimmed().isEmpty())
        return false;
    if (!ShowQuestion(QStringLiteral("Executar o script no servidor %1, banco de dados %2?").arg(m_servidor, m_banco)))
        return false;
    const TWLogin* login = m_sessao.Login();
    const QString usuario = login && !login->LoginName.isEmpty() ? login->LoginName : QStringLiteral("(sem usuário)");
    const QString sql = login ? ReplaceSqlVariables(*conn, *login, texto) : texto;

    ProgressoMemo progresso(ui.mmResult);
    progresso.clearLog();
    TScriptRun run;
    run.progress = &progresso;
    run.silent = true;
    run.useTransaction = true;
    const bool ok = RunSqlScript(*conn, sql.split(u'\n'), run);
    ui.mmResult->appendPlainText(QString());
    const QString resultado = ok ? QStringLiteral("Script executado com sucesso") : LastScriptError();
    ui.mmResult->appendPlainText(resultado);
    registrar({QStringLiteral("Script de suporte executado por %1 no servidor %2, banco de dados %3:")
                   .arg(usuario, m_servidor, m_banco),
               sql, QStringLiteral("Resultado: ") + resultado});
    return ok;
}

bool TfrmSuporte::Localizar(const QString& texto)
{
    const QString memo = ui.mmSql->toPlainText().toUpper();
    QTextCursor c = ui.mmSql->textCursor();
    const int inicio = c.selectionEnd();
    const int pos = memo.indexOf(texto.toUpper(), inicio);
    if (pos < 0)
        return false;
    c.setPosition(pos);
    c.setPosition(pos + int(texto.size()), QTextCursor::KeepAnchor);
    ui.mmSql->setTextCursor(c);
    ui.mmSql->setFocus();
    return true;
}
