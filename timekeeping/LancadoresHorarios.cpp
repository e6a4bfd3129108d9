#include "LancadoresHorarios.h"

#include "TWLancadores.h"

void RegistrarLancadoresHorarios(TWLancadores& lancadores)
{
    (void)lancadores;
}
