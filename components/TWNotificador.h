#pragma once
// Tells open windows that rows of a table changed. Whatever writes (a form's save, a list's delete, a
// routine) says so once with the table's name as the SQL knows it ("dbo.cargos"); every window that
// shows that table reloads itself. Nothing here knows which windows are open.

#include <QObject>
#include <QString>
#include <QVariant>

class TWNotificador : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // chave: the changed row's key; null when several rows or unknown ones changed.
    void Alterado(const QString& tabela, const QVariant& chave = {}) { emit alterado(tabela, chave); }

signals:
    void alterado(const QString& tabela, const QVariant& chave);
};
