/*
 * Runs the start-up hooks in order and ends with code 0 as soon as one of them stops the program.
 * The data module comes before the wizard because it tells whether connection settings exist.
 */
#include "Startup.h"

#include "TDM.h"
#include "TWRegistry.h"
#include "WorkingContext.h"

bool AutomaticUpdateCheck(const TWRegistry& registry)
{
    return registry.ReadValue(QStringLiteral("Atualizacoes"), QStringLiteral("Verificar automaticamente"),
                              QStringLiteral("1")) == QLatin1String("1");
}

int RunStartupSequence(const TWRegistry& registry, const TStartupSteps& steps)
{
    // quit() does nothing before the message loop: each "end the program" returns here instead.
    if (AutomaticUpdateCheck(registry) && steps.verificarAtualizacoes && steps.verificarAtualizacoes())
        return 0;
    WorkingContext().DataAtual = QDate::currentDate();
    // Without this hook dm stays null and the wizard is skipped, but the login is still required:
    // an unset login hook counts as a refusal.
    TDM* dm = steps.createDataModule ? steps.createDataModule() : nullptr;
    if (dm && !dm->HasConnectionSettings()) {
        if (!steps.showWizard || !steps.showWizard())
            return 0;
    }
    if (!steps.executeLogin || !steps.executeLogin())
        return 0;
    return steps.runMainWindow ? steps.runMainWindow() : 0;
}
