#include "LancadoresRelatorios.h"

#include "TWLancadores.h"

void RegistrarLancadoresRelatorios(TWLancadores& lancadores)
{
    (void)lancadores;
}
