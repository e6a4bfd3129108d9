#pragma once
// The data module: the program's one connection and what every new connection of it runs.
#include "PgConnection.h"
#include "SqlScripts.h"

#include <QString>

#include <functional>

class TWRegistry;

class TDM {
public:
    explicit TDM(const TWRegistry& registry);

    PgConnection Conn;

    // The login window's message label while it exists (null: none); the upgrade writes its progress there.
    void SetStatusLabel(TScriptProgress* label) { StatusLabel = label; }
    TScriptProgress* CurrentStatusLabel() const { return StatusLabel; }
    // Writes the main window's period label.
    std::function<void(const QString&)> OnPeriodLabel;

    // After every opening of Conn: the refusal of an administrator's login, the upgrade, the start-up
    // procedure, the old-login migration and the schedule view option. A failing step fails the connection.
    void ConnAfterConnect(PgConnection& conn);
    // DataAp1/DataAp2 of the active group; returns the label text (also sent to OnPeriodLabel).
    QString LoadApontamentoPeriod();
    void AfterGroupChange() {}
    void LoadScheduleViewOption();
    bool HasConnectionSettings() const;

private:
    TScriptProgress* StatusLabel = nullptr;
    const TWRegistry& m_registry;
};

TDM*& DM();
