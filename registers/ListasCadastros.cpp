#include "ListasCadastros.h"

#include "Direitos.h"
#include "TWOpcao.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TWStringGrid.h"
#include "ui_TfrmCargoEdicao.h"
#include "ui_TfrmEventoEdicao.h"
#include "ui_TfrmMotivoEdicao.h"

#include <memory>

namespace {

const TWOpcaoInt OpClassificacaoEventos{"Opcoes", "Classificacao Eventos", 1};

TWListColumn coluna(const char* titulo, const char* largura, const char* alinhamento)
{
    return {QString::fromUtf8(titulo), QString::fromLatin1(largura), QString::fromLatin1(alinhamento)};
}

// What every list of a small register shares: the active group's rows of now, New and Properties
// through the edit launcher with its right, Delete with the same right.
TWListDescriptor base(TWSessao& sessao, const char* editar, const char* direito)
{
    TWListDescriptor d;
    d.Conn = sessao.Conexao();
    d.Login = sessao.Login();
    d.LiveParams = [&sessao] { return QVariantList{sessao.GrupoAtivo()}; };
    const QString lancador = QString::fromLatin1(editar);
    d.Edit = [&sessao, lancador](int key) { sessao.Abrir(lancador, {{QStringLiteral("chave"), key}}); };
    d.EditRight = QString::fromLatin1(direito);
    d.DeleteRight = d.EditRight;
    d.Notifier = &sessao.Notificador();
    return d;
}

}  // namespace

TWListDescriptor DescritorCargos(TWSessao& sessao)
{
    TWListDescriptor d = base(sessao, "AbrirCargoEdicao", Direito::EditarCargos);
    d.Name = QStringLiteral("frmCargos");
    d.Caption = QStringLiteral("Cargos");
    d.GridName = QStringLiteral("sgCargos");
    // Employees without a dismissal date, those marked for deletion included.
    d.Sql = QStringLiteral("SELECT rtrim(car_descricao), (SELECT count(*) FROM dbo.funcionarios "
                           "WHERE func_cargo = car_ind AND func_dt_dem IS NULL), car_ind "
                           "FROM dbo.cargos WHERE car_grupo = $1 ORDER BY car_descricao");
    d.Columns = {coluna("Descrição", "100%", "L"), coluna("Funcionários", "90", "C"), coluna("", "0", "R")};
    d.KeyColumn = 2;
    d.Table = QStringLiteral("dbo.cargos");
    d.KeyField = QStringLiteral("car_ind");
    d.NewCaption = QStringLiteral("Novo Cargo");
    return d;
}

TWListDescriptor DescritorMotivos(TWSessao& sessao)
{
    TWListDescriptor d = base(sessao, "AbrirMotivoEdicao", Direito::EditarMotivos);
    d.Name = QStringLiteral("frmMotivos");
    d.Caption = QStringLiteral("Motivos");
    d.GridName = QStringLiteral("sgMotivos");
    // In the order they were entered.
    d.Sql = QStringLiteral("SELECT mot_descricao, mot_ind FROM dbo.motivos WHERE mot_grupo = $1 ORDER BY mot_ind");
    d.Columns = {coluna("Descrição", "100%", "L"), coluna("", "0", "R")};
    d.KeyColumn = 1;
    d.Table = QStringLiteral("dbo.motivos");
    d.KeyField = QStringLiteral("mot_ind");
    d.NewCaption = QStringLiteral("Novo Motivo");
    return d;
}

TWListDescriptor DescritorFeriados(TWSessao& sessao)
{
    TWListDescriptor d = base(sessao, "AbrirFeriadoEdicao", Direito::EditarFeriados);
    d.Name = QStringLiteral("frmFeriados");
    d.Caption = QStringLiteral("Feriados");
    d.GridName = QStringLiteral("sgFeriados");
    d.Sql = QStringLiteral("SELECT f.fer_descricao || CASE WHEN f.fer_empresa IS NULL THEN ## ## "
                           "ELSE ## (## || coalesce(rtrim(e.emp_nome), ####) || ##)## END, "
                           "to_char(f.fer_data, ##DD/MM/YYYY##), f.fer_dia, f.fer_mes, f.fer_ind "
                           "FROM dbo.feriados f LEFT JOIN dbo.empresas e ON e.emp_ind = f.fer_empresa "
                           "WHERE f.fer_grupo = $1 ORDER BY f.fer_mes, f.fer_dia, f.fer_data, f.fer_ind");
    d.Columns = {coluna("Descrição", "100%", "L"), coluna("Data", "90", "C"), coluna("Dia", "50", "C"),
                 coluna("Mês", "50", "C"), coluna("", "0", "R")};
    d.KeyColumn = 4;
    d.Table = QStringLiteral("dbo.feriados");
    d.KeyField = QStringLiteral("fer_ind");
    d.NewCaption = QStringLiteral("Novo Feriado");
    return d;
}

TWListDescriptor DescritorEventos(TWSessao& sessao)
{
    TWListDescriptor d = base(sessao, "AbrirEventoEdicao", Direito::EditarEventos);
    d.Name = QStringLiteral("frmEventos");
    d.Caption = QStringLiteral("Eventos");
    d.GridName = QStringLiteral("sgEventos");
    d.Sql = QStringLiteral("SELECT dbo.fn_zerodigit(eve_cod, 3), eve_descricao, eve_ind FROM dbo.eventos "
                           "WHERE eve_grupo = $1 ORDER BY CASE WHEN $2 = 0 THEN eve_cod END, eve_descricao");
    d.LiveParams = [&sessao] {
        const TWRegistry* reg = sessao.Configuracoes();
        return QVariantList{sessao.GrupoAtivo(), reg ? OpClassificacaoEventos.Ler(*reg) : 1};
    };
    d.Columns = {coluna("Código", "70", "C"), coluna("Descrição", "100%", "L"), coluna("", "0", "R")};
    d.KeyColumn = 2;
    d.Table = QStringLiteral("dbo.eventos");
    d.KeyField = QStringLiteral("eve_ind");
    d.NewCaption = QStringLiteral("Novo Evento");
    d.PrintTitle = QStringLiteral("Eventos");
    return d;
}

TWListWindow* NovaListaEventos(TWSessao& sessao, QWidget* parent)
{
    TWListDescriptor d = DescritorEventos(sessao);
    // without settings the order of the last click holds while the window is open
    auto ordem = std::make_shared<int>(1);
    const auto lidos = d.LiveParams;
    d.LiveParams = [&sessao, ordem, lidos] {
        if (sessao.Configuracoes())
            return lidos();
        return QVariantList{sessao.GrupoAtivo(), *ordem};
    };
    auto* w = new TWListWindow(d, parent);
    QObject::connect(w->Grid(), &TWStringGrid::OnClickTitle, w, [w, &sessao, ordem](int col, Qt::MouseButton button) {
        if (button != Qt::LeftButton || col < 0 || col > 1)
            return;
        *ordem = col;
        if (const TWRegistry* reg = sessao.Configuracoes())
            OpClassificacaoEventos.Gravar(*reg, col);
        w->CarregarLista();
    });
    return w;
}

namespace {
TWCadastroDescriptor dialogo(const char* nome, const char* titulo, const char* tabela, const char* prefixo,
                             const char* novo, TWFormularioCadastro form, std::function<void()> alterados)
{
    TWCadastroDescriptor d;
    const QString p = QString::fromLatin1(prefixo);
    d.Name = QString::fromLatin1(nome);
    d.Caption = QString::fromUtf8(titulo);
    d.Table = QString::fromLatin1(tabela);
    d.KeyField = p + QStringLiteral("_IND");
    d.GroupField = p + QStringLiteral("_GRUPO");
    d.HeadingField = p + QStringLiteral("_DESCRICAO");
    d.NewHeading = QString::fromUtf8(novo);
    d.Form = std::move(form);
    d.AfterSave = std::move(alterados);
    return d;
}
}  // namespace

TWCadastroDescriptor DescritorCargoEdicao(std::function<void()> alterados)
{
    return dialogo("frmCargoEdicao", "Cargo", "dbo.cargos", "CAR", "Novo Cargo",
                   FormularioCadastro<Ui::frmCargoEdicao>(), std::move(alterados));
}

TWCadastroDescriptor DescritorEventoEdicao(std::function<void()> alterados)
{
    return dialogo("frmEventoEdicao", "Evento", "dbo.eventos", "EVE", "Novo Evento",
                   FormularioCadastro<Ui::frmEventoEdicao>(), std::move(alterados));
}

TWCadastroDescriptor DescritorMotivoEdicao(std::function<void()> alterados)
{
    return dialogo("frmMotivoEdicao", "Motivo", "dbo.motivos", "MOT", "Novo Motivo",
                   FormularioCadastro<Ui::frmMotivoEdicao>(), std::move(alterados));
}
