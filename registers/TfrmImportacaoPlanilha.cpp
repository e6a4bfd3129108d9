#include "TfrmImportacaoPlanilha.h"
#include "ui_TfrmImportacaoPlanilha.h"
#include "ui_TfrmImportacaoPlanilhaBancoHoras.h"

#include "ArvoreDepartamentos.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWRegistry.h"
#include "TWLogin.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WFiles.h"
#include "WPlanilha.h"
#include "WUpdateRoutines.h"
#include "WFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>

namespace {

const QString SecaoFuncionarios = QStringLiteral("Importacao Planilha");
const QString SecaoBancoHoras = QStringLiteral("Importacao Planilha Banco Horas");

int departamentoUsuario(const TWSessao& s) { return s.Login() ? s.Login()->DepartmentId : 0; }

QString nomeDepartamento(TWSessao& s, int grupo)
{
    PgConnection* c = s.Conexao();
    if (!c)
        return QString();
    const int depto = DepartamentoImportacao(*c, grupo, s.DepartamentoAtual(), departamentoUsuario(s));
    return c->scalar(QStringLiteral("SELECT rtrim(emp_nome) FROM dbo.empresas WHERE emp_ind = $1"), {depto}).toString();
}

QString nomeGrupo(TWSessao& s, int grupo)
{
    PgConnection* c = s.Conexao();
    return c ? c->scalar(QStringLiteral("SELECT rtrim(gru_descricao) FROM dbo.grupos WHERE gru_ind = $1"), {grupo})
                   .toString()
             : QString();
}

// Reads the sheet into the grid; the message of a file that cannot be read is shown.
bool carregar(TWStringGrid* grid, const QString& file, TWSessao& s, const QString& setting)
{
    try {
        LerPlanilhaExcel(*grid, file);
    } catch (const WError& e) {
        ShowError(e.message(), false);
        return false;
    }
    if (TWRegistry* r = s.Configuracoes())
        r->WriteValue(QStringLiteral("Opcoes"), setting, file);
    return true;
}

QString escolher(QWidget* parent, const QString& current)
{
    QString f;
    OpenFileDialog(current, QStringLiteral("Selecione o Arquivo"), QStringLiteral("xlsx"), f,
                   QStringLiteral("Arquivos do Excel|*.xls;*.xlsx|Todos os Arquivos|*.*"), parent);
    return f;
}

TProgressoImportacao progressoEm(QProgressBar* bar)
{
    return [bar](int done, int total) {
        bar->setMaximum(std::max(total, 1));
        bar->setValue(std::min(done, std::max(total, 1)));
        if (done % 50 == 0)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Runs an import with the hourglass and the progress bar; the message of a failure is shown.
bool executar(QProgressBar* bar, const std::function<void()>& import)
{
    bar->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        import();
    } catch (const WError& e) {
        QApplication::restoreOverrideCursor();
        bar->hide();
        ShowError(e.message(), false);
        return false;
    }
    QApplication::restoreOverrideCursor();
    bar->hide();
    return true;
}

// Rows above the start line, which the import skips, are drawn in silver (also a selected one: the
// selection must not hide that it is left out); the spins repaint the grid, and the label says
// what the number counts and which sheet lines it leaves out.
void linhasIgnoradasEmPrata(TWStringGrid* grid, QSpinBox* apartir, QLabel* explicacao,
                            std::initializer_list<QSpinBox*> spins)
{
    grid->OnDrawCellInitialize = [apartir](QPainter* p, int, int row, QRect& rect) {
        if (row < apartir->value())
            p->fillRect(rect, QColor(0xC0, 0xC0, 0xC0));
    };
    for (QSpinBox* s : spins)
        QObject::connect(s, &QSpinBox::valueChanged, grid, [grid] { grid->viewport()->update(); });
    explicacao->setText(TextoLinhaInicial(apartir->value()));
    QObject::connect(apartir, &QSpinBox::valueChanged, explicacao,
                     [explicacao](int n) { explicacao->setText(TextoLinhaInicial(n)); });
}

// The template from the support server of the update settings, with the same trusted authorities.
bool baixarModelo(TWSessao& s, TModeloPlanilha modelo)
{
    QString servidor = UpdateServerDefault, ca;
    if (TWRegistry* r = s.Configuracoes()) {
        servidor = r->ReadValue(QStringLiteral("Atualizacoes"), QStringLiteral("Servidor"), UpdateServerDefault, true)
                       .trimmed();
        ca = r->ReadValue(QStringLiteral("Atualizacoes"), QStringLiteral("Certificados")).trimmed();
    }
    const QString arquivo = ArquivoPlanilhaModelo(modelo);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        BaixarPlanilhaModelo(servidor, ca, modelo, arquivo);
    } catch (const WError& e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.message(), false);
        return false;
    }
    QApplication::restoreOverrideCursor();
    bool aberto = false;
    try {
        aberto = OpenDocument(arquivo);
    } catch (const WError&) {
    }
    if (!aberto)
        ShowMessageFocus(QStringLiteral("A planilha modelo foi salva em:\n%1").arg(QDir::toNativeSeparators(arquivo)));
    return true;
}

QString naoEncontradas(const TResultadoPlanilha& r)
{
    if (r.NaoEncontradas.isEmpty())
        return QString();
    QStringList l;
    for (int n : r.NaoEncontradas)
        l << QString::number(n);
    return QStringLiteral("\n\nFuncionários não encontrados nas linhas: ") + l.join(QStringLiteral(", "));
}

// The lines refused because their employee or department lies outside the user's department.
QString recusadas(const TResultadoPlanilha& r)
{
    if (r.Recusadas.isEmpty())
        return QString();
    QStringList l;
    for (int n : r.Recusadas)
        l << QString::number(n);
    return QStringLiteral("\n\nDepartamento não permitido (nada gravado) nas linhas: ") + l.join(QStringLiteral(", "));
}

// The summary's list of the sheet lines the import left out, and why.
QString deFora(const TResultadoPlanilha& r, TModeloPlanilha modelo)
{
    const QString t = TextoLinhasDeFora(r.DeFora, modelo);
    return t.isEmpty() ? QString() : QStringLiteral("\n\n") + t;
}

}  // namespace

TfrmImportacaoPlanilha::TfrmImportacaoPlanilha(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmImportacaoPlanilha"));
    setWindowTitle(QStringLiteral("Importação"));
    setTituloVista(QStringLiteral("Importação de Planilha"));
    clientArea()->setMinimumSize(608, 592);
    // what the sheet must hold, without the template from the maker's server
    ui.lbColunas->setText(ColunasPlanilha(TModeloPlanilha::Funcionarios));
    QSpinBox* faixas[8] = {ui.edFaixa11, ui.edFaixa12, ui.edFaixa21, ui.edFaixa22,
                           ui.edFaixa31, ui.edFaixa32, ui.edFaixa41, ui.edFaixa42};
    std::copy(std::begin(faixas), std::end(faixas), edFaixa);
    ui.pbProgresso->hide();
    ui.sgPlanilha->setFixedRows(0);
    linhasIgnoradasEmPrata(
        ui.sgPlanilha, ui.cbApartir, ui.lbApartirInfo,
        {ui.cbApartir, edFaixa[0], edFaixa[1], edFaixa[2], edFaixa[3], edFaixa[4], edFaixa[5], edFaixa[6], edFaixa[7]});
    const int grupo = sessao.Conexao() ? GrupoImportacao(*sessao.Conexao(), sessao.GrupoAtivo()) : sessao.GrupoAtivo();
    ui.lbEmpresaNome->setText(nomeDepartamento(sessao, grupo));
    if (TWRegistry* r = sessao.Configuracoes()) {
        ui.cbHexadecimal->setChecked(r->ReadValue(SecaoFuncionarios, QStringLiteral("Em hexadecimal"),
                                                  QStringLiteral("0")) == QLatin1String("1"));
        ui.cbApartir->setValue(
            r->ReadValue(SecaoFuncionarios, QStringLiteral("Linha apartir"), QStringLiteral("1")).toInt());
        const char* keys[8] = {"Faixa 11", "Faixa 12", "Faixa 21", "Faixa 22",
                               "Faixa 31", "Faixa 32", "Faixa 41", "Faixa 42"};
        for (int i = 0; i < 8; ++i)
            edFaixa[i]->setValue(
                r->ReadValue(SecaoFuncionarios, QString::fromLatin1(keys[i]), QStringLiteral("1")).toInt());
        ui.cbIgnorarRepetidos->setChecked(r->ReadValue(SecaoFuncionarios, QStringLiteral("Ignorar Repetidos"),
                                                       QStringLiteral("1")) != QLatin1String("0"));
        const QString last = r->ReadValue(QStringLiteral("Opcoes"), SecaoFuncionarios);
        if (!last.isEmpty() && QFileInfo::exists(last))
            CarregarArquivo(last);
    }
    connect(ui.btArquivo, &QToolButton::clicked, this, [this] {
        const QString f = escolher(this, ui.edArquivo->text());
        if (!f.isEmpty())
            CarregarArquivo(f);
    });
    connect(ui.lbBaixarModelo, &QLabel::linkActivated, this, [this] { BaixarModelo(); });
    buttons()->OnOk = [this](bool& validate) { validate = Importar(); };
}

bool TfrmImportacaoPlanilha::BaixarModelo() { return baixarModelo(m_sessao, TModeloPlanilha::Funcionarios); }

bool TfrmImportacaoPlanilha::CarregarArquivo(const QString& file)
{
    ui.edArquivo->setText(file);
    if (!carregar(ui.sgPlanilha, file, m_sessao, SecaoFuncionarios))
        return false;
    for (int c = 0; c < ui.sgPlanilha->ColCount(); ++c)
        if (ui.sgPlanilha->ColWidths(c) > 150)
            ui.sgPlanilha->setColWidths(c, 150);
    ReescreverHorasPlanilha(*ui.sgPlanilha);
    return true;
}

void TfrmImportacaoPlanilha::gravarOpcoes()
{
    TWRegistry* r = m_sessao.Configuracoes();
    if (!r)
        return;
    r->WriteValue(SecaoFuncionarios, QStringLiteral("Em hexadecimal"), ui.cbHexadecimal->isChecked() ? 1 : 0);
    r->WriteValue(SecaoFuncionarios, QStringLiteral("Linha apartir"), ui.cbApartir->value());
    const char* keys[8] = {"Faixa 11", "Faixa 12", "Faixa 21", "Faixa 22",
                           "Faixa 31", "Faixa 32", "Faixa 41", "Faixa 42"};
    for (int i = 0; i < 8; ++i)
        r->WriteValue(SecaoFuncionarios, QString::fromLatin1(keys[i]), edFaixa[i]->value());
    r->WriteValue(SecaoFuncionarios, QStringLiteral("Ignorar Repetidos"), ui.cbIgnorarRepetidos->isChecked() ? 1 : 0);
}

bool TfrmImportacaoPlanilha::Importar()
{
    gravarOpcoes();
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return false;
    try {
        VerificarUsuarioImportacao(m_sessao.Login());
    } catch (const WError& e) {
        ShowError(e.message(), false);
        return false;
    }
    if (ui.sgPlanilha->RowCount() <= ui.cbApartir->value() || ui.edArquivo->text().isEmpty()) {
        ShowError(QStringLiteral("Selecione a planilha a importar"), false);
        return false;
    }
    TOpcoesImportacaoFuncionarios o;
    o.Grupo = GrupoImportacao(*conn, m_sessao.GrupoAtivo());
    o.Empresa = DepartamentoImportacao(*conn, o.Grupo, m_sessao.DepartamentoAtual(), departamentoUsuario(m_sessao));
    o.LinhaInicial = ui.cbApartir->value();
    o.Hexadecimal = ui.cbHexadecimal->isChecked();
    o.IgnorarRepetidos = ui.cbIgnorarRepetidos->isChecked();
    o.GerarRegistros = ui.cbGerarRegistros->isChecked();
    o.PeriodoInicial = m_sessao.DataAp1();
    o.PeriodoFinal = m_sessao.DataAp2();
    for (int i = 0; i < 8; ++i)
        o.Faixas[i] = edFaixa[i]->value();
    const QVector<QStringList> rows = LinhasDaGrade(*ui.sgPlanilha);
    // Nothing is stored before the sheet reads as the layout and the user has seen what it will create.
    QString previa;
    try {
        VerificarPlanilhaFuncionarios(rows, o);
        previa = TextoPreviaFuncionarios(PreviaImportacaoFuncionarios(*conn, rows, o), o.GerarRegistros);
    } catch (const WError& e) {
        ShowError(e.message(), false);
        return false;
    }
    if (!ShowQuestion(previa))
        return false;
    if (!executar(ui.pbProgresso,
                  [&] { Resultado = ImportarFuncionariosPlanilha(*conn, rows, o, progressoEm(ui.pbProgresso)); }))
        return false;
    ShowMessageFocus(QStringLiteral("Importação concluída: %1 linha(s) importada(s).").arg(Resultado.Importadas) +
                     recusadas(Resultado) + deFora(Resultado, TModeloPlanilha::Funcionarios));
    return true;
}

TfrmImportacaoPlanilhaBancoHoras::TfrmImportacaoPlanilhaBancoHoras(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmImportacaoPlanilhaBancoHoras"));
    setWindowTitle(QStringLiteral("Importação"));
    setTituloVista(QStringLiteral("Importação de Banco de Horas"));
    clientArea()->setMinimumSize(608, 520);
    ui.lbColunas->setText(ColunasPlanilha(TModeloPlanilha::BancoHoras));
    ui.pbProgresso->hide();
    ui.sgPlanilha->setFixedRows(0);
    linhasIgnoradasEmPrata(ui.sgPlanilha, ui.cbApartir, ui.lbApartirInfo, {ui.cbApartir});
    ui.edData->setDate(QDate::currentDate());
    const int grupo = sessao.Conexao() ? GrupoImportacao(*sessao.Conexao(), sessao.GrupoAtivo()) : sessao.GrupoAtivo();
    // a balance finds its employee by PIS or register in the whole group (the current department's
    // first, where the group holds the same one twice)
    // a user bound to a department posts to his subtree's employees only
    if (PgConnection* c = sessao.Conexao(); c && departamentoUsuario(sessao) > 0)
        ui.lbEmpresaNome->setText(QStringLiteral("do departamento ") +
                                  NomeDepartamento(*c, departamentoUsuario(sessao)).trimmed() +
                                  QStringLiteral(" e dos que ficam abaixo dele"));
    else
        ui.lbEmpresaNome->setText(QStringLiteral("de todo o grupo ") + nomeGrupo(sessao, grupo));
    ui.edDescricao->setText(QStringLiteral("Lançamento importado"));
    if (TWRegistry* r = sessao.Configuracoes()) {
        ui.cbApartir->setValue(
            r->ReadValue(SecaoBancoHoras, QStringLiteral("Linha apartir"), QStringLiteral("1")).toInt());
        ui.edDescricao->setText(r->ReadValue(SecaoBancoHoras, QStringLiteral("Descricao lancamento"),
                                             QStringLiteral("Lançamento importado")));
        const QString last = r->ReadValue(QStringLiteral("Opcoes"), SecaoBancoHoras);
        if (!last.isEmpty() && QFileInfo::exists(last))
            CarregarArquivo(last);
    }
    connect(ui.btArquivo, &QToolButton::clicked, this, [this] {
        const QString f = escolher(this, ui.edArquivo->text());
        if (!f.isEmpty())
            CarregarArquivo(f);
    });
    connect(ui.lbBaixarModelo, &QLabel::linkActivated, this, [this] { BaixarModelo(); });
    buttons()->OnOk = [this](bool& validate) { validate = Importar(); };
}

bool TfrmImportacaoPlanilhaBancoHoras::BaixarModelo() { return baixarModelo(m_sessao, TModeloPlanilha::BancoHoras); }

bool TfrmImportacaoPlanilhaBancoHoras::CarregarArquivo(const QString& file)
{
    ui.edArquivo->setText(file);
    return carregar(ui.sgPlanilha, file, m_sessao, SecaoBancoHoras);
}

void TfrmImportacaoPlanilhaBancoHoras::gravarOpcoes()
{
    if (TWRegistry* r = m_sessao.Configuracoes()) {
        r->WriteValue(SecaoBancoHoras, QStringLiteral("Linha apartir"), ui.cbApartir->value());
        r->WriteValue(SecaoBancoHoras, QStringLiteral("Descricao lancamento"), ui.edDescricao->text());
    }
}

bool TfrmImportacaoPlanilhaBancoHoras::Importar()
{
    gravarOpcoes();
    PgConnection* conn = m_sessao.Conexao();
    if (!conn)
        return false;
    TOpcoesImportacaoBancoHoras o;
    o.Grupo = GrupoImportacao(*conn, m_sessao.GrupoAtivo());
    o.Depto = DepartamentoImportacao(*conn, o.Grupo, m_sessao.DepartamentoAtual(), departamentoUsuario(m_sessao));
    o.LinhaInicial = ui.cbApartir->value();
    o.Data = ui.edData->date();
    o.Descricao = ui.edDescricao->text();
    try {
        if (!o.Data.isValid())
            throw WError(QStringLiteral("Informe a data do lançamento"));
        if (o.Descricao.trimmed().isEmpty())
            throw WError(QStringLiteral("Informe a descrição do lançamento"));
        VerificarUsuarioImportacao(m_sessao.Login());
    } catch (const WError& e) {
        ShowError(e.message(), false);
        return false;
    }
    if (ui.sgPlanilha->RowCount() <= ui.cbApartir->value() || ui.edArquivo->text().isEmpty()) {
        ShowError(QStringLiteral("Selecione a planilha a importar"), false);
        return false;
    }
    const QVector<QStringList> rows = LinhasDaGrade(*ui.sgPlanilha);
    if (!executar(ui.pbProgresso,
                  [&] { Resultado = ImportarBancoHorasPlanilha(*conn, rows, o, progressoEm(ui.pbProgresso)); }))
        return false;
    ShowMessageFocus(QStringLiteral("Importação concluída: %1 lançamento(s).").arg(Resultado.Importadas) +
                     naoEncontradas(Resultado) + recusadas(Resultado) + deFora(Resultado, TModeloPlanilha::BancoHoras));
    return true;
}
