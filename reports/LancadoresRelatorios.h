#pragma once
// The launchers of the report windows that need nothing of the shell, added to the program's
// registry at start-up: the timesheet settings, the custom report editor and the report exchange.
// Those that read the main window's selection or the data folders are the shell's own.

class TWLancadores;

void RegistrarLancadoresRelatorios(TWLancadores& lancadores);
