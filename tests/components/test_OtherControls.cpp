// Check and radio buttons, spin edit, memo, lists, hour editor, labels, row components and the
// contract's persistence and required-field rules, driven with key and mouse events.

#include "ControlsTestSupport.h"

#include "TWCheckBox.h"
#include "TWComboBox.h"
#include "TWComboDate.h"
#include "TWComboFile.h"
#include "TWEdit.h"
#include "TWFileDialogs.h"
#include "TWHour.h"
#include "TWIndice.h"
#include "TWLabel.h"
#include "TWListBox.h"
#include "TWMemo.h"
#include "TWRegistry.h"
#include "TWSpinEdit.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// ---------------------------------------------------------------- check box and radio button

TEST(CheckBox, ValueTable)
{
    // One row holds the two texts and the null rule, the text written, and the expected state and
    // read-back. What is read need not equal what was set: with nullIsFalse an empty text becomes
    // unchecked and reads "0", while "x" matches neither text, grays the box and reads empty.
    struct Case {
        const char* checked;
        const char* unchecked;
        bool nullIsFalse;
        const char* set;
        Qt::CheckState state;
        const char* read;
    } cases[] = {
        {"1", "0", true, "1", Qt::Checked, "1"},
        {"1", "0", true, "0", Qt::Unchecked, "0"},
        {"1", "0", true, "", Qt::Unchecked, "0"},
        {"1", "0", true, "x", Qt::PartiallyChecked, ""},
        {"1", "0", false, "", Qt::PartiallyChecked, ""},
        {"True", "False", true, "true", Qt::PartiallyChecked, ""},  // exact, case-sensitive
        {"X", "X", true, "X", Qt::Checked, "X"},                    // ValueChecked is tested first
    };
    // Each row gets a new box, and its texts and null rule are set before setValue(), which uses
    // them to choose the state.
    for (const Case& c : cases) {
        TWCheckBox cb;
        cb.setValueChecked(c.checked);
        cb.setValueUnchecked(c.unchecked);
        cb.setNullIsFalse(c.nullIsFalse);
        cb.setValue(c.set);
        EXPECT_EQ(cb.checkState(), c.state) << c.set;
        EXPECT_EQ(cb.value(), c.read) << c.set;
    }
}

TEST(CheckBox, UserClicksAndColumnValues)
{
    TWCheckBox cb("Ativo");
    cb.show();
    int changes = 0;
    // Connected before the three assignments from code below, so the zero count proves that
    // setChecked(), setValue() and setFieldValue() neither fire OnUserChange nor mark the box as
    // changed by the user.
    QObject::connect(&cb, &TWCheckBox::OnUserChange, [&] { ++changes; });
    cb.setChecked(true);
    cb.setValue("False");
    cb.setFieldValue(1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(cb.changedByUser());
    EXPECT_TRUE(cb.isChecked());  // a flag column: 1 is ValueChecked

    // "?" matches neither text, so the box starts grayed. From there the clicks go checked,
    // unchecked, checked, with one OnUserChange for each.
    cb.setValue("?");
    QTest::mouseClick(&cb, Qt::LeftButton);
    EXPECT_EQ(cb.checkState(), Qt::Checked);  // the user never reaches grayed
    QTest::mouseClick(&cb, Qt::LeftButton);
    EXPECT_EQ(cb.checkState(), Qt::Unchecked);
    QTest::mouseClick(&cb, Qt::LeftButton);
    EXPECT_EQ(cb.checkState(), Qt::Checked);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(cb.changedByUser());
    // The space bar takes the same path as a click: it is the fourth change and turns the checked
    // box off.
    QTest::keyClick(&cb, Qt::Key_Space);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(cb.checkState(), Qt::Unchecked);

    // The column value follows the state: unchecked gives 0, checked gives 1, and grayed gives an
    // invalid QVariant, which stands for no value.
    EXPECT_EQ(cb.fieldValue(), QVariant(0));
    cb.setChecked(true);
    EXPECT_EQ(cb.fieldValue(), QVariant(1));
    cb.setValue("?");
    EXPECT_FALSE(cb.fieldValue().isValid());
    // With "S" as the checked text the box can still be checked on screen; only the conversion to
    // a column value throws.
    cb.setValueChecked("S");
    cb.setChecked(true);
    EXPECT_THROW(cb.fieldValue(), WError);  // no truth text: the save is refused

    // Compare mode: a differing row grays the box, an equal one keeps it.
    TWCheckBox cmp;
    // The first row is loaded with setFieldValue(), and it is the value that the
    // compareFieldValue() calls are measured against.
    cmp.setFieldValue(1);
    cmp.compareFieldValue(1);
    EXPECT_EQ(cmp.checkState(), Qt::Checked);
    cmp.compareFieldValue(0);
    EXPECT_EQ(cmp.checkState(), Qt::PartiallyChecked);
}

TEST(CheckBox, OwnLayoutPaintsAndTakesClicksEverywhere)
{
    TWCheckBox cb("Um texto longo que quebra em duas linhas");
    cb.resize(120, 48);
    cb.setWordWrap(true);
    cb.setVerAlignment(TButtonLook::vaBottom);
    cb.setHorAlignment(TButtonLook::haRight);
    cb.show();
    EXPECT_FALSE(cb.grab().toImage().isNull());
    // The point is in the top right corner of the 120 by 48 box, while the alignment is bottom, so
    // the whole widget has to take the click and not just the drawn content.
    QTest::mouseClick(&cb, Qt::LeftButton, {}, QPoint(118, 2));
    EXPECT_TRUE(cb.isChecked());
    EXPECT_TRUE(cb.changedByUser());

    TWCheckBox button("Filtro");
    button.resize(80, 24);
    button.setLikeButton(true);
    button.show();
    // The unchecked picture is taken first as the reference; the same button is then grabbed again
    // after nothing but its checked state has changed.
    const QImage up = button.grab().toImage();
    button.setChecked(true);
    EXPECT_NE(button.grab().toImage(), up);  // a checked push-like box looks pressed

    TWRadioButton rb("Opção");
    rb.resize(100, 40);
    rb.setVerAlignment(TButtonLook::vaTop);
    rb.show();
    EXPECT_FALSE(rb.grab().toImage().isNull());
    // As with the check box, the click lands away from the aligned content: near the bottom of a
    // button whose look is aligned to the top.
    QTest::mouseClick(&rb, Qt::LeftButton, {}, QPoint(95, 35));
    EXPECT_TRUE(rb.isChecked());
}

TEST(RadioButton, ColumnTextsAndRequired)
{
    QWidget form;
    auto* label = new QLabel("Sexo", &form);
    auto* m = new TWRadioButton("M", &form);
    auto* f = new TWRadioButton("F", &form);
    m->setValueChecked("M");
    f->setValueChecked("F");
    // The same tag field and group make the two buttons alternatives for one column.
    for (auto* rb : {m, f}) {
        rb->setTagField("SEXO");
        rb->setGroup(1);
    }
    // Only this button is required and has a label, yet the check also looks at its siblings: once
    // the other button is checked, the message is empty.
    m->setFieldNotNull(true);
    m->setAssociateLabel(label);
    EXPECT_EQ(TWMissingRequiredMessage(&form, 1), QString::fromUtf8("O seguintes campos são obrigatórios:\n\nSexo\n"));
    // The trailing blank, as a char(n) column delivers it, is ignored in the match with "F". Both
    // buttons receive the same column value and each decides for itself.
    f->setFieldValue(QString("F "));
    m->setFieldValue(QString("F "));
    EXPECT_TRUE(f->isChecked());
    EXPECT_FALSE(m->isChecked());
    EXPECT_EQ(TWMissingRequiredMessage(&form, 1), "");  // another button of the parent is checked
    EXPECT_EQ(f->fieldValue().toString(), "F");
    EXPECT_FALSE(m->fieldValue().isValid());  // an unchecked button writes nothing
    // A null text differs from an empty one here: the settings round trip further down skips null
    // values when it saves.
    EXPECT_TRUE(m->iniValue().isNull());

    // A button of a negative group is checked for every group.
    f->setCheckedState(false);
    // The other button was just unchecked, so the column has no value again. Group 7 belongs to
    // neither button, and the message can only come from the negative group.
    m->setGroup(-1);
    EXPECT_NE(TWMissingRequiredMessage(&form, 7), "");

    // Flag columns: checked when the truth equals that of ValueChecked.
    TWRadioButton yes, no;
    // With auto-exclusion off, each result depends only on that button's own ValueChecked and not
    // on the other button.
    yes.setAutoExclusive(false);
    no.setAutoExclusive(false);
    yes.setValueChecked("1");
    no.setValueChecked("0");
    // Zero is false. "1" is true, so the first button stays off; "0" is false as well, so the
    // second goes on.
    yes.setFieldValue(0);
    no.setFieldValue(0);
    EXPECT_FALSE(yes.isChecked());
    EXPECT_TRUE(no.isChecked());
    // "-1" also counts as true, so a true column value checks this button.
    yes.setValueChecked("-1");
    yes.setFieldValue(true);
    EXPECT_TRUE(yes.isChecked());

    // A column of codes: one button per code, whatever the code's truth.
    for (int code : {1, 2}) {
        // Comparing truth alone would fail here: for code 2 both "1" and "2" are true, and both
        // buttons would be checked. The code itself has to match, so only the second one is.
        TWRadioButton one, two;
        one.setAutoExclusive(false);
        two.setAutoExclusive(false);
        one.setValueChecked("1");
        two.setValueChecked("2");
        one.setFieldValue(code);
        two.setFieldValue(code);
        EXPECT_EQ(one.isChecked(), code == 1) << code;
        EXPECT_EQ(two.isChecked(), code == 2) << code;
    }

    form.show();
    int changes = 0;
    // The field values set earlier came from code; the mouse click is the first change by the
    // user, so it gives exactly one signal.
    QObject::connect(m, &TWRadioButton::OnUserChange, [&] { ++changes; });
    QTest::mouseClick(m, Qt::LeftButton);
    EXPECT_TRUE(m->isChecked());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m->changedByUser());
}

// ---------------------------------------------------------------- spin edit

TEST(SpinEdit, InfinityDigitsAndCancelledKeys)
{
    TWSpinEdit s;
    s.show();
    // Limits are held to the signed 16-bit range, so 40000 becomes 32767 and -40000 becomes
    // -32768.
    s.setMax(40000);
    EXPECT_EQ(s.max(), 32767);
    s.setMin(-40000);
    EXPECT_EQ(s.min(), -32768);
    // Zero is then shown as the infinity sign, but only in the text: position() still returns 0.
    s.setZeroIsInfinite(true);
    int changes = 0;
    QObject::connect(&s, &TWSpinEdit::OnUserChange, [&] { ++changes; });
    s.setPosition(0);
    EXPECT_EQ(s.shownText(), QString::fromUtf8("\u221e"));
    EXPECT_EQ(changes, 0);
    // A step counts as a change by the user, unlike setPosition(). It leads from 0 to 1, so the
    // sign gives way to a digit.
    s.stepBy(1);  // the up-down
    EXPECT_EQ(s.shownText(), "1");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(s.changedByUser());
    s.setPosition(0);
    EXPECT_EQ(s.shownText(), QString::fromUtf8("\u221e"));
    EXPECT_EQ(s.position(), 0);

    TWSpinEdit d;
    d.show();
    // The editor is emptied first so that the typed keys alone make the number: "4", then "a"
    // dropped, then "2" gives 42.
    d.editor()->clear();
    QTest::keyClicks(&d, "4a2");  // letters are cancelled
    EXPECT_EQ(d.shownText(), "42");
    EXPECT_EQ(d.position(), 42);
    EXPECT_TRUE(d.changedByUser());
    // The default is the fallback for a stored text that is not a number: "x" gives 7. When the
    // default cannot be read either, as with "y", the position falls to 0.
    d.setIniDefault("7");
    d.setIniValue("x");
    EXPECT_EQ(d.position(), 7);
    d.setIniDefault("y");
    d.setIniValue("x");
    EXPECT_EQ(d.position(), 0);
}

// ---------------------------------------------------------------- memo and lists

TEST(Memo, DroppedFilesInOrderAndTypedCharacters)
{
    TWMemo m;
    m.setAcceptFiles(true);
    m.show();
    QStringList got;
    QObject::connect(&m, &TWMemo::OnFileDrop, [&](const QStringList& files) { got = files; });
    // The events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData md;
    md.setUrls(
        {QUrl::fromLocalFile("/tmp/c.txt"), QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    // Drag and drop events of a scroll area arrive at its viewport, so they are sent there and not
    // to the memo itself.
    QApplication::sendEvent(m.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.viewport(), &drop);
    // The files come out as they were dropped, c, a, b, and are not sorted by name.
    EXPECT_EQ(got, QStringList({"/tmp/c.txt", "/tmp/a.txt", "/tmp/b.txt"}));

    m.setText("linha");
    EXPECT_FALSE(m.changedByUser());
    QTest::keyClicks(&m, "y");
    EXPECT_TRUE(m.changedByUser());
    // The stored form ends every line with a semicolon. Reading "a;b;" treats the last one as an
    // end mark and not as a separator, so no empty third line appears.
    m.setPlainText("um\ndois");
    EXPECT_EQ(m.iniValue(), "um;dois;");
    m.setIniValue("a;b;");
    EXPECT_EQ(m.toPlainText(), "a\nb");
}

TEST(CheckListBox, CheckedIndexes)
{
    TWCheckListBox l;
    for (int i = 0; i < 5; ++i)
        l.AddItem(QString("item %1").arg(i), QString::number(i));
    // "***" checks every item, and an empty text unchecks them all. What is read back is always a
    // list of indexes, never the stars.
    l.SetCheckedIndexes("***");
    EXPECT_EQ(l.CheckedIndexes(), "0;1;2;3;4;");
    l.SetCheckedIndexes("");
    EXPECT_EQ(l.CheckedIndexes(), "");
    // An entry that is not a number is skipped and the rest still count. The final semicolon is
    // optional on input but present on output, so "1;x;3" reads back as "1;3;".
    l.SetCheckedIndexes("1;x;3");
    EXPECT_EQ(l.CheckedIndexes(), "1;3;");
    l.SetCheckedIndexes("0;3;");
    EXPECT_EQ(l.CheckedIndexes(), "0;3;");
    EXPECT_EQ(l.itemsValues().size(), 5);
}

TEST(ListBox, SelectionColour)
{
    TWListBox l;
    EXPECT_EQ(l.colorSelection(), QColor(185, 207, 244));
    l.setItems({"a", "b"});
    l.resize(100, 60);
    // A row is selected before the grab so that painting goes through the selected item too.
    l.setCurrentRow(1);
    QImage img = l.grab().toImage();
    EXPECT_FALSE(img.isNull());
}

// ---------------------------------------------------------------- hour editor

TEST(Hour, ReadBackAndSetter)
{
    TWHour h;
    int changes = 0;
    QObject::connect(&h, &TWHour::OnChange, [&] { ++changes; });
    // Text is normalised on reading: "7:5" gains a zero in the minutes, and "8" without minutes
    // becomes "8:00". Hours may pass 23, and an empty text stays empty instead of turning into
    // 0:00.
    struct Case {
        const char* set;
        const char* read;
    } cases[] = {
        {"125:30", "125:30"}, {"7:5", "7:05"}, {"0:00", "0:00"}, {"", ""}, {"8", "8:00"}, {"999:59", "999:59"},
    };
    for (const Case& c : cases) {
        // Clearing first keeps the parts of the previous row from passing for the result of this
        // one, since an unreadable text leaves the parts as they are.
        h.setHour("");
        h.setHour(c.set);
        EXPECT_EQ(h.hour(), c.read) << c.set;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(h.changedByUser());
    h.setHour("3:15");
    h.setHour("x:20");  // unreadable: the parts stay
    EXPECT_EQ(h.hour(), "3:15");
    h.setHour("8:5");  // minutes always read as two digits
    EXPECT_EQ(h.hourEdit()->text(), "8");
    EXPECT_EQ(h.minuteEdit()->text(), "05");
    h.setHour("");
    EXPECT_EQ(h.hourEdit()->text(), "");
    EXPECT_EQ(h.minuteEdit()->text(), "");
}

TEST(Hour, MaxLimitsTable)
{
    // The limit of each part depends on the other part. With Max 99:30 and 10:45 shown, the hour
    // may reach only 98, because 99:45 would pass Max, while the minutes may go to 59. With 99:15
    // shown, the hour may be 99 but the minutes stop at 30.
    struct Case {
        const char* max;
        const char* hour;
        int hourMax;
        int minuteMax;
        const char* after;
    } cases[] = {
        {"23:59", "5:10", 23, 59, "5:10"},   {"23:59", "23:10", 23, 59, "23:10"}, {"99:30", "10:45", 98, 59, "10:45"},
        {"99:30", "99:15", 99, 30, "99:15"}, {"10:00", "25:00", 10, 0, "10:00"},  // a larger hour drops to Max
    };
    for (const Case& c : cases) {
        TWHour h;
        // The hour is set before Max so that setMax() meets an existing value and has to bring it
        // into range, as with 25:00 and Max 10:00.
        h.setHour(c.hour);
        h.setMax(c.max);
        EXPECT_EQ(h.hourMaximum(), c.hourMax) << c.max << " " << c.hour;
        EXPECT_EQ(h.minuteMaximum(), c.minuteMax) << c.max << " " << c.hour;
        EXPECT_EQ(h.hour(), c.after) << c.max << " " << c.hour;
    }
    TWHour bad;
    bad.setMax("23:59");
    bad.setMax("abc");  // ignored
    EXPECT_EQ(bad.max(), "23:59");
    EXPECT_EQ(bad.hourMaximum(), 23);
    TWHour small;
    // Under one hour the only possible hour is 0, so the hour part has nothing to edit and is
    // disabled.
    small.setMax("0:15");
    EXPECT_FALSE(small.hourPart()->isEnabled());
}

TEST(Hour, UserEditsFillTheEmptyPartAndFireOnChange)
{
    TWHour h;
    h.show();
    h.setHour("");
    int changes = 0;
    QObject::connect(&h, &TWHour::OnChange, [&] { ++changes; });
    // Typing in one part of an empty editor also puts 0 in the hour, yet both changes are reported
    // by a single OnChange.
    QTest::keyClicks(h.minuteEdit(), "5");
    EXPECT_EQ(h.hourEdit()->text(), "0");
    EXPECT_EQ(h.hour(), "0:05");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(h.changedByUser());
    EXPECT_FALSE(h.resetWithGroup());
    QTest::keyClick(h.hourEdit(), Qt::Key_Up);
    EXPECT_EQ(h.hour(), "1:05");
    EXPECT_EQ(changes, 2);
    // At 1:05 with Max 1:30, one more hour would give 2:05, so the Up key leaves the value alone.
    h.setMax("1:30");
    QTest::keyClick(h.hourEdit(), Qt::Key_Up);
    EXPECT_EQ(h.hour(), "1:05");  // at the hour maximum
}

TEST(Hour, DateHourAndColumnValues)
{
    TWHour h;
    h.setHour("8:30");
    // Without a date of its own, the hour is placed on 1 January 1900, and the column value uses
    // the same day.
    EXPECT_EQ(h.dateHour(), QDateTime(QDate(1900, 1, 1), QTime(8, 30)));
    EXPECT_EQ(h.fieldValue(), QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30))));
    // 24:00 is no time of day, so no date-time can be made of it and the column value is invalid.
    // The long format writes the hour as text instead, which is why the same value works there.
    h.setHour("24:00");
    EXPECT_FALSE(h.dateHour().isValid());
    EXPECT_FALSE(h.fieldValue().isValid());
    h.setHourFormat(TWHour::hfHourLong);
    EXPECT_EQ(h.fieldValue().toString(), "24:00");
    // Blanks around a text column are trimmed, and hours beyond one day are kept.
    h.setFieldValue(QString(" 130:15 "));
    EXPECT_EQ(h.hour(), "130:15");
    h.setHourFormat(TWHour::hfHour);
    h.setFieldValue(QDateTime(QDate(1900, 1, 1), QTime(7, 5)));
    EXPECT_EQ(h.hour(), "7:05");
    // In this format the date is part of the value: 6 May 2024 has to come back with the hour, not
    // the 1900 day used above.
    h.setHourFormat(TWHour::hfDateHour);
    h.setDateHour(QDateTime(QDate(2024, 5, 6), QTime(22, 10)));
    EXPECT_EQ(h.date(), QDate(2024, 5, 6));
    EXPECT_EQ(h.fieldValue().toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(22, 10)));
    // Clearing in this format leaves 0:00, unlike setHour(""), which empties both parts.
    h.clearValue();
    EXPECT_EQ(h.hour(), "0:00");
}

// ---------------------------------------------------------------- labels

TEST(Label, DisabledLabelStillClicksAndMouseOver)
{
    TWLabel l("Abrir");
    l.resize(80, 20);
    l.show();
    l.setProcessMouseOver(true);
    l.setColorDisabled(QColor(9, 9, 9));
    int clicks = 0;
    QObject::connect(&l, &TWLabel::OnClick, [&] { ++clicks; });
    // The font is copied before the pointer enters, because disabling must restore exactly this
    // one after the underline.
    const QFont normal = l.font();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&l, &enter);
    EXPECT_TRUE(l.isMouseOver());
    EXPECT_TRUE(l.font().underline());
    // Disabling while the pointer is over the label has to end the hover state at once, as no
    // leave event is sent here.
    l.setLabelEnabled(false);
    EXPECT_FALSE(l.isMouseOver());
    EXPECT_EQ(l.font(), normal);
    EXPECT_EQ(l.textColor(), QColor(9, 9, 9));
    QApplication::sendEvent(&l, &enter);
    EXPECT_FALSE(l.isMouseOver());  // nothing while disabled
    EXPECT_TRUE(l.isEnabled());     // the widget itself stays enabled
    // Qt gives no mouse events to a disabled widget. The click arrives because
    // setLabelEnabled(false) changes only the label's own flag and colour.
    QTest::mouseClick(&l, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // The loop goes over pointers to setters, so each frame option is painted alone on a new
    // label.
    for (auto draw : {&TWLabel::setDrawBorder, &TWLabel::setDrawLineBottom, &TWLabel::setDrawLineRight}) {
        TWLabel framed("Seção");
        framed.resize(120, 20);
        (framed.*draw)(true);
        EXPECT_FALSE(framed.grab().toImage().isNull());
    }

    TWLabel money;
    // The format is set before the value, and the text "1234.5" with its decimal point is shown
    // with a Brazilian thousands point and decimal comma.
    money.setLabelFormat(TWLabel::lfMoney);
    money.setFieldValue(QString("1234.5"));
    EXPECT_EQ(money.text(), "R$ 1.234,50");
}

TEST(LabelMoney, CaptionTable)
{
    // Negative amounts stand in parentheses, unless showSignal puts a sign after the amount
    // instead. Without formated the "R$" is left out. Negative is dark red, zero grey, and null a
    // black dash. Extra decimals are cut towards zero, so 1.239 gives 1,23 and -1.239 gives
    // (1,23).
    struct Case {
        double v;
        bool isNull;
        bool showSignal;
        bool formated;
        const char* prefix;
        const char* caption;
        QColor color;
    } cases[] = {
        {0, true, false, true, "", "-", QColor(0, 0, 0)},
        {1.239, false, false, true, "", "R$ 1,23", QColor(0, 0, 0)},
        {-5, false, false, true, "", "(R$ 5,00)", QColor(128, 0, 0)},
        {-5, false, true, true, "", "R$ 5,00 -", QColor(128, 0, 0)},
        {5, false, true, true, "", "R$ 5,00 +", QColor(0, 0, 0)},
        {0, false, false, true, "", "R$ 0,00", QColor(128, 128, 128)},
        {10, false, false, true, "Saldo", "Saldo R$ 10,00", QColor(0, 0, 0)},
        {1234.5, false, false, false, "", "1.234,50", QColor(0, 0, 0)},
        {-1.239, false, false, false, "", "(1,23)", QColor(128, 0, 0)},
    };
    for (const Case& c : cases) {
        TWLabelMoney m;
        m.setShowSignal(c.showSignal);
        m.setFormated(c.formated);
        m.setPrefix(c.prefix);
        m.setValue(CurrencyFromDouble(c.v));
        if (c.isNull)
            m.setIsNull(true);
        EXPECT_EQ(m.text(), QString::fromUtf8(c.caption)) << c.v;
        EXPECT_EQ(m.textColor(), c.color) << c.v;
    }
    TWLabelMoney m;
    m.setValue(CurrencyFromDouble(1.239));
    // The amount is an integer with four decimal places: 1.239 would be 12390, and cut to cents it
    // is 12300.
    EXPECT_EQ(m.value(), 12300);  // cut to whole cents
    m.setIsNull(true);
    EXPECT_EQ(m.value(), 0);
    EXPECT_FALSE(m.fieldValue().isValid());
}

TEST(FileSelection, CaptionAndKeptFolder)
{
    testui::SettingsFolder folder;
    TWFileSelection fs;
    EXPECT_EQ(fs.text(), "Selecione o Arquivo");
    TWFileDialogRequest seen;
    // The hook answers in place of a real dialog and keeps the request for the checks. It refers
    // to a local variable and is shared by all selections, so the previous hook is saved here and
    // put back before the test ends.
    TWFileDialogHook old = SetFileDialogHook([&](const TWFileDialogRequest& r) {
        seen = r;
        return QString("/dados/folhas/marco.txt");
    });
    int after = 0;
    QObject::connect(&fs, &TWFileSelection::OnAfterSelectFile, [&] { ++after; });
    // Without a store nothing is kept.
    QTest::mouseClick(&fs, Qt::LeftButton);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(fs.fileName(), "/dados/folhas/marco.txt");
    EXPECT_EQ(seen.title, "Selecione o Arquivo");
    // The second request shows that the folder of the first choice was not remembered, since no
    // registry has been set yet.
    fs.selectFile();
    EXPECT_EQ(seen.initialDir, "");

    TWRegistry reg("Teste/Controles");
    fs.setRegistry(&reg);
    fs.setIniSection("Importacao");
    fs.selectFile();
    EXPECT_EQ(fs.initialDir(), "");  // no key: nothing kept
    // The key completes the place in the store. Only now is the folder kept, and it is the path of
    // the chosen file without its name.
    fs.setIniKey("Pasta");
    fs.selectFile();
    EXPECT_EQ(fs.initialDir(), "/dados/folhas");
    // A later run opens there.
    TWRegistry again("Teste/Controles");
    TWFileSelection next;
    // A new control with its own registry object shares nothing with the first but the path,
    // section and key, so the folder can only come from the store.
    next.setRegistry(&again);
    next.setIniSection("Importacao");
    next.setIniKey("Pasta");
    next.selectFile();
    EXPECT_EQ(seen.initialDir, "/dados/folhas");
    SetFileDialogHook(old);
    fs.setFileName("");
    EXPECT_EQ(fs.text(), "Selecione o Arquivo");
}

TEST(LabelDate, DayMonthYear)
{
    TWLabelDate d;
    d.setDate(QDate(2019, 3, 5));
    EXPECT_EQ(d.dayText(), "05");
    EXPECT_EQ(d.monthText(), "Mar");
    EXPECT_EQ(d.yearText(), "2019");
    // "Fev" shows that the month names are Portuguese, which "Mar" alone would not prove.
    d.setDate(QDate(2019, 2, 1));
    EXPECT_EQ(d.monthText(), "Fev");
    EXPECT_EQ(d.size(), QSize(60, 28));
}

// ---------------------------------------------------------------- row components and contract walks

TEST(FieldsValues, NamesAndValues)
{
    TWFieldsValues fv;
    // Only the part before the first equals sign is the name, and the rest of the line is not
    // taken as a value: INT_TIPOTEMPO reads empty below.
    fv.setFields({"AFA_FUNC", "INT_TIPOTEMPO=F"});
    // Names are matched without regard to case. Writing to an unknown name, as NADA below, adds
    // nothing.
    fv.SetFieldValue("afa_func", "12");
    EXPECT_EQ(fv.GetFieldValue("AFA_FUNC"), "12");
    EXPECT_EQ(fv.GetFieldValue("int_tipotempo"), "");
    fv.SetFieldValue("NADA", "1");
    EXPECT_EQ(fv.GetFieldValue("NADA"), "");
    // Values belong to positions and not to names: with two names again, A takes over the 12 of
    // AFA_FUNC. A different count, as in the next call, clears them.
    fv.setFields({"A", "B"});
    EXPECT_EQ(fv.GetFieldValue("A"), "12");  // same count: values kept
    fv.setFields({"A"});
    EXPECT_EQ(fv.GetFieldValue("A"), "");
    EXPECT_EQ(TWFieldsValues::lineName("X=1=2"), "X");
}

TEST(Contract, WalksLabelsAndRequiredMessage)
{
    QWidget form;
    auto* lbNome = new QLabel("&Nome", &form);
    lbNome->setObjectName("lbNome");
    auto* lbData = new QLabel("Data && hora", &form);
    lbData->setObjectName("lbData");
    auto* edNome = new TWEdit(&form);
    edNome->setTagField("NOME");
    edNome->setGroup(1);
    edNome->setFieldNotNull(true);
    // The label is given by object name only; TWBindAssociateLabels() later turns that name into a
    // pointer, so it has to run before the required-field message is asked for.
    edNome->setProperty("associateLabel", "lbNome");
    auto* edData = new TWComboDate(&form);
    edData->setTagField("DATA");
    edData->setGroup(1);
    edData->setFieldNotNull(true);
    edData->setProperty("associateLabel", "lbData");
    auto* other = new TWEdit(&form);
    other->setTagField("OUTRO");
    other->setGroup(2);
    // This control has a group but no tag field, and the index below has a tag field but is not
    // put in group 1. Both count as data controls, yet neither is among the bound controls of
    // group 1.
    auto* unbound = new TWSpinEdit(&form);
    unbound->setGroup(1);
    auto* indice = new TWIndice(&form);
    indice->setTagField("CAR_IND");

    TWBindAssociateLabels(&form);
    EXPECT_EQ(edNome->associateLabel(), lbNome);
    EXPECT_EQ(TWDataControls(&form).size(), 5);
    QList<TWDataControl*> bound = TWBoundControls(&form, 1);
    // This has to stop the test on failure, because the next lines index into the list.
    ASSERT_EQ(bound.size(), 2);
    EXPECT_EQ(bound[0], static_cast<TWDataControl*>(edNome));
    EXPECT_EQ(bound[1], static_cast<TWDataControl*>(edData));
    EXPECT_EQ(TWDataControlOf(indice)->controlClass(), TWControlClass::Indice);
    EXPECT_EQ(TWDataControlOf(lbNome), nullptr);

    // Captions are listed in control order with their shortcut marks resolved: "&Nome" loses the
    // mark, and "&&" becomes a single "&".
    EXPECT_EQ(TWMissingRequiredMessage(&form, 1),
              QString::fromUtf8("O seguintes campos são obrigatórios:\n\nNome\nData & hora\n"));
    edNome->setText(" ");  // blanks count as a value
    edData->setDate(QDate(2024, 1, 1));
    EXPECT_EQ(TWMissingRequiredMessage(&form, 1), "");
    // A required control without a caption label is never reported.
    other->setFieldNotNull(true);
    EXPECT_EQ(TWMissingRequiredMessage(&form, 2), "");
}

TEST(Contract, SettingsRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("estado.ini");
    // Both forms are built by this one function, so the numbered keys fall on the same controls
    // each time. Changing the creation order moves the keys: the password is second and the hour
    // editor twelfth, which the checks for k2 and k12 rely on.
    auto build = [](QWidget& form) {
        auto* ed = new TWEdit(&form);
        auto* pwd = new TWEdit(&form);
        pwd->setEchoMode(QLineEdit::Password);
        auto* cb = new TWComboBox(&form);
        cb->setItems({"A", "B"});
        cb->setItemsValues({"1", "2"});
        auto* chk = new TWCheckBox(&form);
        auto* r1 = new TWRadioButton(&form);
        r1->setValueChecked("M");
        auto* r2 = new TWRadioButton(&form);
        r2->setValueChecked("F");
        auto* dt = new TWComboDate(&form);
        auto* sp = new TWSpinEdit(&form);
        auto* cl = new TWCheckListBox(&form);
        for (int i = 0; i < 4; ++i)
            cl->AddItem(QString::number(i), QString::number(i));
        auto* memo = new TWMemo(&form);
        // The lambda captures nothing, so this name is the combo and does not clash with the path
        // of the settings file outside.
        auto* file = new TWComboFile(&form);
        auto* hour = new TWHour(&form);
        int n = 0;
        for (TWDataControl* c : TWDataControls(&form)) {
            c->setIniSection("Janela");
            c->setIniKey(QString("k%1").arg(++n));
        }
        // Both radio buttons share one key.
        r2->setIniKey(r1->iniKey());
        return std::make_tuple(ed, pwd, cb, chk, r1, r2, dt, sp, cl, memo, file, hour);
    };
    auto save = [&](QWidget& form) {
        QSettings s(file, QSettings::IniFormat);
        for (TWDataControl* c : TWDataControls(&form)) {
            const QString v = c->iniValue();
            // An unchecked radio button gives a null value and is skipped. Without that, it could
            // overwrite the text that the checked button stores under the shared key.
            if (c->hasIniPlace() && c->iniPersistable() && !v.isNull())
                s.setValue(c->iniSection() + "/" + c->iniKey(), v);
        }
    };
    auto load = [&](QWidget& form) {
        QSettings s(file, QSettings::IniFormat);
        for (TWDataControl* c : TWDataControls(&form)) {
            const QString key = c->iniSection() + "/" + c->iniKey();
            // Both radio buttons receive the same stored text and compare it with their own
            // ValueChecked, so only the second one turns on.
            if (c->hasIniPlace() && c->iniPersistable() && s.contains(key))
                c->setIniValue(s.value(key).toString());
        }
    };
    {
        QWidget form;
        // The names are bound by position and have to follow the order of the tuple returned by
        // build().
        auto [ed, pwd, cb, chk, r1, r2, dt, sp, cl, memo, fl, hour] = build(form);
        ed->setText("texto");
        pwd->setText("segredo");
        cb->setValue("2");
        chk->setChecked(true);
        r2->setChecked(true);
        dt->setDate(QDate(1945, 7, 9));
        sp->setPosition(-12);
        cl->SetCheckedIndexes("1;3;");
        memo->setPlainText("a\nb");
        fl->setFileName("/x/y.txt");
        hour->setHour("1:15");
        save(form);
    }
    // The file is read directly, since a control that ignores its key on loading would hide a
    // value that had been written.
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_FALSE(raw.contains("Janela/k2"));   // the password is never written
    EXPECT_FALSE(raw.contains("Janela/k12"));  // hour editors are not kept
    // The second form starts from defaults, so whatever it shows after load() came from the file.
    QWidget form;
    auto [ed, pwd, cb, chk, r1, r2, dt, sp, cl, memo, fl, hour] = build(form);
    load(form);
    EXPECT_EQ(ed->text(), "texto");
    EXPECT_EQ(pwd->text(), "");
    EXPECT_EQ(cb->text(), "B");
    EXPECT_TRUE(chk->isChecked());
    EXPECT_FALSE(r1->isChecked());
    EXPECT_TRUE(r2->isChecked());
    EXPECT_EQ(dt->date(), QDate(1945, 7, 9));
    EXPECT_EQ(sp->position(), -12);
    EXPECT_EQ(cl->CheckedIndexes(), "1;3;");
    EXPECT_EQ(memo->toPlainText(), "a\nb");
    EXPECT_EQ(fl->fileName(), "/x/y.txt");
    // Restoring settings is not editing: a control that was loaded must not look as if the user
    // had changed it.
    for (TWDataControl* c : TWDataControls(&form))
        EXPECT_FALSE(c->changedByUser());
}

int main(int argc, char** argv)
{
    // As widgets are created inside the tests, the application object has to exist before they run
    // and stay alive until they finish.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
