#include "TDM.h"

#include "ConnectionSettings.h"
#include "DatabaseAdmin.h"
#include "TWRegistry.h"
#include "UserRoutines.h"
#include "UsuarioRelatorios.h"
#include "WorkingContext.h"

TDM*& DM()
{
    static TDM* dm = nullptr;
    return dm;
}

TDM::TDM(const TWRegistry& registry) : m_registry(registry)
{
    Conn.setAfterConnect([this](PgConnection& c) { ConnAfterConnect(c); });
}

void TDM::ConnAfterConnect(PgConnection& conn)
{
    // Before anything of the database runs: the program never works as an administrator, whether the
    // login came from the settings, the command line or the connection window.
    RefuseAdministratorSession(conn);
    // DateStyle and the search path are set by the connection itself; weekdays come from one function.
    UpgradeDatabase(conn, StatusLabel);
    ConcederUsuarioRelatorios(conn);  // tables an upgrade added become readable by custom reports
    conn.exec(QStringLiteral("SELECT dbo.inicializar()"));
    NormalizeUserLogins(conn);
    LoadScheduleViewOption();
}

QString TDM::LoadApontamentoPeriod()
{
    TWorkingContext& ctx = WorkingContext();
    PgResult r = Conn.exec(
        QStringLiteral(
            "SELECT (SELECT apom_datainicial FROM dbo.apontamentomeses WHERE apom_ind = cfg_apontamentomes) AS "
            "dataap1, "
            "(SELECT apom_datafinal FROM dbo.apontamentomeses WHERE apom_ind = cfg_apontamentomes) AS dataap2 "
            "FROM dbo.config WHERE cfg_grupo = $1 ORDER BY cfg_ind LIMIT 1"),
        {ctx.GrupoAtivo.Id});
    QString label;
    if (r.isEmpty() || r.value(0, 0).isNull()) {
        ctx.DataAp1 = QDate();
        ctx.DataAp2 = QDate();
        label = QStringLiteral("Nenhum Apontamento Definido");
    } else {
        ctx.DataAp1 = r.value(0, 0).toDate();
        ctx.DataAp2 = r.value(0, 1).toDate();
        label = ctx.DataAp1.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") +
                ctx.DataAp2.toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (OnPeriodLabel)
        OnPeriodLabel(label);
    return label;
}

void TDM::LoadScheduleViewOption()
{
    TWorkingContext& ctx = WorkingContext();
    ctx.ExpedienteOpcoesLidas = true;
    ctx.TipoExibicaoExpediente =
        m_registry
            .ReadValue(QStringLiteral("Visualizacao"), QStringLiteral("Tipo exibição expediente"), QStringLiteral("0"))
            .toInt();
}

bool TDM::HasConnectionSettings() const { return LoadConnectionSettings(m_registry, true).complete(); }
