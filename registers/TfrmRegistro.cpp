#include "TfrmRegistro.h"
#include "ui_TfrmRegistro.h"

#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWEdit.h"
#include "TWFormTable.h"
#include "TWMemo.h"
#include "TWNotificador.h"
#include "TWOpcao.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WFiles.h"
#include "WGridSql.h"
#include "WFileDialogs.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {
const TWOpcaoTexto OpPastaFotos{"Opcoes", "Ultima pasta fotos", ""};

void preencher(PgConnection& conn, TWStringGrid* grid, const QString& sql, int funcionario, const QStringList& titulos,
               const QString& larguras)
{
    FillGridFromSql(conn, sql, grid, QString(), larguras, true, true, true, {funcionario});
    if (grid->FixedRows() > 0)
        for (int c = 0; c < titulos.size() && c < grid->ColCount(); ++c)
            grid->setCells(c, 0, titulos[c]);
}
}  // namespace

TfrmRegistro::TfrmRegistro(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmRegistro"));
    setWindowTitle(QStringLiteral("Registro Eletrônico"));
    setTituloVista(QStringLiteral("Registro Eletrônico"));
    TWBindAssociateLabels(this);
    resize(760, 560);

    ui.edSexo->setItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")});
    ui.edSexo->setItemsValues({QStringLiteral("M"), QStringLiteral("F")});
    ui.edEstCivil->setItems({QStringLiteral("Solteiro"), QStringLiteral("Separado"), QStringLiteral("Desquitado"),
                             QStringLiteral("Casado"), QStringLiteral("Viúva"), QStringLiteral("Divorciado")});
    ui.edEstCivil->setItemsValues({QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("Q"), QStringLiteral("C"),
                                   QStringLiteral("V"), QStringLiteral("D")});
    ui.edInstrucao->setItems({QStringLiteral("Analfabeto"), QStringLiteral("1º Grau"), QStringLiteral("2º Grau"),
                              QStringLiteral("Superior")});
    ui.edInstrucao->setItemsValues(
        {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("S")});

    ftRegistro = new TWFormTable(this);
    ftRegistro->setObjectName(QStringLiteral("ftRegistro"));
    ftRegistro->setTable(QStringLiteral("dbo.registro"));
    ftRegistro->setTagField(QStringLiteral("REG_IND"));
    ftRegistro->setFields({QStringLiteral("REG_FUNC")});
    ftRegistro->setResetFormAfterSave(true);
    ftRegistro->setConnection(m_sessao.Conexao());
    ftRegistro->OnBeforeSave = [this] {
        ftRegistro->SetFieldValue(QStringLiteral("REG_FUNC"), QString::number(m_funcionario));
    };

    // The history grids: key in the last column, kept beside the cells as the fill read it;
    // double-click opens, a pop-up lists the commands.
    struct Historico {
        TWStringGrid* grid;
        int chave;
        const char* tabela;
        const char* campo;
        const char* lancar;
        const char* abrir;
    };
    const Historico historicos[] = {
        {ui.sgAlteracoes, 4, "dbo.alteracoes", "alt_ind", "Lançar Alteração...", "AbrirAlteracaoEdicao"},
        {ui.sgAcidentes, 3, "dbo.acidentes", "aci_ind", "Lançar Acidente do Trabalho...", "AbrirAcidenteEdicao"},
        {ui.sgFeriasC, 3, "dbo.ferias", "fer_ind", "Lançar Férias...", "AbrirFeriasEdicao"},
        {ui.sgFeriasA, 3, "dbo.ferias", "fer_ind", "Lançar Férias...", "AbrirFeriasEdicao"},
        {ui.sgAfastamentos, 3, "dbo.afastamentos", "afa_ind", "Lançar Afastamento...", "AbrirAfastamentoEdicao"},
    };
    for (const Historico& h : historicos) {
        h.grid->ColIndice = h.chave;
        h.grid->ColsData = {h.chave};
        auto abrir = [this, h](bool novo) {
            if (m_funcionario <= 0)
                return;
            const int chave = novo ? 0 : h.grid->SelectedKey(h.chave);
            if (novo || (h.grid->SelectedCount() == 1 && chave > 0))
                abrirHistorico(h.abrir, chave);
        };
        auto* menu = new QMenu(h.grid);
        menu->addAction(QString::fromUtf8(h.lancar), this, [abrir] { GuardedCall([abrir] { abrir(true); }); });
        menu->addAction(QStringLiteral("Propriedades..."), this, [abrir] { GuardedCall([abrir] { abrir(false); }); });
        // Announced when deleted: every register showing the history reloads, this one too.
        menu->addAction(QStringLiteral("Excluir"), this, [this, h] {
            GuardedCall([this, h] {
                PgConnection* conn = m_sessao.Conexao();
                if (conn && DeleteSelectedGridRows(*conn, h.grid, QLatin1String(h.tabela), QString(),
                                                   QStringLiteral("registros"), QStringLiteral("registro"), h.chave,
                                                   QLatin1String(h.campo)))
                    m_sessao.Notificador().Alterado(QLatin1String(h.tabela));
            });
        });
        h.grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(h.grid, &QWidget::customContextMenuRequested, h.grid,
                [g = h.grid, menu](const QPoint& p) { menu->popup(g->viewport()->mapToGlobal(p)); });
        connect(h.grid, &QAbstractItemView::doubleClicked, this, [abrir] { GuardedCall([abrir] { abrir(false); }); });
    }
    auto novo = [this](const char* abrir) {
        return [this, abrir] {
            if (m_funcionario > 0)
                GuardedCall([this, abrir] { abrirHistorico(abrir, 0); });
        };
    };
    connect(ui.btNovaAlteracao, &QPushButton::clicked, this, novo("AbrirAlteracaoEdicao"));
    connect(ui.btNovoAcidente, &QPushButton::clicked, this, novo("AbrirAcidenteEdicao"));
    connect(ui.btNovaFeriasC, &QPushButton::clicked, this, novo("AbrirFeriasEdicao"));
    connect(ui.btNovaFeriasA, &QPushButton::clicked, this, novo("AbrirFeriasEdicao"));
    connect(ui.btNovoAfastamento, &QPushButton::clicked, this, novo("AbrirAfastamentoEdicao"));
    // A history row saved anywhere shows in its list.
    connect(&m_sessao.Notificador(), &TWNotificador::alterado, this, [this](const QString& tabela, const QVariant&) {
        static const QMap<QString, void (TfrmRegistro::*)()> recargas{
            {QStringLiteral("dbo.alteracoes"), &TfrmRegistro::CarregarAlteracoes},
            {QStringLiteral("dbo.acidentes"), &TfrmRegistro::CarregarAcidentes},
            {QStringLiteral("dbo.ferias"), &TfrmRegistro::CarregarFerias},
            {QStringLiteral("dbo.afastamentos"), &TfrmRegistro::CarregarAfastamentos}};
        if (const auto recarregar = recargas.value(tabela); recarregar && m_funcionario > 0)
            GuardedCall([this, recarregar] { (this->*recarregar)(); });
    });
    connect(ui.btAssociarFoto, &QPushButton::clicked, this, [this] { GuardedCall([this] { AssociarFoto(); }); });
    connect(ui.btApagarFoto, &QPushButton::clicked, this, [this] { GuardedCall([this] { ApagarFoto(); }); });

    ui.pnTitulo->setAcceptDrops(true);
    ui.pnTitulo->installEventFilter(this);
    ui.imFoto->installEventFilter(this);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmRegistro::Abrir(int funcionario)
{
    m_funcionario = funcionario;
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return;
    const PgValue chave =
        conn->scalar(QStringLiteral("SELECT reg_ind FROM dbo.registro WHERE reg_func = $1"), {funcionario});
    ftRegistro->setIndice(chave.isNull() ? 0 : chave.toInt());
    carregarCabecalho();
    CarregarAlteracoes();
    CarregarAcidentes();
    CarregarFerias();
    CarregarAfastamentos();
}

void TfrmRegistro::carregarCabecalho()
{
    PgConnection& conn = *m_sessao.Conexao();
    PgResult r = conn.exec(
        QStringLiteral("SELECT rtrim(func_nome), coalesce(rtrim(car_descricao), 'Cargo não definido'), rtrim(emp_nome) "
                       "FROM dbo.funcionarios INNER JOIN dbo.empresas ON emp_ind = func_empresa "
                       "LEFT JOIN dbo.cargos ON car_ind = func_cargo WHERE func_ind = $1"),
        {m_funcionario});
    m_nome = r.isEmpty() ? QString() : r.value(0, 0).toString();
    ui.lbNomeFuncionario->setTextFormat(Qt::PlainText);
    ui.lbNomeFuncionario->setText(m_nome);
    ui.lbCargoFuncionario->setText(r.isEmpty() ? QString() : r.value(0, 1).toString());
    ui.lbDepartamentoFuncionario->setText(r.isEmpty() ? QString() : r.value(0, 2).toString());
    setTituloVista(m_nome.isEmpty() ? QStringLiteral("Registro Eletrônico") : m_nome);
    carregarFoto();
}

void TfrmRegistro::carregarFoto()
{
    LoadImageFromBlobField(*m_sessao.Conexao(), QStringLiteral("dbo.registro"), QStringLiteral("reg_foto"), ui.imFoto,
                           m_funcionario, QStringLiteral("reg_func"));
    if (!ui.imFoto->pixmap().isNull())
        ui.imFoto->setPixmap(ui.imFoto->pixmap().scaled(77, 77, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmRegistro::CarregarAlteracoes()
{
    if (PgConnection* conn = m_sessao.Conexao(); conn && m_funcionario > 0)
        preencher(
            *conn, ui.sgAlteracoes,
            QStringLiteral(
                "SELECT alt_data AS d_data, rtrim(car_descricao) AS cargo, to_char(alt_salario, 'FM999G999G990D00') AS "
                "salario, "
                "to_char(alt_contribuicaosindical, 'FM999G999G990D00') AS contribuicao, alt_ind FROM dbo.alteracoes "
                "LEFT JOIN dbo.cargos ON car_ind = alt_cargo WHERE alt_func = $1 ORDER BY alt_data"),
            m_funcionario,
            {QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("Salário"),
             QStringLiteral("Contr. Sindical")},
            QStringLiteral("80,100%,100,100,0"));
}

void TfrmRegistro::CarregarAcidentes()
{
    if (PgConnection* conn = m_sessao.Conexao(); conn && m_funcionario > 0)
        preencher(*conn, ui.sgAcidentes,
                  QStringLiteral(
                      "SELECT aci_data AS d_data, aci_altaem AS d_alta, aci_causa AS causa, aci_ind FROM dbo.acidentes "
                      "WHERE aci_func = $1 ORDER BY aci_data"),
                  m_funcionario, {QStringLiteral("Data"), QStringLiteral("Alta"), QStringLiteral("Causa")},
                  QStringLiteral("80,80,100%,0"));
}

void TfrmRegistro::CarregarFerias()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionario <= 0)
        return;
    const QStringList titulos{QStringLiteral("Data Inicial"), QStringLiteral("Data Final"),
                              QStringLiteral("Descrição")};
    for (const auto& [grid, tipo] : {std::pair{ui.sgFeriasC, "C"}, std::pair{ui.sgFeriasA, "A"}})
        preencher(
            *conn, grid,
            QStringLiteral(
                "SELECT fer_data1 AS d_inicial, fer_data2 AS d_final, fer_descricao_sistema AS descricao, fer_ind "
                "FROM dbo.ferias WHERE fer_func = $1 AND fer_tipo = '%1' ORDER BY fer_data1")
                .arg(QLatin1String(tipo)),
            m_funcionario, titulos, QStringLiteral("80,80,100%,0"));
}

void TfrmRegistro::CarregarAfastamentos()
{
    if (PgConnection* conn = m_sessao.Conexao(); conn && m_funcionario > 0)
        preencher(
            *conn, ui.sgAfastamentos,
            QStringLiteral(
                "SELECT afa_data1 AS d_inicial, afa_data2 AS d_final, afa_descricao_sistema AS descricao, afa_ind "
                "FROM dbo.afastamentos WHERE afa_func = $1 ORDER BY afa_data1 DESC"),
            m_funcionario, {QStringLiteral("Data Inicial"), QStringLiteral("Data Final"), QStringLiteral("Descrição")},
            QStringLiteral("80,80,100%,0"));
}

void TfrmRegistro::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (!m_sessao.Conexao() || m_funcionario <= 0)
        return;
    // A row another window created meanwhile is updated, not inserted again.
    if (ftRegistro->Indice() <= 0) {
        const PgValue chave = m_sessao.Conexao()->scalar(
            QStringLiteral("SELECT reg_ind FROM dbo.registro WHERE reg_func = $1"), {m_funcionario});
        if (!chave.isNull())
            ftRegistro->SetIndiceNoRead(chave.toInt());
    }
    ftRegistro->Save();
    validate = true;
}

int TfrmRegistro::garantirRegistro()
{
    PgConnection& conn = *m_sessao.Conexao();
    const PgValue chave =
        conn.scalar(QStringLiteral("SELECT reg_ind FROM dbo.registro WHERE reg_func = $1"), {m_funcionario});
    const int ind =
        chave.isNull()
            ? conn.scalar(QStringLiteral("INSERT INTO dbo.registro (reg_func) VALUES ($1) RETURNING reg_ind"),
                          {m_funcionario})
                  .toInt()
            : chave.toInt();
    ftRegistro->SetIndiceNoRead(ind);
    return ind;
}

bool TfrmRegistro::ArmazenarFoto(const QString& arquivo)
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionario <= 0)
        return false;
    // Decoded before anything is stored: a file that is no image (or is too large) changes nothing.
    QImage imagem;
    if (QFileInfo(arquivo).size() <= TamanhoMaximoFoto) {
        QImageReader leitor(arquivo);
        leitor.setDecideFormatFromContent(true);
        imagem = leitor.read();
    }
    if (imagem.isNull()) {
        ShowError(QStringLiteral("Não há suporte para o tipo de arquivo"), false);
        return false;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90)) {
        ShowError(QStringLiteral("Não há suporte para o tipo de arquivo"), false);
        return false;
    }
    {
        PgTransaction tx(*conn);
        garantirRegistro();
        conn->exec(QStringLiteral("UPDATE dbo.registro SET reg_foto = $1 WHERE reg_func = $2"), {jpeg, m_funcionario});
        tx.commit();
    }
    carregarFoto();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.registro"), m_funcionario);
    return true;
}

void TfrmRegistro::abrirHistorico(const char* lancador, int chave)
{
    m_sessao.Abrir(QString::fromLatin1(lancador),
                   {{QStringLiteral("chave"), chave}, {QStringLiteral("funcionario"), m_funcionario}});
}

void TfrmRegistro::AssociarFoto()
{
    QString arquivo;
    if (EscolherFoto) {
        arquivo = EscolherFoto();
    } else {
        TWRegistry* reg = m_sessao.Configuracoes();
        OpenFileDialog(reg ? OpPastaFotos.Ler(*reg) : QString(), QStringLiteral("Foto do funcionário"),
                       QStringLiteral("jpg"), arquivo, QStringLiteral("JPEG Image File|*.jpg"), this);
        if (!arquivo.isEmpty() && reg)
            OpPastaFotos.Gravar(*reg, QFileInfo(arquivo).absolutePath());
    }
    if (!arquivo.isEmpty())
        ArmazenarFoto(arquivo);
}

void TfrmRegistro::ApagarFoto()
{
    PgConnection* conn = m_sessao.Conexao();
    if (!conn || m_funcionario <= 0)
        return;
    if (!ShowQuestion(QStringLiteral("Excluir a foto do funcionário ") + m_nome + QStringLiteral("?")))
        return;
    conn->exec(QStringLiteral("UPDATE dbo.registro SET reg_foto = NULL WHERE reg_func = $1"), {m_funcionario});
    ui.imFoto->clear();
    m_sessao.Notificador().Alterado(QStringLiteral("dbo.registro"), m_funcionario);
}

bool TfrmRegistro::ReceberArquivos(const QList<QUrl>& urls)
{
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    return ArmazenarFoto(urls.first().toLocalFile());
}

bool TfrmRegistro::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui.pnTitulo && e->type() == QEvent::DragEnter) {
        auto* d = static_cast<QDragEnterEvent*>(e);
        if (d->mimeData()->hasUrls() && d->mimeData()->urls().size() == 1)
            d->acceptProposedAction();
        return true;
    }
    if (watched == ui.pnTitulo && e->type() == QEvent::Drop) {
        auto* d = static_cast<QDropEvent*>(e);
        const QList<QUrl> urls = d->mimeData()->urls();
        GuardedCall([this, urls] { ReceberArquivos(urls); });
        d->acceptProposedAction();
        return true;
    }
    if (watched == ui.imFoto && e->type() == QEvent::MouseButtonRelease) {
        GuardedCall([this] { AssociarFoto(); });
        return true;
    }
    return TfrmDialogoVista_Parent::eventFilter(watched, e);
}
