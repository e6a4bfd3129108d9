#pragma once
#include <QString>
#include <QStringList>

// The hour calculator's arithmetic, without widgets: the edit's text, the tape, the list of
// operations (each "operator;value", a value of one blank still to come) and the memory.
// Hour values hold ":", anything else is a number with "," as decimal separator.
class TCalculadoraHoras {
public:
    TCalculadoraHoras() { LimparTudo(); }

    QString Numero;          // the edit's text
    bool NovoNumero = true;  // the next digit starts a new value
    QChar Operador = u'+';
    QStringList Fita;  // the tape's lines
    QStringList Operacoes;
    QString Memoria;

    // "CE": edit, tape and operations cleared, "+; " added.
    void LimparTudo();
    // A digit, ":" or "," typed at the end of the edit (as the buttons do); false when the key filter refuses it.
    bool Digitar(QChar c);
    void Operar(QChar op);
    // "=": false (a beep) when the edit is empty. Division by zero and values that are not numbers raise WError;
    // the tape keeps what it had.
    bool Igual();

    void MemoriaLimpar() { Memoria.clear(); }
    void MemoriaGuardar();  // "MS"
    void MemoriaSomar();    // "M+"
    void MemoriaLer();      // "MR"

    // Conversions of the edit's value; WError with the message when the value does not fit.
    void HorasEmMinutos();
    void MinutosEmHoras();
    void HorasEmDecimal();
    void DecimalEmHoras();
    void ValorNoturno();

    // The clipboard's lines as operations, summed on the tape.
    void Colar(const QString& text);

    // The edit's key filter: may key c be typed into text with the caret at cursor?
    static bool AceitaTecla(const QString& text, int cursor, QChar c);
    // A op B by the calculator's rules (operators "+", "-", "*", "/").
    static QString Combinar(const QString& a, const QString& b, QChar op);

private:
    void definirMemoria(const QString& v);
    void adicionar(const QString& line);
    void fecharResultado(const QString& result);
};
