#include "Direitos.h"

#include "TWLogin.h"

#include <string_view>

constexpr std::array<TLoginFuncao, 67> LoginFuncoes = {{
    {Direito::Tabelas, "Tabelas"},
    {Direito::Eventos, "Eventos"},
    {Direito::EditarEventos, "Editar Eventos"},
    {Direito::Motivos, "Motivos"},
    {Direito::EditarMotivos, "Editar Motivos"},
    {Direito::Parametros, "Parâmetros"},
    {Direito::EditarParametros, "Editar Parâmetros"},
    {Direito::Feriados, "Feriados"},
    {Direito::EditarFeriados, "Editar Feriados"},
    {Direito::Crachas, "Crachás"},
    {Direito::RelacaoDePis, "Relação de PIS"},
    {Direito::EditarCrachas, "Editar Crachás"},
    {Direito::Cargos, "Cargos"},
    {Direito::EditarCargos, "Editar Cargos"},
    {Direito::Expedientes, "Expedientes"},
    {Direito::EditarExpedientes, "Editar Expedientes"},
    {Direito::Escalas, "Escalas"},
    {Direito::EditarEscalas, "Editar Escalas"},
    {Direito::FaixasDeCalculo, "Faixas de Cálculo"},
    {Direito::EditarFaixasDeCalculo, "Editar Faixas de Cálculo"},
    {Direito::Cadastros, "Cadastros"},
    {Direito::AdministrarDepartamentos, "Administrar Departamentos"},
    {Direito::AdministrarFuncionarios, "Administrar Funcionários"},
    {Direito::CadastrarNovosFuncionarios, "Cadastrar Novos Funcionários"},
    {Direito::DemissaoDeFuncionarios, "Demissão de Funcionários"},
    {Direito::AdministrarUsuarios, "Administrar Usuários"},
    {Direito::RegistroEletronico, "Registro Eletrônico"},
    {Direito::GruposDeEmpresas, "Grupos de Empresas"},
    {Direito::Apontamento, "Apontamento"},
    {Direito::IniciarApontamentos, "Iniciar Apontamentos"},
    {Direito::ImportarMarcacoes, "Importar Marcações"},
    {Direito::Justificar, "Justificar"},
    {Direito::InclusaoDeMarcacoes, "Inclusão de Marcações"},
    {Direito::DesconsiderarMarcacoes, "Desconsiderar Marcações"},
    {Direito::BancoDeHoras, "Banco de Horas"},
    {Direito::AdministrarBancoDeHoras, "Administrar Banco de Horas"},
    {Direito::LancarVariaveisAvulsas, "Lançar Variáveis Avulsas"},
    {Direito::ApontamentoRelatoriosPersonalizados, "Relatórios Personalizados"},
    {Direito::ExportarParaFolhaDePagamento, "Exportar para Folha de Pagamento"},
    {Direito::AtribuirHorariosAosFuncionarios, "Atribuir Horários aos Funcionários"},
    {Direito::VariaveisLancadas, "Variáveis Lançadas"},
    {Direito::Justificativas, "Justificativas"},
    {Direito::Marcacoes, "Marcações"},
    {Direito::ReprocessarApontamento, "Reprocessar Apontamento"},
    {Direito::EspelhoDePonto, "Espelho de Ponto"},
    {Direito::GerarAfd, "Gerar AFD"},
    {Direito::MenuDeContexto, "Menu de Contexto"},
    {Direito::DesconsiderarHorasExtras, "Desconsiderar Horas Extras"},
    {Direito::EnvioDeEmailsDeApontamento, "Envio de Emails de Apontamento"},
    {Direito::MarcarComoApontado, "Marcar como Apontado"},
    {Direito::Utilitarios, "Utilitários"},
    {Direito::ConfiguracaoArquivoDeMarcacoes, "Configuração Arquivo de Marcações"},
    {Direito::ConfiguracaoExportacaoDeVariaveis, "Configuração Exportação de Variáveis"},
    {Direito::Terminal, "Terminal"},
    {Direito::Backup, "Backup"},
    {Direito::ConfiguracoesDeEmail, "Configurações de Email"},
    {Direito::Suporte, "Suporte"},
    {Direito::AdministrarOBancoDeDados, "Administrar o Banco de Dados"},
    {Direito::ImportacaoDePlanilha, "Importação de Planilha"},
    {Direito::Relatorios, "Relatórios"},
    {Direito::RelatorioDeApontamento, "Relatório de Apontamento"},
    {Direito::RelatorioDeBancoDeHoras, "Relatório de Banco de Horas"},
    {Direito::RelatorioDeJustificativas, "Relatório de Justificativas"},
    {Direito::RelatorioDeMarcacoes, "Relatório de Marcações"},
    {Direito::RelatorioDeVariaveis, "Relatório de Variáveis"},
    {Direito::RelatorioDeRegistroEletronico, "Relatório de Registro Eletrônico"},
    {Direito::RelatoriosPersonalizados, "Relatórios Personalizados"},
}};

namespace {

constexpr bool codigosUnicos()
{
    for (std::size_t i = 0; i < LoginFuncoes.size(); ++i)
        for (std::size_t j = i + 1; j < LoginFuncoes.size(); ++j)
            if (std::string_view(LoginFuncoes[i].codigo) == std::string_view(LoginFuncoes[j].codigo))
                return false;
    return true;
}
static_assert(codigosUnicos(), "two rights share a code");

}  // namespace

void RegisterLoginFuncoes(TWLogin& login)
{
    for (const TLoginFuncao& f : LoginFuncoes)
        login.AddFunction(QString::fromLatin1(f.codigo), QString::fromUtf8(f.descricao));
}
