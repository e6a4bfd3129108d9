// The edit box and the drop-down edits, driven with key and mouse events.

#include "ControlsTestSupport.h"

#include "CryptText.h"
#include "TWCalendar.h"
#include "TWComboBox.h"
#include "TWComboCalc.h"
#include "TWComboDate.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFileDialogs.h"
#include "WDialogs.h"
#include "WErrors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Counts a signal.
struct Counter {
    int n = 0;
    void operator()() { ++n; }
};

}  // namespace

// ---------------------------------------------------------------- edit box

TEST(Edit, CharacterFilterTable)
{
    struct Case {
        TWEdit::TChar filter;
        const char* typed;
        const char* expected;
    } cases[] = {
        {TWEdit::chALL, "a1-,Z .", "a1-,Z ."},
        {TWEdit::chFILENAMETYPE, "a1-,Z .", "a1-,Z ."},
        {TWEdit::chONLYNUMBER, "a1-,Z .", "1-,"},
        {TWEdit::chONLYNUMBER, "--1,,2", "--1,,2"},  // sign and separator anywhere, any count
        {TWEdit::chONLYALPHA, "a1-,Z .", "aZ"},
        {TWEdit::chNOSYMBOLS, "a1-,Z .", "a1Z "},
        {TWEdit::chONLYNUMERICSYMBOLS, "a1-,Z .9", "19"},
    };
    for (const Case& c : cases) {
        TWEdit e;
        e.setCharacters(c.filter);
        QTest::keyClicks(&e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.expected)) << "filter " << int(c.filter) << " typed " << c.typed;
    }
}

TEST(Edit, UserKeysFireUserChangeSettersDoNot)
{
    TWEdit e;
    Counter changes;
    QObject::connect(&e, &TWEdit::OnUserChange, [&] { changes(); });
    e.setText("abc");
    e.setFieldValue(QString("  def "));
    e.setIniValue("x");
    EXPECT_EQ(changes.n, 0);
    EXPECT_FALSE(e.changedByUser());
    EXPECT_EQ(e.text(), "x");

    // Releasing an arrow key counts as a user change.
    QTest::keyClick(&e, Qt::Key_Left);
    EXPECT_TRUE(e.changedByUser());
    EXPECT_EQ(changes.n, 1);
    e.clearChangedByUser();
    QTest::keyClicks(&e, "yz");
    EXPECT_EQ(changes.n, 3);
    EXPECT_TRUE(e.changedByUser());
}

TEST(Edit, EnterWithHandlerIsSwallowedAndSelectsAll)
{
    TWEdit e;
    e.setText("12345");
    int enters = 0, returns = 0;
    QObject::connect(&e, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(returns, 1);  // no handler: the platform's Enter
    QObject::connect(&e, &TWEdit::OnPressEnter, [&] { ++enters; });
    e.deselect();
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(e.selectedText(), "12345");
}

TEST(Edit, TabIsNeverInsertedAndFiresTabEventsNotUserChange)
{
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* e = new TWEdit;
    auto* other = new TWEdit;
    lay->addWidget(e);
    lay->addWidget(other);
    w.show();
    w.activateWindow();
    e->setFocus();
    int tabs = 0, shiftTabs = 0, changes = 0;
    QObject::connect(e, &TWEdit::OnPressTab, [&] { ++tabs; });
    QObject::connect(e, &TWEdit::OnPressShiftTab, [&] { ++shiftTabs; });
    QObject::connect(e, &TWEdit::OnUserChange, [&] { ++changes; });
    e->setText("ab");
    QTest::keyRelease(e, Qt::Key_Tab);
    QKeyEvent backtab(QEvent::KeyRelease, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(e, &backtab);
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(shiftTabs, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(e->changedByUser());

    // With AcceptTab the Tab stays in the control and is not typed.
    e->setAcceptTab(true);
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(e->text(), "ab");
    EXPECT_EQ(tabs, 2);
    if (QApplication::focusWidget()) {
        EXPECT_EQ(QApplication::focusWidget(), e);
    }
}

TEST(Edit, UpDownHandlersSwallowTheCaretMove)
{
    TWEdit e;
    e.setText("abc");
    e.setCursorPosition(1);
    int ups = 0;
    QObject::connect(&e, &TWEdit::OnPressUp, [&] { ++ups; });
    QTest::keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(e.cursorPosition(), 1);
    int downs = 0;
    QObject::connect(&e, &TWEdit::OnPressDown, [&] { ++downs; });
    QTest::keyClick(&e, Qt::Key_Down);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(e.cursorPosition(), 1);
}

TEST(Edit, PasteFiltersAndLeavesTheClipboardAlone)
{
    QClipboard* cb = QApplication::clipboard();
    TWEdit e;
    e.setCharacters(TWEdit::chONLYNUMERICSYMBOLS);
    int changes = 0;
    QObject::connect(&e, &TWEdit::OnUserChange, [&] { ++changes; });
    cb->setText("12ab,-3");
    e.pasteFiltered();
    EXPECT_EQ(e.text(), "123");
    EXPECT_EQ(cb->text(), "12ab,-3");
    EXPECT_TRUE(e.changedByUser());
    EXPECT_EQ(changes, 0);  // the paste itself fires nothing

    // Ctrl+V goes the same way.
    e.clear();
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.text(), "123");
    EXPECT_EQ(cb->text(), "12ab,-3");

    // A picture on the clipboard pastes nothing but marks the edit.
    TWEdit pic;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    cb->setImage(img);
    pic.pasteFiltered();
    EXPECT_EQ(pic.text(), "");
    EXPECT_TRUE(pic.changedByUser());
}

// A paste the field has no room for would be cut by the line edit: it pastes nothing and says how
// long it was; one that fits goes in whole. The limit's note counts what is typed.
TEST(Edit, PasteThatDoesNotFitIsRefusedAndTheNoteCounts)
{
    QStringList boxes;
    const MessageHook old = SetMessageHook([&](QMessageBox::Icon, const QString& t, QMessageBox::StandardButtons) {
        boxes << t;
        return QMessageBox::Ok;
    });
    QClipboard* cb = QApplication::clipboard();
    TWEdit e;
    QLabel nota;
    e.setMaxLength(10);
    MostrarLimite(&e, &nota, "Depois");
    EXPECT_EQ(nota.text(), "0 de 10 caracteres. Depois");
    const struct {
        const char* antes;
        bool selecionar;
        const char* colado;
        const char* depois;
        const char* caixa;
    } cases[] = {
        {"", false, "0123456789", "0123456789", ""},
        {"", false, "0123456789A", "",
         "O texto colado tem 11 caracteres e não cabe no campo, que guarda até 10: nada "
         "foi colado."},
        {"abcd", false, "0123456", "abcd",
         "O texto colado tem 7 caracteres e não cabe no campo, que guarda até 10 "
         "(cabem mais 6): nada foi colado."},
        {"abcd", true, "0123456789", "0123456789", ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        e.setText(QString::fromUtf8(c.antes));
        if (c.selecionar)
            e.selectAll();
        cb->setText(QString::fromUtf8(c.colado));
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.depois)) << c.colado;
        EXPECT_EQ(boxes, *c.caixa ? QStringList{QString::fromUtf8(c.caixa)} : QStringList()) << c.colado;
        EXPECT_EQ(nota.text(), QStringLiteral("%1 de 10 caracteres. Depois").arg(e.text().size())) << c.colado;
    }
    SetMessageHook(old);
}

TEST(Edit, TextEncrypted)
{
    TWEdit e;
    e.setEncryptFactor(3);
    e.setText("  senha ");
    EXPECT_EQ(e.textEncrypted(), CryptText("senha", 3));
    EXPECT_EQ(e.fieldValue().toString(), CryptText("senha", 3));
    e.setTextEncrypted(CryptText("abc", 3));
    EXPECT_EQ(e.text(), "abc");
    e.setFieldValue(CryptText("Pedro", 3));
    EXPECT_EQ(e.text(), "Pedro");

    // Factor 0: the trimmed text less the characters outside the scrambler's alphabet.
    QChar outside;
    for (QChar c : QString::fromUtf8("€\u2603\u00bf\u0416"))
        if (!crypttext::Alphabet().contains(c)) {
            outside = c;
            break;
        }
    ASSERT_FALSE(outside.isNull());
    TWEdit plain;
    plain.setText(QString(" ab") + outside + "c ");
    EXPECT_EQ(plain.textEncrypted(), "abc");
}

TEST(Edit, DisabledColoursAndLabelFollowing)
{
    QWidget w;
    auto* label = new QLabel("&Nome:", &w);
    auto* e = new TWEdit(&w);
    e->setColorDisabled(QColor(1, 2, 3));
    e->setAssociateLabel(label);
    w.show();
    e->setEnabled(false);
    EXPECT_EQ(e->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_FALSE(label->isEnabled());
    e->setEnabled(true);
    EXPECT_EQ(e->palette().color(QPalette::Base), e->colorEnabled());
    EXPECT_TRUE(label->isEnabled());
    e->hide();
    EXPECT_TRUE(label->isHidden());
    e->show();
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(e->captionText(), "Nome:");
}

TEST(Edit, PasswordEditsAreNotKeptInSettings)
{
    TWEdit e;
    EXPECT_TRUE(e.iniPersistable());
    e.setEchoMode(QLineEdit::Password);
    EXPECT_FALSE(e.iniPersistable());
}

TEST(Edit, FieldValueEmptyIsNull)
{
    TWEdit e;
    EXPECT_FALSE(e.fieldValue().isValid());
    e.setFieldValue(QString("  Ana  "));
    EXPECT_EQ(e.fieldValue().toString(), "Ana");
    e.setText(" ");
    EXPECT_EQ(e.fieldValue().toString(), " ");  // blanks are a value
}

// ---------------------------------------------------------------- look-up combo

namespace {
void fillAB(TWComboBox& c)
{
    c.setItems({"A", "B"});
    c.setItemsValues({"1", "2"});
}
}  // namespace

TEST(ComboBox, ValueTable)
{
    struct Case {
        bool withValues;
        TWComboBox::TValueFrom from;
        bool acceptNotIn;
        const char* set;
        const char* text;
        const char* value;
        int index;
    } cases[] = {
        {true, TWComboBox::vfITEMSVALUES, false, "2", "B", "2", 1},
        {true, TWComboBox::vfITEMSVALUES, false, "3", "", "", -1},  // matches nothing: reads back empty
        {true, TWComboBox::vfITEMSVALUES, true, "3", "", "", -1},
        {false, TWComboBox::vfITEMSVALUES, false, "B", "B", "B", 1},
        {false, TWComboBox::vfITEMSVALUES, false, "C", "", "", -1},
        {false, TWComboBox::vfITEMSVALUES, true, "C", "C", "C", -1},
        {true, TWComboBox::vfITEMS, false, "qualquer", "qualquer", "qualquer", -1},
    };
    for (const Case& c : cases) {
        TWComboBox cb;
        if (c.withValues)
            fillAB(cb);
        else
            cb.setItems({"A", "B"});
        cb.setGetValueFrom(c.from);
        cb.setAcceptValuesNotInCombo(c.acceptNotIn);
        cb.setValue(c.set);
        EXPECT_EQ(cb.text(), c.text) << c.set;
        EXPECT_EQ(cb.value(), c.value) << c.set;
        if (c.from == TWComboBox::vfITEMSVALUES) {
            EXPECT_EQ(cb.itemIndex(), c.index) << c.set;
        }
    }
    // No items at all: the text is the value.
    TWComboBox empty;
    empty.setValue("7");
    EXPECT_EQ(empty.text(), "7");
    EXPECT_EQ(empty.value(), "7");
}

TEST(ComboBox, ItemIndexLeavesValueAndListHelpers)
{
    TWComboBox cb;
    fillAB(cb);
    cb.setValue("1");
    cb.setItemIndex(1);
    EXPECT_EQ(cb.text(), "B");
    EXPECT_EQ(cb.value(), "1");
    cb.setItemIndex(5);
    EXPECT_EQ(cb.text(), "");

    cb.AddItem("C", "3", -1, true, "w");
    EXPECT_EQ(cb.items(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(cb.itemsWork(), QStringList({"w"}));
    EXPECT_EQ(cb.text(), "C");
    EXPECT_EQ(cb.GetValueAsInteger(), 3);
    cb.AddItem("Z", "", 0);
    EXPECT_EQ(cb.items().first(), "Z");
    EXPECT_EQ(cb.itemsValues().size(), 3);  // an empty key is not added
    cb.DeleteItem(0);
    EXPECT_EQ(cb.items(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(cb.itemsValues(), QStringList({"2", "3"}));
    EXPECT_EQ(cb.itemsWork(), QStringList());
    cb.setValue("x");
    EXPECT_EQ(cb.GetValueAsInteger(), 0);
}

TEST(ComboBox, DropDownSizeAndPlacement)
{
    TWComboBox cb;
    cb.setItems({"a", "b", "c"});
    EXPECT_EQ(cb.dropDownHeight(), 3 * 16 + 6);
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QString::number(i);
    cb.setItems(many);
    EXPECT_EQ(cb.dropDownHeight(), 8 * 16 + 6);

    const QRect screen(0, 0, 1920, 1080);
    EXPECT_EQ(DropDownPosition(QRect(100, 200, 150, 20), QSize(150, 134), screen), QPoint(100, 220));
    // Near the bottom it opens above the control.
    EXPECT_EQ(DropDownPosition(QRect(100, 1000, 150, 20), QSize(150, 134), screen), QPoint(100, 1000 - 134));
}

TEST(ComboBox, PickOrderAndNewItem)
{
    TWComboBox cb, follower;
    cb.setItems({"Ana", "Bia", "Novo..."});
    cb.setItemsValues({"10", "20", "++"});
    follower.setItems({"x", "y"});
    follower.setItemsValues({"10", "20"});
    cb.setAssociateWComboBox(&follower);
    QStringList order;
    QObject::connect(&cb, &TWComboBox::OnUserChange, [&] {
        order << QString("change flag=%1 follower=%2").arg(cb.changedByUser()).arg(follower.value());
    });
    QObject::connect(&cb, &TWComboBox::OnUserSelectItem, [&] { order << "select"; });
    cb.show();
    cb.toggleCombo();
    ASSERT_TRUE(cb.isComboOpen());
    cb.pickItem(1);
    EXPECT_EQ(order, QStringList({"change flag=1 follower=20", "select"}));
    EXPECT_EQ(cb.value(), "20");
    EXPECT_FALSE(cb.isComboOpen());

    int newItems = 0;
    QObject::connect(&cb, &TWComboBox::OnNewItem, [&] {
        ++newItems;
        EXPECT_EQ(cb.value(), "");
    });
    cb.pickItem(2);
    EXPECT_EQ(newItems, 1);
    EXPECT_EQ(cb.value(), "");
}

TEST(ComboBox, MouseReleaseOnTheListPicks)
{
    TWComboBox cb;
    fillAB(cb);
    cb.show();
    cb.toggleCombo();
    ASSERT_TRUE(cb.dropDownList());
    TWListBox* list = cb.dropDownList();
    settleEvents();
    ASSERT_TRUE(cb.isComboOpen());
    const QRect r = list->visualItemRect(list->item(1));
    int picks = 0;
    QObject::connect(&cb, &TWComboBox::OnUserSelectItem, [&] { ++picks; });
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(cb.value(), "2");
    EXPECT_EQ(cb.text(), "B");
}

TEST(ComboBox, DrawItemHandedToTheList)
{
    TWComboBox cb;
    fillAB(cb);
    QList<int> drawn;
    cb.setOnDrawItem([&](QPainter*, const QRect&, int index, bool) { drawn << index; });
    cb.show();
    cb.toggleCombo();
    ASSERT_TRUE(cb.dropDownList());
    (void)cb.dropDownList()->grab();
    EXPECT_TRUE(drawn.contains(0));
    EXPECT_TRUE(drawn.contains(1));
}

TEST(ComboBox, KeysWhileOpenAndEnter)
{
    TWComboBox cb;
    fillAB(cb);
    cb.show();
    int enters = 0;
    QObject::connect(&cb, &TWComboBox::OnPressEnter, [&] { ++enters; });
    QTest::keyClick(&cb, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(cb.isComboOpen());
    QTest::keyClick(&cb, Qt::Key_Down);
    QTest::keyClick(cb.panel(), Qt::Key_Down);  // keys that reach the panel go on to the edit
    EXPECT_EQ(cb.itemIndex(), 1);
    EXPECT_EQ(cb.text(), "");  // the highlight moves, the text stays
    QTest::keyClick(&cb, Qt::Key_Return);
    EXPECT_FALSE(cb.isComboOpen());
    EXPECT_EQ(cb.value(), "2");
    EXPECT_EQ(enters, 1);  // the Enter then reaches the closed control too
    QTest::keyClick(&cb, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(&cb, Qt::Key_Escape);
    EXPECT_FALSE(cb.isComboOpen());
    cb.setReadOnly(true);
    cb.toggleCombo();
    EXPECT_FALSE(cb.isComboOpen());

    bool allow = false;
    cb.setReadOnly(false);
    QObject::connect(&cb, &TWComboEdit::OnBeforeOpenCombo, [&](bool* can) { *can = allow; });
    cb.toggleCombo();
    EXPECT_FALSE(cb.isComboOpen());
}

TEST(ComboBox, IncrementalSearch)
{
    TWComboBox cb;
    cb.setItems({"Maria", "Mariana", "Pedro"});
    cb.setItemsValues({"1", "2", "3"});
    int changes = 0;
    QObject::connect(&cb, &TWComboBox::OnUserChange, [&] { ++changes; });
    QTest::keyClicks(&cb, "ma");
    EXPECT_EQ(cb.text(), "maria");
    EXPECT_EQ(cb.selectedText(), "ria");
    EXPECT_EQ(cb.value(), "1");
    EXPECT_EQ(changes, 2);
    // A letter no item continues is typed normally and empties the value.
    QTest::keyClicks(&cb, "x");
    EXPECT_EQ(cb.text(), "max");
    EXPECT_EQ(cb.value(), "");
    EXPECT_TRUE(cb.changedByUser());

    TWComboBox cap;
    cap.setItems({"são paulo", "santos"});
    cap.setCapitalize(true);
    typeText(&cap, QString::fromUtf8("sã"));
    EXPECT_EQ(cap.text(), QString::fromUtf8("São Paulo"));
    EXPECT_EQ(cap.value(), QString::fromUtf8("são paulo"));

    TWComboBox up;
    up.setItems({"Pedro"});
    up.setUpper(true);
    QTest::keyClicks(&up, "pe");
    EXPECT_EQ(up.text(), "PEDRO");

    // With vfITEMS and values not in the list, the value is whatever is typed.
    TWComboBox free;
    free.setItems({"Ana"});
    free.setGetValueFrom(TWComboBox::vfITEMS);
    free.setAcceptValuesNotInCombo(true);
    typeText(&free, QString::fromUtf8("Zé"));
    EXPECT_EQ(free.value(), QString::fromUtf8("Zé"));
}

TEST(ComboBox, RequiredAndCompare)
{
    QWidget form;
    auto* label = new QLabel("Cargo", &form);
    auto* cb = new TWComboBox(&form);
    fillAB(*cb);
    cb->setFieldNotNull(true);
    cb->setGroup(2);
    cb->setAssociateLabel(label);
    EXPECT_EQ(TWMissingRequiredMessage(&form, 2), QString::fromUtf8("O seguintes campos são obrigatórios:\n\nCargo\n"));
    EXPECT_EQ(TWMissingRequiredMessage(&form, 1), "");
    cb->setFieldValue(QString(" 1 "));
    EXPECT_EQ(TWMissingRequiredMessage(&form, 2), "");
    cb->compareFieldValue(QString("1"));
    EXPECT_EQ(cb->value(), "1");
    cb->compareFieldValue(QString("2"));
    EXPECT_EQ(cb->value(), "");
}

// ---------------------------------------------------------------- calculator combo

TEST(ComboCalc, DisplayTable)
{
    struct Case {
        TWComboCalc::TComboCalcFormat fmt;
        double v;
        bool hide;
        bool nullIfZero;
        const char* shown;
    } cases[] = {
        {TWComboCalc::dfMoney, 1234567.5, false, false, "1.234.567,50"},
        {TWComboCalc::dfMoney, -0.5, false, false, "-0,50"},
        {TWComboCalc::dfMoney, -5, true, false, "5,00"},
        {TWComboCalc::dfMoneyEx, 1.2345, false, false, "1,2345"},
        {TWComboCalc::dfMoneyEx, 1.5, false, false, "1,50"},
        {TWComboCalc::dfMoneyEx, 3, false, false, "3,00"},
        {TWComboCalc::dfDecimalTwo, 1234.567, false, false, "1234,57"},
        {TWComboCalc::dfDecimalThree, -1.5, false, false, "-1,500"},
        {TWComboCalc::dfDecimalFour, 0.1234, false, false, "0,1234"},
        {TWComboCalc::dfGeneral, 2.5, false, false, "2,5"},
        {TWComboCalc::dfMoney, 0, false, true, ""},
        {TWComboCalc::dfMoney, 0, false, false, "0,00"},
    };
    for (const Case& c : cases) {
        TWComboCalc cc;
        cc.setDisplayFormat(c.fmt);
        cc.setHideSignal(c.hide);
        cc.setNullIfZero(c.nullIfZero);
        cc.setValue(CurrencyFromDouble(c.v));
        EXPECT_EQ(cc.text(), c.shown) << c.v;
    }
}

TEST(ComboCalc, TypingRuleAndHiddenSign)
{
    TWComboCalc cc;
    struct Case {
        const char* text;
        TCurrency value;
    } cases[] = {
        {"12,5", 125000}, {"(12,50)", -125000}, {"1.234,56", 12345600}, {"abc", 0}, {"-3", -30000}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cc.readText(c.text), c.value) << c.text;

    cc.setHideSignal(true);
    cc.setValue(-50000);
    EXPECT_EQ(cc.text(), "5,00");
    EXPECT_EQ(cc.defaultSignal(), TWComboCalc::dsNegative);
    int changes = 0;
    QObject::connect(&cc, &TWComboCalc::OnUserChange, [&] { ++changes; });
    cc.selectAll();
    QTest::keyClicks(&cc, "7");
    EXPECT_EQ(cc.value(), -70000);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(cc.changedByUser());
    EXPECT_EQ(cc.fieldValue().toString(), "-7.0000");
}

TEST(ComboCalc, PadSequences)
{
    struct Case {
        std::vector<int> keys;
        const char* text;
        TCurrency value;
    } cases[] = {
        {{1, 2, TWComboCalc::padAdd, 3, TWComboCalc::padEquals}, "15,00", 150000},
        {{1, 5, TWComboCalc::padDiv, 0, TWComboCalc::padEquals}, "0,00", 0},  // no error for a division by zero
        {{0, TWComboCalc::padComma, 5}, "0,5", 5000},
        {{TWComboCalc::padComma, 5}, "0,5", 5000},
        {{1, TWComboCalc::padComma, 5, TWComboCalc::padSign}, "-1,5", -15000},
        {{1, TWComboCalc::padComma, 5, TWComboCalc::padSign, TWComboCalc::padComma}, "-1,5", -15000},
        {{0, 7}, "7", 70000},
        {{9, 8, TWComboCalc::padBack}, "9", 90000},
        {{9, TWComboCalc::padClear}, "", 0},
        {{6, TWComboCalc::padMul, 7, TWComboCalc::padEquals}, "42,00", 420000},
        {{6, TWComboCalc::padSub, 7, TWComboCalc::padEquals}, "-1,00", -10000},
        {{4, TWComboCalc::padEquals}, "4,00", 40000},
    };
    for (const Case& c : cases) {
        TWComboCalc cc;
        cc.show();
        cc.setText("");
        cc.toggleCombo();
        int changes = 0;
        QObject::connect(&cc, &TWComboCalc::OnUserChange, [&] { ++changes; });
        for (int k : c.keys)
            cc.padPress(k);
        EXPECT_EQ(cc.text(), c.text) << c.text;
        EXPECT_EQ(cc.value(), c.value) << c.text;
        EXPECT_EQ(changes, int(c.keys.size()));
        EXPECT_TRUE(cc.changedByUser());
    }
}

TEST(ComboCalc, PadOperatorOnNoNumberRaisesAndPadButtonsWork)
{
    TWComboCalc cc;
    cc.show();
    cc.setText("abc");
    cc.toggleCombo();
    EXPECT_THROW(cc.padPress(TWComboCalc::padAdd), WError);
    EXPECT_TRUE(cc.isComboOpen());
    cc.padPress(TWComboCalc::padClear);
    // The pad's own buttons.
    auto* seven = cc.panel()->findChild<QToolButton*>("SelButton1");
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->text(), "7");
    QTest::mouseClick(seven, Qt::LeftButton);
    EXPECT_EQ(cc.text(), "7");
    auto* equals = cc.panel()->findChild<QToolButton*>("SelButton19");
    ASSERT_TRUE(equals);
    QTest::mouseClick(equals, Qt::LeftButton);
    EXPECT_FALSE(cc.isComboOpen());
    EXPECT_EQ(cc.value(), 70000);
}

TEST(ComboCalc, RequiredZero)
{
    QWidget form;
    auto* label = new QLabel("Valor", &form);
    auto* cc = new TWComboCalc(&form);
    cc->setFieldNotNull(true);
    cc->setAssociateLabel(label);
    EXPECT_NE(TWMissingRequiredMessage(&form, 0), "");
    cc->setValue(1);
    EXPECT_EQ(TWMissingRequiredMessage(&form, 0), "");
    cc->setFieldValue(QVariant(12.34567));
    EXPECT_EQ(cc->value(), 123457);
    cc->setFieldValue(QString("99.5"));
    EXPECT_EQ(cc->value(), 995000);
}

// ---------------------------------------------------------------- date combo

TEST(ComboDate, ReadingTable)
{
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {
        {"31/12/1949", QDate(1949, 12, 31)},  // birth dates before 1950 are dates
        {"01/01/1950", QDate(1950, 1, 1)},
        {"1/1/1900", QDate(1900, 1, 1)},
        {"31/12/1899", QDate()},
        {"31/02/2024", QDate()},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"", QDate()},
        {"12/2024", QDate()},
    };
    for (const Case& c : cases) {
        TWComboDate d;
        d.setText(c.text);
        EXPECT_EQ(d.date(), c.date) << c.text;
    }
    TWComboDate d;
    d.setDate(QDate(2019, 3, 5));
    EXPECT_EQ(d.text(), "05/03/2019");
    EXPECT_EQ(d.GetDateText(), "05/03/2019");
    d.setDate(QDate());
    EXPECT_EQ(d.text(), "");
}

TEST(ComboDate, MistypedDateIsRefusedNotWrittenAsNull)
{
    QWidget form;
    auto* label = new QLabel("Nascimento", &form);
    auto* d = new TWComboDate(&form);
    d->setAssociateLabel(label);
    EXPECT_FALSE(d->fieldValue().isValid());
    d->setText("31/02/2024");
    try {
        d->fieldValue();
        FAIL() << "no error";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("A data \"31/02/2024\" em \"Nascimento\" não é válida."));
    }
    d->setFieldValue(QDate(1940, 5, 1));
    EXPECT_EQ(d->fieldValue().toDate(), QDate(1940, 5, 1));
    d->setFieldValue(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
    EXPECT_EQ(d->date(), QDate(2020, 1, 2));
}

TEST(ComboDate, AutoCompletion)
{
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"05032024", "05/03/2024"},
        {"5/3/2024", "05/03/2024"},
        {"05/3/2024", "05/03/2024"},
        {"05/03/2024", "05/03/2024"},  // a slash typed after the completed one is not doubled
    };
    for (const Case& c : cases) {
        TWComboDate d;
        int changes = 0;
        QObject::connect(&d, &TWComboDate::OnUserChange, [&] { ++changes; });
        QTest::keyClicks(&d, c.typed);
        EXPECT_EQ(d.text(), c.shown) << c.typed;
        EXPECT_EQ(d.date(), QDate(2024, 3, 5)) << c.typed;
        EXPECT_GE(changes, 8);
        EXPECT_TRUE(d.changedByUser());
    }
    TWComboDate off;
    off.setAutoComplete(false);
    QTest::keyClicks(&off, "0503");
    EXPECT_EQ(off.text(), "0503");
}

TEST(ComboDate, CalendarDropDown)
{
    TWComboDate d;
    d.show();
    d.setDateMonth(7);
    d.setDateYear(2021);
    EXPECT_EQ(d.startDate(), QDate(2021, 7, 1));
    d.setText("xx");
    EXPECT_EQ(d.startDate(), QDate::currentDate());
    d.setText("10/10/2010");
    d.toggleCombo();
    ASSERT_TRUE(d.calendar());
    EXPECT_EQ(d.calendar()->dateCalendar(), QDate(2010, 10, 10));
    EXPECT_EQ(d.panel()->size(), QSize(173, 154));
    int changes = 0;
    QObject::connect(&d, &TWComboDate::OnUserChange, [&] { ++changes; });
    const QPoint cell = d.calendar()->model().cellOf(QDate(2010, 10, 20));
    d.calendar()->clickCell(cell.y(), cell.x());
    EXPECT_EQ(d.date(), QDate(2010, 10, 20));
    EXPECT_FALSE(d.isComboOpen());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(d.changedByUser());
}

// ---------------------------------------------------------------- file combo

TEST(ComboFile, DialogChoiceAndCancel)
{
    TWComboFile f;
    TWFileDialogRequest seen;
    QString answer = "/dados/afd/arquivo.txt";
    TWFileDialogHook old = SetFileDialogHook([&](const TWFileDialogRequest& r) {
        seen = r;
        return answer;
    });
    int after = 0;
    QObject::connect(&f, &TWComboFile::OnAfterSelectFile, [&] { ++after; });
    f.setInitialDir("/inicio");
    f.setFilter("Texto|*.txt");
    f.toggleCombo();
    EXPECT_EQ(seen.title, "Selecione o Arquivo");
    EXPECT_EQ(seen.initialDir, "/inicio");
    EXPECT_EQ(f.fileName(), "/dados/afd/arquivo.txt");
    EXPECT_TRUE(f.changedByUser());
    EXPECT_EQ(after, 1);
    f.toggleCombo();
    EXPECT_EQ(seen.initialDir, "/dados/afd");  // the folder of the current name
    answer.clear();
    f.clearChangedByUser();
    f.toggleCombo();
    EXPECT_EQ(f.fileName(), "/dados/afd/arquivo.txt");
    EXPECT_FALSE(f.changedByUser());
    EXPECT_EQ(after, 2);
    f.setDialogType(TWComboFile::dtDir);
    f.toggleCombo();
    EXPECT_TRUE(seen.folder);
    SetFileDialogHook(old);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
