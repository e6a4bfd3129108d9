#pragma once
// The window that offers the files found by the update check, and the check that start-up runs.
#include "TUiForm.h"

#include <QDialog>

#include <functional>

namespace Ui {
class frmVerifyUpgrade;
}  // namespace Ui

class TWRegistry;
class TWVerifyAppUpgrade;

// Writes the download list and starts the updater; false (with the message) when it could not.
using TUpdateStarter = std::function<bool(const TWVerifyAppUpgrade& check, QString* error)>;

class TfrmVerifyUpgrade : public QDialog {
    Q_OBJECT
public:
    // starter empty: the check's own StartUpdate.
    explicit TfrmVerifyUpgrade(const TWVerifyAppUpgrade& check, TUpdateStarter starter = {}, QWidget* parent = nullptr);

    // True once the updater was started: the program must end.
    bool UpdateStarted() const { return m_started; }

private:
    TUiForm<Ui::frmVerifyUpgrade> m_uiForm;
    Ui::frmVerifyUpgrade& ui = *m_uiForm;
    void StartUpdate();
    void DisableAutoCheck();

    const TWVerifyAppUpgrade& m_check;
    TUpdateStarter m_starter;
    bool m_started = false;
};

// Runs the check with the settings of registry and, when files are offered, the window (modal).
// True when the user accepted and the updater was started. With report, a check that read no list
// or found nothing new says so (asked for by the user); at start it is silent.
bool VerifyUpgrade(const TWRegistry& registry, const QString& filesList, const QString& appName,
                   const QString& addressSuporte, const QString& appExecutavel, const TUpdateStarter& starter = {},
                   const QString& programFolder = {}, bool report = false);
// The check of this program: its list, its names on the server and its executable.
bool VerificarAtualizacoesPrograma(const TWRegistry& registry, bool report);
