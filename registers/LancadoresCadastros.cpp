#include "LancadoresCadastros.h"

#include "TWLancadores.h"

void RegistrarLancadoresCadastros(TWLancadores& lancadores)
{
    (void)lancadores;
}
