#pragma once
// The launchers of the report windows, added to the program's registry at start-up.

class TWLancadores;

void RegistrarLancadoresRelatorios(TWLancadores& lancadores);
