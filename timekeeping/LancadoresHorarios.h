#pragma once
// The launchers of the schedule, rotation, overtime band, parameter and payroll variable windows, added to the program's registry at start-up.

class TWLancadores;

void RegistrarLancadoresHorarios(TWLancadores& lancadores);
