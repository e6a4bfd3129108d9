#pragma once
// The launchers of the registers' windows, added to the program's registry at start-up.

class TWLancadores;

void RegistrarLancadoresCadastros(TWLancadores& lancadores);
