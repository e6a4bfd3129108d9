#pragma once
// Opens the custom report editor ("Relatório Personalizado") for the session's active group.

#include <functional>

class QWidget;
class TWSessao;

// Key 0 starts a new report, a key above 0 edits that report. The editor is shown non-modally and
// frees itself when closed, so several may be open at once; aposGravar runs after each save (the
// lists of reports and the main window's menu reload). Returns the editor.
QWidget* AbrirRelatorioEdicao(TWSessao& sessao, int chave, std::function<void()> aposGravar, QWidget* parent = nullptr);
