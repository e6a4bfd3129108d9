#pragma once
// The start-up sequence: update check, data module, first-access wizard, login, main window.
// Each step is a hook so the order can be followed; main.cpp wires the real windows.
#include <QString>

#include <functional>

class TWRegistry;
class TDM;

struct TStartupSteps {
    // The automatic update check; true when an update was accepted and the program must end.
    std::function<bool()> verificarAtualizacoes;
    // Creates the data module (connection closed).
    std::function<TDM*()> createDataModule;
    // Shows the first-access wizard; true when it ended with Ok.
    std::function<bool()> showWizard;
    // The login window; true when a user logged in.
    std::function<bool()> executeLogin;
    // Frees the wizard, shows the main window and runs the message loop; returns its exit code.
    std::function<int()> runMainWindow;
};

// Whether the automatic update check runs: "Atualizacoes"\"Verificar automaticamente" is "1" (the default).
bool AutomaticUpdateCheck(const TWRegistry& registry);

// Runs the steps in order; returns the program's exit code (0 when it ends before the main window).
int RunStartupSequence(const TWRegistry& registry, const TStartupSteps& steps);
