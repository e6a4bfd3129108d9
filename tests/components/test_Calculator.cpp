// The hour calculator: its arithmetic as a table of key sequences, the key filter, memory, conversions
// and pasting, and the window driven offscreen through its buttons and keys.

#include "CalculadoraHoras.h"
#include "TfrmCalculadora.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

using testui::Controle;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs keys as the buttons send them: digits, ":" and "," typed, "+-*/" operators, "=" the result.
void run(TCalculadoraHoras& c, const QString& keys)
{
    for (QChar k : keys) {
        if (k == u'+' || k == u'-' || k == u'*' || k == u'/')
            c.Operar(k);
        else if (k == u'=')
            c.Igual();
        else if (k != u' ')
            c.Digitar(k);
    }
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const WError& e) {
        return e.message();
    }
    return QString();
}

TEST(Calculator, SumsLeftToRightWithoutPrecedence)
{
    struct {
        const char* keys;
        const char* result;
        const char* firstOperation;
    } cases[] = {
        {"8:00 + 2 =", "56:00", "+;56:00"},  // a number next to an hour counts as days
        {"2:00 - 3:15 =", "-1:15", "-;1:15"},
        {"1,5 * 2 =", " 3,00", "+; 3,00"},
        {"10 + 5 * 2 =", "30,00", "+;30,00"},
        {"- 5 + 2 =", "-3,00", "-;3,00"},  // "-" first makes the first value negative
        {"- 1:00 + 0:30 =", "-0:30", "-;0:30"},
        {"7:30 + 8:45 + 9:50 =", "26:05", "+;26:05"},
        {"1:30 * 2:00 =", "180:00", "+;180:00"},  // minute counts multiplied
        {"2:00 / 0:30 =", "0:04", "+;0:04"},      // integer quotient of the minute counts
        {"1:00 * 1,5 =", "1:30", "+;1:30"},
        {"1:00 / 7 =", "0:08", "+;0:08"},
        {"1:00 / 0,4 =", "2:30", "+;2:30"},  // divided by the number itself, not by it rounded
        {"2 + 1:00 =", "49:00", "+;49:00"},
        {"2,5 - 1:00 =", "47:00", "+;47:00"},  // 2,5 rounds half to even: 2 days
        {"8:00 + * 2 =", "16:00", "+;16:00"},  // a second operator replaces the first
        {"1:00 + 2:00 = + 3:00 =", "6:00", "+;6:00"},
        {"9999:59 + 9999:59 =", "19999:58", "+;19999:58"},  // totals are not cut short
    };
    for (const auto& c : cases) {
        TCalculadoraHoras calc;
        run(calc, QString::fromUtf8(c.keys));
        EXPECT_EQ(calc.Numero, QString::fromUtf8(c.result)) << c.keys;
        EXPECT_EQ(calc.Operacoes.value(0), QString::fromUtf8(c.firstOperation)) << c.keys;
        EXPECT_EQ(calc.Operacoes.value(1), "+; ") << c.keys;
        EXPECT_EQ(calc.Fita.value(calc.Fita.size() - 2), "=;" + QString::fromUtf8(c.result)) << c.keys;
    }

    TCalculadoraHoras calc;
    run(calc, QStringLiteral("2:00-3:15="));
    EXPECT_EQ(calc.Fita, QStringList({"+;2:00", "-;3:15", "=;-1:15", "+; "}));

    // Nothing typed: "=" only beeps.
    TCalculadoraHoras empty;
    EXPECT_FALSE(empty.Igual());
}

TEST(Calculator, DivisionByZeroAndBadNumbersAreReported)
{
    struct {
        const char* keys;
        const char* error;
    } cases[] = {
        {"5 / 0 =", "Divisão por zero"},
        {"1:00 / 0:00 =", "Divisão por zero"},
        {"1:00 / 0 =", "Divisão por zero"},
        {"3 / 0:00 =", "Divisão por zero"},
        {"1.5 + 2 =", "'1.5' não é um valor numérico válido"},  // "." passes the filter but is no separator
    };
    for (const auto& c : cases) {
        TCalculadoraHoras calc;
        const QString keys = QString::fromUtf8(c.keys);
        EXPECT_EQ(errorOf([&] { run(calc, keys); }), QString::fromUtf8(c.error)) << c.keys;
        EXPECT_GE(calc.Fita.size(), 2) << c.keys;  // the lines so far stay on the tape
    }
}

TEST(Calculator, KeyFilter)
{
    struct {
        const char* text;
        int cursor;
        char key;
        bool accepted;
    } cases[] = {
        {"8:0", 3, '0', true},   {"8:00", 4, '1', false}, {"8:00", 0, '1', true}, {"8:00", 1, '1', true},
        {"8:00", 2, '5', false}, {"8", 1, ':', true},     {"8:0", 3, ':', false}, {"1,5", 3, ',', false},
        {"1", 1, '.', true},     {"1", 1, 'a', false},    {"1", 1, '\b', true},   {"", 0, ',', true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCalculadoraHoras::AceitaTecla(QString::fromLatin1(c.text), c.cursor, QLatin1Char(c.key)), c.accepted)
            << c.text << " " << c.cursor << " " << c.key;
}

TEST(Calculator, MemoryConversionsAndNightHours)
{
    TCalculadoraHoras c;
    run(c, QStringLiteral("2:30"));
    c.MemoriaSomar();  // an empty memory takes the value, and everything is cleared
    EXPECT_EQ(c.Memoria, "2:30");
    EXPECT_EQ(c.Fita, QStringList({"+; "}));
    EXPECT_EQ(c.Numero, "");
    run(c, QStringLiteral("1:45"));
    c.MemoriaSomar();
    EXPECT_EQ(c.Memoria, "4:15");
    run(c, QStringLiteral("0:00"));
    c.MemoriaGuardar();  // a value worth zero empties it
    EXPECT_EQ(c.Memoria, "");
    run(c, QStringLiteral("12"));
    c.MemoriaGuardar();
    EXPECT_EQ(c.Memoria, "12");
    EXPECT_EQ(c.Numero, "");
    c.MemoriaLer();
    EXPECT_EQ(c.Numero, "12");

    struct {
        const char* value;
        void (TCalculadoraHoras::*conversion)();
        const char* result;
        const char* error;
    } cases[] = {
        {"1:30", &TCalculadoraHoras::HorasEmMinutos, "90", ""},
        {"90", &TCalculadoraHoras::HorasEmMinutos, "", "90 não é uma hora válida"},
        {"90", &TCalculadoraHoras::MinutosEmHoras, "1:30", ""},
        {"1:30", &TCalculadoraHoras::MinutosEmHoras, "", "1:30 não é um número inteiro válido"},
        {"1:30", &TCalculadoraHoras::HorasEmDecimal, "1,50", ""},
        {"-0:45", &TCalculadoraHoras::HorasEmDecimal, "-0,75", ""},
        {"2", &TCalculadoraHoras::HorasEmDecimal, "", "2 não é uma hora válida"},
        {"1,25", &TCalculadoraHoras::DecimalEmHoras, "1:15", ""},
        {"1:15", &TCalculadoraHoras::DecimalEmHoras, "", "1:15 não é um número inteiro válido"},
        {"7:00", &TCalculadoraHoras::ValorNoturno, "8:00", ""},
        {"20:59", &TCalculadoraHoras::ValorNoturno, "23:58", ""},
        {"21:00", &TCalculadoraHoras::ValorNoturno, "21:00", ""},
        {"23:59", &TCalculadoraHoras::ValorNoturno, "23:59", ""},
        {"24:00", &TCalculadoraHoras::ValorNoturno, "",
         "Apenas valores menores que 23:59 são aceitos para a conversão"},
        {"7", &TCalculadoraHoras::ValorNoturno, "", "Apenas valores em hora são válidos"},
        {"", &TCalculadoraHoras::ValorNoturno, "", "Digite um valor"},
    };
    for (const auto& k : cases) {
        TCalculadoraHoras calc;
        calc.Numero = QString::fromUtf8(k.value);
        const QString err = errorOf([&] { (calc.*k.conversion)(); });
        EXPECT_EQ(err, QString::fromUtf8(k.error)) << k.value;
        if (err.isEmpty()) {
            EXPECT_EQ(calc.Numero, QString::fromUtf8(k.result)) << k.value;
        }
    }
}

TEST(Calculator, PasteSumsTheClipboardLines)
{
    TCalculadoraHoras c;
    run(c, QStringLiteral("5"));
    c.Colar(QStringLiteral("8:00\r\n  -1:30 \n\n*2\n/3\n"));
    EXPECT_EQ(c.Fita, QStringList({"+;8:00", "-;1:30", "*;2", "/;3", "=;4:20", "+; "}));
    EXPECT_EQ(c.Operacoes, QStringList({"+;4:20", "+; "}));
    EXPECT_EQ(c.Numero, "5");  // the edit is left alone
    EXPECT_EQ(errorOf([&] { c.Colar(QStringLiteral("1,,5")); }),
              QString::fromUtf8("'1,,5' não é um valor numérico válido"));
}

TEST(CalculatorWindow, ButtonsAndKeysDriveTheEdit)
{
    testui::SettingsFolder settings;
    testui::OkMessages messages;
    auto* w = new TfrmCalculadora();
    QPointer<TfrmCalculadora> guard(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), "Calculadora");
    EXPECT_EQ(w->size(), QSize(375, 184));

    // 8:00 + 2 = by the buttons.
    QTest::mouseClick(Controle<QToolButton>(w, "bt8"), Qt::LeftButton);
    QTest::mouseClick(Controle<QToolButton>(w, "btSeparador"), Qt::LeftButton);
    QTest::mouseClick(Controle<QToolButton>(w, "bt0"), Qt::LeftButton);
    QTest::mouseClick(Controle<QToolButton>(w, "bt0"), Qt::LeftButton);
    QTest::mouseClick(Controle<QToolButton>(w, "bt0"), Qt::LeftButton);  // a third minute digit is refused
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "8:00");
    QTest::mouseClick(Controle<QToolButton>(w, "btMais"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "");
    QTest::mouseClick(Controle<QToolButton>(w, "bt2"), Qt::LeftButton);
    QTest::mouseClick(Controle<QToolButton>(w, "btIgual"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "56:00");
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->selectedText(), "56:00");
    ASSERT_EQ(Controle<QListWidget>(w, "lbValores")->count(), 4);
    EXPECT_EQ(Controle<QListWidget>(w, "lbValores")->item(2)->text(), "=;56:00");

    // By the keyboard: a digit starts a new value, operators are not typed, Enter is "=".
    QTest::keyClicks(Controle<QLineEdit>(w, "edNumero"), QStringLiteral("1,5*"));
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "");
    QTest::keyClicks(Controle<QLineEdit>(w, "edNumero"), QStringLiteral("2"));
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "2");
    QTest::keyClick(Controle<QLineEdit>(w, "edNumero"), Qt::Key_Return);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "184:00");  // 56:00 + 1,5 * 2 = (56:00 + 36:00) * 2
    EXPECT_EQ(w->Calculo.Fita.value(w->Calculo.Fita.size() - 2), "=;184:00");
    QTest::keyClicks(Controle<QLineEdit>(w, "edNumero"), QStringLiteral("1a:2:3.5"));
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "1:23.");  // two minute digits: the 5 is refused

    // Backspace, C, memory, conversions.
    QTest::mouseClick(Controle<QToolButton>(w, "btBackspace"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "1:23");
    QTest::mouseClick(Controle<QToolButton>(w, "btHoraMinutos"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "83");
    QTest::mouseClick(Controle<QToolButton>(w, "btMS"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLabel>(w, "lbMemoria")->text(), "83");
    QTest::mouseClick(Controle<QToolButton>(w, "btMR"), Qt::LeftButton);
    QTest::mouseClick(Controle<QToolButton>(w, "btMinutosHoras"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "1:23");
    QTest::mouseClick(Controle<QToolButton>(w, "btMinutosHoras"), Qt::LeftButton);
    EXPECT_EQ(messages.texts.value(0), QString::fromUtf8("1:23 não é um número inteiro válido"));
    QTest::mouseClick(Controle<QToolButton>(w, "btLimparAtual"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "");
    QTest::mouseClick(Controle<QToolButton>(w, "SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(messages.texts.value(1), "Digite um valor");
    QTest::keyClicks(Controle<QLineEdit>(w, "edNumero"), QStringLiteral("20:59"));
    QTest::mouseClick(Controle<QToolButton>(w, "SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(Controle<QLineEdit>(w, "edNumero")->text(), "23:58");
    QTest::keyClicks(Controle<QLineEdit>(w, "edNumero"), QStringLiteral("5/0="));
    EXPECT_EQ(messages.texts.value(2), QString::fromUtf8("Divisão por zero"));
    QTest::mouseClick(Controle<QToolButton>(w, "btLimparTudo"), Qt::LeftButton);
    EXPECT_EQ(Controle<QListWidget>(w, "lbValores")->count(), 1);

    // Ctrl+V on the tape.
    QApplication::clipboard()->setText(QStringLiteral("1:00\n2:30\n"));
    Controle<QAction>(w, "acColar")->trigger();
    EXPECT_EQ(Controle<QListWidget>(w, "lbValores")->item(2)->text(), "=;3:30");
    EXPECT_EQ(Controle<QListWidget>(w, "lbValores")->count(), 4);

    w->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());  // it frees itself
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
