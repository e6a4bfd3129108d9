#pragma once
// Check box and radio button that map their state to column texts.

#include "TWDataControl.h"

#include <QCheckBox>
#include <QRadioButton>

class QAbstractButton;

// How the check box and radio button lay out their caption (Qt's own buttons have no word wrap
// and no vertical alignment, so these paint themselves when any of it is asked for).
struct TButtonLook {
    enum THorizontalAlignment { haLeft, haCenter, haRight };
    enum TVerticalAlignment { vaTop, vaCenter, vaBottom };
    THorizontalAlignment hor = haLeft;
    TVerticalAlignment ver = vaCenter;
    bool wordWrap = false;
    bool likeButton = false;
    bool isPlain() const { return hor == haLeft && ver == vaCenter && !wordWrap && !likeButton; }
    // Paints the button (indicator and caption, or a push button for likeButton).
    void paint(QAbstractButton* b, bool radio) const;
    // The caption's rectangle inside the button.
    QRect textRect(const QAbstractButton* b, bool radio) const;
};

class TWCheckBox : public QCheckBox, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(QString ValueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ valueUnchecked WRITE setValueUnchecked)
    Q_PROPERTY(QString Value READ value WRITE setValue)
    Q_PROPERTY(bool NullIsFalse READ nullIsFalse WRITE setNullIsFalse)

public:
    explicit TWCheckBox(QWidget* parent = nullptr);
    explicit TWCheckBox(const QString& text, QWidget* parent = nullptr);

    QString valueChecked() const { return m_checked; }
    void setValueChecked(const QString& v) { m_checked = v; }
    QString valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString& v) { m_unchecked = v; }
    bool nullIsFalse() const { return m_nullIsFalse; }
    void setNullIsFalse(bool on) { m_nullIsFalse = on; }
    bool isGrayed() const { return checkState() == Qt::PartiallyChecked; }
    TButtonLook look() const { return m_look; }
    void setHorAlignment(TButtonLook::THorizontalAlignment a)
    {
        m_look.hor = a;
        update();
    }
    void setVerAlignment(TButtonLook::TVerticalAlignment a)
    {
        m_look.ver = a;
        update();
    }
    void setWordWrap(bool on)
    {
        m_look.wordWrap = on;
        updateGeometry();
        update();
    }
    void setLikeButton(bool on)
    {
        m_look.likeButton = on;
        update();
    }

    // ValueChecked / ValueUnchecked / empty when grayed. Set: exact comparisons, ValueChecked first.
    QString value() const;
    void setValue(const QString& v);

    // A column text read as a truth ("True", "False", "1", "0" and the like); raises WError when it
    // is none.
    static bool textToBool(const QString& text);

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::CheckBox; }
    // 1 or 0 (the column is a flag); NULL while grayed.
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override;
    void compareFieldValue(const QVariant& v) override;
    bool isEmptyValue() const override { return isGrayed(); }
    void clearValue() override { setCheckState(Qt::Checked); }
    QString iniValue() const override { return isChecked() ? m_checked : m_unchecked; }
    void setIniValue(const QString& text) override { setChecked(text == m_checked); }
    bool dataReadOnly() const override { return !isEnabled(); }
    void setDataReadOnly(bool ro) override { setEnabled(!ro); }

signals:
    void OnUserChange();

protected:
    void paintEvent(QPaintEvent* ev) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_nullIsFalse = true;
    TButtonLook m_look;
};

class TWRadioButton : public QRadioButton, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(QString ValueChecked READ valueChecked WRITE setValueChecked)

public:
    explicit TWRadioButton(QWidget* parent = nullptr);
    explicit TWRadioButton(const QString& text, QWidget* parent = nullptr);

    QString valueChecked() const { return m_checked; }
    void setValueChecked(const QString& v) { m_checked = v; }
    // Unchecking works also for the checked button of a group.
    void setCheckedState(bool on);
    TButtonLook look() const { return m_look; }
    void setHorAlignment(TButtonLook::THorizontalAlignment a)
    {
        m_look.hor = a;
        update();
    }
    void setVerAlignment(TButtonLook::TVerticalAlignment a)
    {
        m_look.ver = a;
        update();
    }
    void setWordWrap(bool on)
    {
        m_look.wordWrap = on;
        updateGeometry();
        update();
    }

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::RadioButton; }
    // ValueChecked while checked; an unchecked button writes nothing (invalid QVariant: skip it).
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override;
    void compareFieldValue(const QVariant& v) override;
    bool isEmptyValue() const override { return !isChecked(); }
    // Missing when neither this button nor any other radio button of the same parent is checked.
    bool missingRequired() const override;
    void clearValue() override { setCheckedState(false); }
    // Written only while checked (one key serves the group): a null text means "write nothing".
    QString iniValue() const override { return isChecked() ? m_checked : QString(); }
    void setIniValue(const QString& text) override { setCheckedState(text == m_checked); }
    bool dataReadOnly() const override { return !isEnabled(); }
    void setDataReadOnly(bool ro) override { setEnabled(!ro); }

signals:
    void OnUserChange();

protected:
    void paintEvent(QPaintEvent* ev) override;
    bool hitButton(const QPoint& pos) const override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    QString m_checked;
    TButtonLook m_look;
};
