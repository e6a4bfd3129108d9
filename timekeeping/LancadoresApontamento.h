#pragma once
// The launchers of the time keeping windows of days and periods, added to the program's registry at start-up.

class TWLancadores;

void RegistrarLancadoresApontamento(TWLancadores& lancadores);
