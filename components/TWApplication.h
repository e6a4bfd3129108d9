#pragma once
// The program's QApplication: no exception crosses Qt's event dispatch. The silent abort ends a
// command quietly; any other error reaches the application-wide handler (WDialogs.h).

#include <QApplication>

class TWApplication : public QApplication {
public:
    TWApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
