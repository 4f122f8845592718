#pragma once
// SQLite files for the database tests, written through Qt's own SQLite
// driver (the database layer itself opens files read-only).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm::test {

// Runs the statements on a new SQLite file in one transaction; false when
// one of them fails.
inline bool makeSqliteFile(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("qm_test_maker");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        for (const QString &s : statements)
            ok = ok && q.exec(s);
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The table goods (id, name, price) of n records: id 1 .. n, name "n" + id
// (Null for every fourth record), price id × priceStep.
inline QStringList goodsStatements(int n, double priceStep)
{
    QStringList s{QStringLiteral("create table goods (id integer, name text, price real)")};
    for (int i = 1; i <= n; ++i)
        s << QStringLiteral("insert into goods values (%1, %2, %3)")
                 .arg(i)
                 .arg(i % 4 == 0 ? QStringLiteral("null") : QStringLiteral("'n%1'").arg(i))
                 .arg(i * priceStep);
    return s;
}

} // namespace qm::test
