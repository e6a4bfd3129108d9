#pragma once
// The rights a user may be granted, each named once here and used by its name everywhere (launchers,
// list windows, commands, CheckAccess). The codes are stored scrambled in UsuariosFuncoes: never
// change one, or the grants already stored stop matching. A code is a dotted path: the five groups
// ("001" ... "005") head the users' check list and prefix the refusal text; the rights lie below them.
#include <array>

namespace Direito {

inline constexpr char Tabelas[] = "001";
inline constexpr char Eventos[] = "001.001";
inline constexpr char EditarEventos[] = "001.002";
inline constexpr char Motivos[] = "001.017";
inline constexpr char EditarMotivos[] = "001.018";
inline constexpr char Parametros[] = "001.003";
inline constexpr char EditarParametros[] = "001.004";
inline constexpr char Feriados[] = "001.005";
inline constexpr char EditarFeriados[] = "001.006";
inline constexpr char Crachas[] = "001.007";
inline constexpr char RelacaoDePis[] = "001.019";
inline constexpr char EditarCrachas[] = "001.008";
inline constexpr char Cargos[] = "001.009";
inline constexpr char EditarCargos[] = "001.010";
inline constexpr char Expedientes[] = "001.011";
inline constexpr char EditarExpedientes[] = "001.012";
inline constexpr char Escalas[] = "001.013";
inline constexpr char EditarEscalas[] = "001.014";
inline constexpr char FaixasDeCalculo[] = "001.015";
inline constexpr char EditarFaixasDeCalculo[] = "001.016";

inline constexpr char Cadastros[] = "002";
inline constexpr char AdministrarDepartamentos[] = "002.001";
inline constexpr char AdministrarFuncionarios[] = "002.002";
inline constexpr char CadastrarNovosFuncionarios[] = "002.002.001";
inline constexpr char DemissaoDeFuncionarios[] = "002.002.002";
inline constexpr char AdministrarUsuarios[] = "002.003";
inline constexpr char RegistroEletronico[] = "002.004";
inline constexpr char GruposDeEmpresas[] = "002.005";

inline constexpr char Apontamento[] = "003";
inline constexpr char IniciarApontamentos[] = "003.001";
inline constexpr char ImportarMarcacoes[] = "003.002";
inline constexpr char Justificar[] = "003.003";
inline constexpr char InclusaoDeMarcacoes[] = "003.004";
inline constexpr char DesconsiderarMarcacoes[] = "003.005";
inline constexpr char BancoDeHoras[] = "003.006";
inline constexpr char AdministrarBancoDeHoras[] = "003.007";
inline constexpr char LancarVariaveisAvulsas[] = "003.008";
inline constexpr char ApontamentoRelatoriosPersonalizados[] = "003.010";
inline constexpr char ExportarParaFolhaDePagamento[] = "003.011";
inline constexpr char AtribuirHorariosAosFuncionarios[] = "003.012";
inline constexpr char VariaveisLancadas[] = "003.013";
inline constexpr char Justificativas[] = "003.014";
inline constexpr char Marcacoes[] = "003.015";
inline constexpr char ReprocessarApontamento[] = "003.016";
inline constexpr char EspelhoDePonto[] = "003.017";
inline constexpr char GerarAfd[] = "003.018";
inline constexpr char MenuDeContexto[] = "003.019";
inline constexpr char DesconsiderarHorasExtras[] = "003.020";
inline constexpr char EnvioDeEmailsDeApontamento[] = "003.021";
inline constexpr char MarcarComoApontado[] = "003.022";

inline constexpr char Utilitarios[] = "004";
inline constexpr char ConfiguracaoArquivoDeMarcacoes[] = "004.001";
inline constexpr char ConfiguracaoExportacaoDeVariaveis[] = "004.002";
inline constexpr char Terminal[] = "004.003";
inline constexpr char Backup[] = "004.004";
inline constexpr char ConfiguracoesDeEmail[] = "004.005";
inline constexpr char Suporte[] = "004.006";
inline constexpr char AdministrarOBancoDeDados[] = "004.007";
inline constexpr char ImportacaoDePlanilha[] = "004.008";

inline constexpr char Relatorios[] = "005";
inline constexpr char RelatorioDeApontamento[] = "005.001";
inline constexpr char RelatorioDeBancoDeHoras[] = "005.002";
inline constexpr char RelatorioDeJustificativas[] = "005.003";
inline constexpr char RelatorioDeMarcacoes[] = "005.004";
inline constexpr char RelatorioDeVariaveis[] = "005.005";
inline constexpr char RelatorioDeRegistroEletronico[] = "005.006";
inline constexpr char RelatoriosPersonalizados[] = "005.007";

}  // namespace Direito

struct TLoginFuncao {
    const char* codigo;
    const char* descricao;  // UTF-8
};

// Every right with its caption, in the order of the users' check list (not the order of the codes).
extern const std::array<TLoginFuncao, 67> LoginFuncoes;

class TWLogin;
// Registers every right with the login component, in table order.
void RegisterLoginFuncoes(TWLogin& login);
