#pragma once
// The small registers of the active group: the lists of job titles, payroll events, reasons and
// holidays (list windows from descriptors) and their edit dialogs (one dialog base configured per
// register, which announces its table after a save).

#include "TWListWindow.h"
#include "TfrmCadastroEdicao.h"

#include <functional>

class TWSessao;

// "Cargos", "Motivos", "Feriados" and "Eventos": the descriptor of each list of the active group (the
// group read at each reload). New and Properties open the register's edit launcher through the session
// and need its "Editar" right, as Delete does; the list reloads when its table is announced.
TWListDescriptor DescritorCargos(TWSessao& sessao);
TWListDescriptor DescritorMotivos(TWSessao& sessao);
TWListDescriptor DescritorFeriados(TWSessao& sessao);
// The events by the column whose title was clicked (0: code, else description), kept in the settings.
TWListDescriptor DescritorEventos(TWSessao& sessao);
// The events' list: a click on the code or description title sorts by it.
TWListWindow* NovaListaEventos(TWSessao& sessao, QWidget* parent = nullptr);

// The edit dialogs: "Cargo", "Evento", "Motivo" (the holiday's is TfrmFeriadoEdicao).
TWCadastroDescriptor DescritorCargoEdicao(std::function<void()> alterados = {});
TWCadastroDescriptor DescritorEventoEdicao(std::function<void()> alterados = {});
TWCadastroDescriptor DescritorMotivoEdicao(std::function<void()> alterados = {});
