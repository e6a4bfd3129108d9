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

// The trimmed text on Ok, "" on Cancel.
QString ShowInputBox(const QString& caption, const QString& message, const QString& defaultText = {},
                     TWEdit::TChar characters = TWEdit::chALL, bool required = false);
// The combo's value on Ok, "" on Cancel. onNewItem runs when the user asks for a new entry.
QString ShowInputComboBox(const QString& caption, const QString& title, const QString& message,
                          const QStringList& items, const QStringList& itemValues, const QStringList& workItems,
                          const QString& value, bool required = false, std::function<void(TWComboBox*)> onNewItem = {});

// The dialogs the two functions above show; their controls are theirs (tests reach them by name).
class TfrmInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputBox(QWidget* parent = nullptr);
    bool Required = false;
    void edTextoUserChange();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* lbMensagem;
    TWEdit* edTexto;
    TWButtonsDialog* WButtonsDialog1;
    friend QString ShowInputBox(const QString&, const QString&, const QString&, TWEdit::TChar, bool);
};

class TfrmInputComboBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputComboBox(QWidget* parent = nullptr);
    bool Required = false;
    void edTextoChange();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* lbTitulo;
    QLabel* lbMensagem;
    TWComboBox* edTexto;
    TWButtonsDialog* WButtonsDialog1;
    friend QString ShowInputComboBox(const QString&, const QString&, const QString&, const QStringList&,
                                     const QStringList&, const QStringList&, const QString&, bool,
                                     std::function<void(TWComboBox*)>);
};
