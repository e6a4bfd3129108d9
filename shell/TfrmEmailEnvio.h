#pragma once
// "Envio de E-mails": the employees chosen in the main window with their address and whether the
// period's timesheet was sent to them; "Enviar E-mails" sends it to every listed employee with an
// address (progress with Cancel, a summary of what failed, a cut run resumed without repeats).
// A list of the base alone: the descriptor, and the grid's drawing of a missing address.
#include "Apontamento.h"
#include "TWListWindow.h"

class TWSessao;

TWListDescriptor DescritorEmailEnvio(TWSessao& sessao, const TListaFuncionarios& funcionarios);
// The window of the list, loaded; the caller shows it.
TWListWindow* NovaListaEmailEnvio(TWSessao& sessao, const TListaFuncionarios& funcionarios, QWidget* parent = nullptr);

// The address column of an employee without one.
QString EmailEnvioSemEmail();
