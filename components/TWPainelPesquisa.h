#pragma once
// The search panel of the list windows: a title band, the label of what can be typed, the text and
// the "Pesquisar" and "Fechar" buttons. Enter or "Pesquisar" asks for the search; "Fechar" hides it.

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

class TWPainelPesquisa : public QWidget {
    Q_OBJECT
public:
    explicit TWPainelPesquisa(const QString& rotulo, QWidget* parent = nullptr);

    // The typed text, trimmed; "" while the panel is hidden, so a closed panel filters nothing.
    QString Texto() const;
    // The focus to the text, to type the search.
    void FocarTexto();

signals:
    void pesquisar();
    void fechado();

private:
    QLineEdit* edPesquisa = nullptr;
    QPushButton* btPesquisar = nullptr;
    QPushButton* btFechar = nullptr;
};
