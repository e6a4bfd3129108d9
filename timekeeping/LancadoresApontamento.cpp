#include "LancadoresApontamento.h"

#include "TWLancadores.h"

void RegistrarLancadoresApontamento(TWLancadores& lancadores)
{
    (void)lancadores;
}
