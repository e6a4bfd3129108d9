#pragma once
// Shared bits of the control tests: readable QString output and event settling.

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void settleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Types any text (QTest::keyClicks takes only ASCII): a press and a release per character.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        int key = Qt::Key_unknown;
        const QChar up = ch.toUpper();
        if (up.unicode() >= 'A' && up.unicode() <= 'Z')
            key = Qt::Key_A + (up.unicode() - 'A');
        else if (ch.unicode() >= '0' && ch.unicode() <= '9')
            key = Qt::Key_0 + (ch.unicode() - '0');
        else if (ch == u' ')
            key = Qt::Key_Space;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}
