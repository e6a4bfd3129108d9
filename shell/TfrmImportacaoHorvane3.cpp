#include "TfrmImportacaoHorvane3.h"
#include "ui_TfrmImportacaoHorvane3.h"

#include "ConnectionSettings.h"
#include "FonteVersaoAnterior.h"
#include "ImportacaoHorvane3.h"
#include "PgConnection.h"
#include "SqlScripts.h"
#include "TListCombo.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWLog.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WDialogs.h"
#include "WErrors.h"

namespace {
const QString SecaoOpcoes = QStringLiteral("Opcoes");
const QString ValorServidor = QStringLiteral("Importacao Horvane 3 Servidor");
const QString ValorDatabase = QStringLiteral("Importacao Horvane 3 Database");
const QString ValorLogin = QStringLiteral("Importacao Horvane 3 Login");
const QString ErroConexao = QStringLiteral("Ocorreu um erro na conexão com o banco de dados");
}  // namespace

TfrmImportacaoHorvane3::TfrmImportacaoHorvane3(TWSessao& sessao, const QString& pastaLog, QWidget* parent)
    : TfrmDialogo_Parent(parent), m_sessao(sessao), m_pastaLog(pastaLog), m_grupo(sessao.GrupoAtivo())
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmImportacaoHorvane3"));
    setWindowTitle(QStringLiteral("Importação Horvane 3"));
    setTitulo(QStringLiteral("Importação de Dados"));
    resize(600, 440);
    // "Importar" is the only action; the window closes itself when an import ends.
    buttons()->setOkVisible(false);
    buttons()->setCaptionCancel(QStringLiteral("Fechar"));
    ui.edBancoDataSaldo->setMaximumWidth(130);

    NovaFonte = [] { return NovaFonteSqlServer(); };
    ui.edBancoDataSaldo->setDate(QDate::currentDate());
    if (const TWRegistry* reg = m_sessao.Configuracoes()) {
        ui.edServidor->setText(reg->ReadValue(SecaoOpcoes, ValorServidor, QString(), true));
        ui.edDatabase->setEditText(reg->ReadValue(SecaoOpcoes, ValorDatabase, QString(), true));
        ui.edLogin->setText(reg->ReadValue(SecaoOpcoes, ValorLogin, QString(), true));
    }
    ui.edDatabase->fill = [this] { CarregarBancos(); };
    connect(ui.cbImportarCadastros, &QCheckBox::toggled, this, [this] { atualizarControles(); });
    connect(ui.cbImportarBcoHoras, &QCheckBox::toggled, this, [this] { atualizarControles(); });
    connect(ui.btImportar, &QPushButton::clicked, this, [this] { GuardedCall([this] { btImportarClick(); }); });
    atualizarControles();
}

TfrmImportacaoHorvane3::~TfrmImportacaoHorvane3() = default;

void TfrmImportacaoHorvane3::done(int r)
{
    // The password is never kept: the user types it each time.
    if (const TWRegistry* reg = m_sessao.Configuracoes()) {
        reg->WriteValue(SecaoOpcoes, ValorServidor, ui.edServidor->text().trimmed());
        reg->WriteValue(SecaoOpcoes, ValorDatabase, ui.edDatabase->currentText().trimmed());
        reg->WriteValue(SecaoOpcoes, ValorLogin, ui.edLogin->text().trimmed());
    }
    TfrmDialogo_Parent::done(r);
}

void TfrmImportacaoHorvane3::atualizarControles()
{
    ui.edBancoDataSaldo->setEnabled(ui.cbImportarBcoHoras->isChecked());
    ui.btImportar->setEnabled(ui.cbImportarCadastros->isChecked() || ui.cbImportarBcoHoras->isChecked());
}

std::unique_ptr<TFonteVersaoAnterior> TfrmImportacaoHorvane3::conectar(bool comBanco)
{
    TConexaoAnterior c;
    c.servidor = ui.edServidor->text().trimmed();
    c.login = ui.edLogin->text().trimmed();
    c.senha = ui.edSenha->text();
    c.banco = comBanco ? ui.edDatabase->currentText().trimmed() : QString();
    // A PostgreSQL source is reached as the program's own server is: the CA file of the settings, and the
    // stored mode only when it was chosen for that very server.
    if (const TWRegistry* reg = m_sessao.Configuracoes()) {
        c.sslMode = StoredSslMode(*reg, c.servidor);
        c.sslRootCert = LoadConnectionSettings(*reg, false).sslRootCert;
    }
    std::unique_ptr<TFonteVersaoAnterior> fonte = NovaFonte();
    try {
        TBusyCursor cursor;
        fonte->Conectar(c);
    } catch (const WError& e) {
        throw WError(ErroConexao + QStringLiteral("\n\n") + e.message());
    }
    return fonte;
}

void TfrmImportacaoHorvane3::CarregarBancos()
{
    const QString atual = ui.edDatabase->currentText();
    std::unique_ptr<TFonteVersaoAnterior> fonte = conectar(false);
    const QStringList bancos = fonte->Bancos();
    ui.edDatabase->clear();
    ui.edDatabase->addItems(bancos);
    ui.edDatabase->setEditText(atual);
}

bool TfrmImportacaoHorvane3::btImportarClick()
{
    PgConnection* destino = m_sessao.Conexao();
    if (!destino)
        throw WError(QStringLiteral("Sem conexão com o banco de dados"));
    const bool cadastros = ui.cbImportarCadastros->isChecked();
    const bool bancoHoras = ui.cbImportarBcoHoras->isChecked();
    if (!cadastros && !bancoHoras)
        return false;
    if (bancoHoras && !ui.edBancoDataSaldo->date().isValid()) {
        ShowErrorFocus(QStringLiteral("Informe a data do saldo do banco de horas"), ui.edBancoDataSaldo, false);
        return false;
    }
    if (ui.edDatabase->currentText().trimmed().isEmpty()) {
        ShowErrorFocus(QStringLiteral("Informe o banco de dados do Horvane 3"), ui.edDatabase, false);
        return false;
    }
    std::unique_ptr<TFonteVersaoAnterior> fonte = conectar(true);

    if (cadastros) {
        const QString impedimento = ImpedimentoImportacaoHorvane3(*destino);
        if (!impedimento.isEmpty()) {
            ShowError(impedimento, false);
            return false;
        }
        if (!ShowQuestion(QStringLiteral("Todos os departamentos, funcionários (com crachás, banco de horas e "
                                         "apontamentos), cargos, horários, "
                                         "escalas e eventos deste banco de dados, de todos os grupos, serão APAGADOS e "
                                         "substituídos pelos do banco de dados %1. "
                                         "Deseja continuar?")
                              .arg(ui.edDatabase->currentText().trimmed())))
            return false;
    }

    TWLog log;
    log.setDirectory(m_pastaLog);
    log.setPrefixoFile(QStringLiteral("IMPORTACAO HORVANE 3"));
    log.setQuestion([](const QString& titulo, const QString& pergunta) { return ShowQuestion(pergunta, titulo); });
    if (OnAbrirLog)
        log.setOpener(OnAbrirLog);

    TImportacaoHorvane3Opcoes op;
    op.cadastros = cadastros;
    op.bancoHoras = bancoHoras;
    op.dataSaldo = ui.edBancoDataSaldo->date();
    op.grupo = m_grupo;
    op.aoIniciarTabela = [this](const QString& tabela, int total) {
        ui.lbImportar->setText(tabela);
        ui.pbImportar->setRange(0, qMax(total, 1));
        ui.pbImportar->setValue(0);
    };
    op.aoAvancar = [this](int linha) { ui.pbImportar->setValue(linha); };
    ui.btImportar->setEnabled(false);
    int erros = 0;
    try {
        TBusyCursor cursor;
        erros = ImportarHorvane3(*destino, *fonte, op, log);
    } catch (...) {
        atualizarControles();
        ui.lbImportar->clear();
        ui.pbImportar->setValue(0);
        throw;
    }
    atualizarControles();
    if (erros > 0 || log.MessageCount() > 0) {
        log.Save();
        ArquivoLog = log.FileName();
        log.Show(QStringLiteral("Ocorreram erros na importação.\n\nAbrir o arquivo de log?"));
    } else {
        ShowMessageFocus(QStringLiteral("Importação Finalizada"));
    }
    accept();
    return true;
}
