#include "LancadoresRelatorios.h"

#include "Direitos.h"
#include "PgConnection.h"
#include "RelatorioEdicao.h"
#include "TWLancadores.h"
#include "TfrmConfigEspelho.h"
#include "TrocaRelatorios.h"
#include "WErrors.h"

#include <QWidget>

namespace {
const QString TabelaRelatorios = QStringLiteral("dbo.relatorios");
// The custom reports window's rights; its editor and exchange are its commands.
const QStringList DireitosPersonalizados{Direito::RelatoriosPersonalizados,
                                         Direito::ApontamentoRelatoriosPersonalizados};
}  // namespace

void RegistrarLancadoresRelatorios(TWLancadores& lancadores)
{
    lancadores.Registrar({QStringLiteral("AbrirConfigEspelho"),
                          {Direito::EspelhoDePonto},
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos&, const TWLancador&) -> TWAberto {
                              PgConnection& conn = ConexaoLancador(s);
                              TfrmConfigEspelho w(conn, s.GrupoAtivo(), s.JanelaPrincipal());
                              w.SetIndice(TfrmConfigEspelho::ChaveConfig(conn, s.GrupoAtivo()));
                              return {nullptr, w.exec() == QDialog::Accepted, {}};
                          }});
    // The editor of a report ("chave", 0 = a new one); each save is announced.
    lancadores.Registrar({QStringLiteral("AbrirRelatorioEdicao"),
                          DireitosPersonalizados,
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos& a, const TWLancador&) -> TWAberto {
                              ConexaoLancador(s);
                              QWidget* w = AbrirRelatorioEdicao(s, a.Chave(),
                                                                [&s] { s.Notificador().Alterado(TabelaRelatorios); });
                              return {w, true, {}};
                          }});
    lancadores.Registrar({QStringLiteral("AbrirRelatoriosDownload"),
                          DireitosPersonalizados,
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos&, const TWLancador&) -> TWAberto {
                              ConexaoLancador(s);
                              const bool gravados = BaixarRelatoriosDoSite(s, s.JanelaPrincipal());
                              if (gravados)
                                  s.Notificador().Alterado(TabelaRelatorios);
                              return {nullptr, gravados, {}};
                          }});
    lancadores.Registrar({QStringLiteral("AbrirRelatoriosPublicar"),
                          DireitosPersonalizados,
                          {},
                          {},
                          [](TWSessao& s, const TWArgumentos&, const TWLancador&) -> TWAberto {
                              ConexaoLancador(s);
                              PublicarRelatorios(s, s.JanelaPrincipal());
                              return {nullptr, false, {}};  // it reports no Ok
                          }});

    lancadores.DeclararChave(QStringLiteral("AbrirRelatorioEdicao"), TWChaveLancador::Grupo());
}
