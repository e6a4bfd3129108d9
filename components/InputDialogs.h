#pragma once
// The two small modal questions: a text (TfrmInputBox) and a choice from a look-up combo
// (TfrmInputComboBox). With Required, Ok is enabled only while there is a text.

#include "TWEdit.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class TWButtonsDialog;
class TWComboBox;

class TfrmInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputBox(QWidget* parent = nullptr);
    QLabel* lbMensagem;
    TWEdit* edTexto;
    TWButtonsDialog* WButtonsDialog1;
    bool Required = false;
    void edTextoUserChange();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
};

class TfrmInputComboBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputComboBox(QWidget* parent = nullptr);
    QLabel* lbTitulo;
    QLabel* lbMensagem;
    TWComboBox* edTexto;
    TWButtonsDialog* WButtonsDialog1;
    bool Required = false;
    void edTextoChange();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
};

// The trimmed text on Ok, "" on Cancel.
QString ShowInputBox(const QString& caption, const QString& message, const QString& defaultText = {},
                     TWEdit::TChar characters = TWEdit::chALL, bool required = false);
// The combo's value on Ok, "" on Cancel. onNewItem runs when the user asks for a new entry.
QString ShowInputComboBox(const QString& caption, const QString& title, const QString& message,
                          const QStringList& items, const QStringList& itemValues, const QStringList& workItems,
                          const QString& value, bool required = false, std::function<void(TWComboBox*)> onNewItem = {});
