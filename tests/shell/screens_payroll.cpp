// Pictures of the payroll layout window (its first, third and last pages) over a layout of the kind payroll
// programs ask for, and of the program's own text viewer showing a payroll file.
#include "ScreenSupport.h"
#include "WCodec.h"
#include "TestSessao.h"
#include "TfrmConfigVariaveis.h"
#include "TfrmVisualizarTexto.h"
#include "WindowTestSupport.h"

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Start and width columns run on without gaps: 1+4=5, 5+10=15, and so on to 53+3=56, which makes a
// 55-character record. Changing one width means moving the starts after it. The date widths follow
// the formats, 6 for MMAAAA and 8 for DDMMAAAA. The absence record is laid out apart, 'FA' at 1
// and the date at 3, 10 characters in all.
const char* const kLayout =
    "INSERT INTO dbo.configvariaveis (lva_grupo, lva_iniemp, lva_tamemp, lva_aliemp, lva_zeremp, "
    " lva_inireg, lva_tamreg, lva_alireg, lva_zerreg, lva_inieve, lva_tameve, lva_alieve, lva_zereve, "
    " lva_inivalor, lva_tamvalor, lva_alivalor, lva_zervalor, lva_inihoras, lva_tamhoras, lva_alihoras, lva_zerhoras, "
    " lva_inimov1, lva_tammov1, lva_alimov1, lva_inimov2, lva_tammov2, lva_alimov2, lva_iniinfovalor, "
    "lva_taminfovalor, lva_aliinfovalor, "
    " lva_decimal, lva_horfordec, lva_formatodatamov, lva_infovalhoras, lva_infovaldeci, lva_infovaldias, "
    " lva_inifixo1, lva_tamfixo1, lva_fixo1cont, lva_inifixo2, lva_tamfixo2, lva_fixo2cont, "
    " lva_falta_inifixo1, lva_falta_tamfixo1, lva_falta_fixo1cont, lva_falta_inidata, lva_falta_tamdata, "
    "lva_falta_formato) VALUES "
    "(1000, 1, 4, 'D', 1,  5, 10, 'E', 0,  15, 4, 'D', 1,  19, 11, 'D', 1,  30, 8, 'D', 1,  38, 6, 'D', 44, 6, 'D', "
    "50, 1, 'D', "
    " ',', 1, 'MMAAAA', 'H', 'V', 'D',  51, 2, '01', 53, 3, 'FOL',  1, 2, 'FA', 3, 8, 'DDMMAAAA')";

// The caller owns the returned window and gets null when seeding fails. The session is left
// pointing at db's connection, so db has to outlive both.
TfrmConfigVariaveis* layoutWindow(screens::ScreenDatabase& db, TTestSessao& sessao)
{
    if (!screens::seedMonth(db.dm.Conn))
        return nullptr;
    db.dm.Conn.exec(QString::fromLatin1(kLayout));
    sessao.Conn = &db.dm.Conn;
    sessao.Grupo = 1000;
    auto* w = new TfrmConfigVariaveis(sessao);
    // The INSERT gives the group but no row key, so the key is looked up from group 1000.
    w->SetIndice(TfrmConfigVariaveis::ChaveConfig(db.dm.Conn, 1000));
    return w;
}

}  // namespace

TAVRINO_SCREEN("config-variaveis", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_payroll"));
    TTestSessao sessao;
    // Declared last so that the window is destroyed before the session and the database.
    std::unique_ptr<TfrmConfigVariaveis> w(layoutWindow(db, sessao));
    return w && screens::save(w.get(), file);
});

TAVRINO_SCREEN("config-variaveis-outros", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_payroll"));
    TTestSessao sessao;
    std::unique_ptr<TfrmConfigVariaveis> w(layoutWindow(db, sessao));
    if (!w)
        return false;
    testui::Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(2);
    return screens::save(w.get(), file);
});

TAVRINO_SCREEN("visualizar-texto", [](const QString& file) {
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("folha_jan2019.txt"));
    QFile f(txt);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString lines;
    // Event code, then the value with a closing letter: D, H or V, the same letters the layout
    // above uses.
    const char* events[][2] = {{"0010", "00000000030,00D"},
                               {"0020", "00000000000,50H"},
                               {"0030", "00000000007,33H"},
                               {"0071", "00000000002,00H"},
                               {"0090", "00000001500,00V"}};
    // Three registrations by five events give 15 lines. The first is 0077, 0000000123, 0010,
    // 00000000030,00D and then the dates and text: 4+10+4+15+24 = 57 characters.
    for (const char* reg : {"0000000123", "0000004567", "0000000815"})
        for (const auto& e : events)
            lines += QStringLiteral("0077") + QLatin1String(reg) + QLatin1String(e[0]) + QLatin1String(e[1]) +
                     QStringLiteral("0101201931012019FOLHAÇÃO\r\n");
    lines += QStringLiteral("FA03012019\r\n");
    // In Windows-1252 Ç and Ã take one byte each, where UTF-8 takes two, so byte positions stay
    // equal to character columns.
    f.write(Encode1252(lines));
    // Closing flushes the buffered text to disk before the viewer reads the file by its path.
    f.close();
    TfrmVisualizarTexto w;
    w.Carregar(txt);
    return screens::save(&w, file);
});

TAVRINO_SCREEN("config-variaveis-especial", [](const QString& file) {
    screens::ScreenDatabase db(QStringLiteral("tavrino_screens_payroll"));
    TTestSessao sessao;
    std::unique_ptr<TfrmConfigVariaveis> w(layoutWindow(db, sessao));
    if (!w)
        return false;
    // Index 3 is the fourth tab, counting from zero.
    testui::Controle<QTabWidget>(w, "pcConfig")->setCurrentIndex(3);
    return screens::save(w.get(), file);
});
