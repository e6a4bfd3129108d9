#pragma once
#include <QString>

// Registers the embedded scripts (a static library's resources are not registered by themselves).
void EnsureCarriedScriptsLoaded();

// The text of one carried script (":/database/<name>"), UTF-8; empty when the resource is missing.
QString CarriedScriptText(const QString& name);
