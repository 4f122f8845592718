/*
 * Keeps one row per device and day in an SQLite table and derives the day's sums from it. The
 * connection is known by the name in ShiftState: opening stores it, closing clears it, and the
 * writers fetch the connection through db(), which throws while none is open. Errors thrown in the
 * writers end in trapped(), which turns them into a message box. The update must have made the
 * day's rows before counts are added, because adding counts changes existing rows and inserts
 * none. Sys_Shift_Install hooks opening, with the first update, and closing into LaterHooks.
 */
#include "system/shift.h"

#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"
#include "layout/layoutmodel.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <set>
#include <stdexcept>

namespace qm::system {

namespace {

constexpr auto DayFormat = "yyyy-MM-dd";

// The message is held as UTF-8 by toStdString and read back with fromStdString, so translated text
// survives the trip through what().
struct ShiftError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void report(const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, 48, QM_ProPlay_Lang_Text(1));
}

QSqlDatabase db()
{
    const QString &name = shiftState().Shift_Conn;
    if (name.isEmpty() || !QSqlDatabase::contains(name))
        throw ShiftError(QM_ProPlay_Lang_Text(32440).toStdString());
    // With false, Qt does not try to open a closed connection by itself; the isOpen test below
    // then reports it.
    QSqlDatabase d = QSqlDatabase::database(name, false);
    if (!d.isOpen())
        throw ShiftError(QM_ProPlay_Lang_Text(32440).toStdString());
    return d;
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw ShiftError(q.lastError().text().toStdString());
}

// Runs body; a failure goes to the box and ends it (rows written stay).
template <class F> void trapped(F &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        report(QString::fromStdString(e.what()));
    }
}

} // namespace

ShiftState &shiftState()
{
    return ctx().get<ShiftState>();
}

QString Shift_DbPath()
{
    return path::appPath() + QStringLiteral("qmlcd24.db");
}

bool Shift_OpenDb(const QString &file, QString *error)
{
    // The connection name is fixed, so an earlier connection has to be gone before addDatabase
    // uses the name again.
    Shift_CloseDb();
    const QString name = QStringLiteral("qm_shift_log");
    bool ok = false;
    {
        // The inner block ends the life of d and q before removeDatabase runs; Qt warns about a
        // connection still in use and breaks its remaining handles.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(file);
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("create table if not exists LOG (ID integer primary key autoincrement, "
                                       "日期 text, Mark integer, IDUser integer, 合计 integer, N1 integer, "
                                       "N2 integer, N3 integer, 型号 text)"));
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = d.lastError().text();
        }
        if (!ok)
            d.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    // The name is stored only after the file is open and the table exists, so a failed opening
    // leaves the state closed.
    shiftState().Shift_Conn = name;
    return true;
}

void Shift_CloseDb()
{
    QString &name = shiftState().Shift_Conn;
    if (name.isEmpty())
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    name.clear();
}

QString Shift_Column(const QTime &t)
{
    // The start hour belongs to the shift and the end hour does not: 13:59 gives N1, 14:00 gives
    // N2, and both 22:00 and 05:59 give N3.
    const int h = t.hour();
    if (h >= 6 && h < 14)
        return QStringLiteral("N1");
    if (h >= 14 && h < 22)
        return QStringLiteral("N2");
    return QStringLiteral("N3");
}

QString Shift_DayText()
{
    QDate d = clock::wallNow().date();
    // While Shift_Day is still the 4th, a count at 02:00 on the 5th goes to the row of the 4th, in
    // N3.
    if (sys().Sys_Variant == 24 && mainwin::timers().Shift_Day.isValid())
        d = mainwin::timers().Shift_Day;
    return d.toString(QLatin1String(DayFormat));
}

void QM_ProPlay_LogDay_Count_Add(int16_t screen)
{
    trapped([screen] {
        QSqlDatabase d = db();
        const QString day = Shift_DayText();
        const QString column = Shift_Column(clock::wallNow().time());
        QSqlQuery rows(d);
        rows.prepare(QStringLiteral("select ID, Mark from LOG where 日期 = ? order by ID"));
        rows.addBindValue(day);
        run(rows);
        if (sys().Sys_Variant != 24)
            return;
        d.transaction();
        QSqlQuery up(d);
        // A column name cannot be bound as a value, so it is put into the text; it is one of the
        // three fixed names from Shift_Column.
        up.prepare(QStringLiteral("update LOG set %1 = ? where ID = ?").arg(column));
        try {
            while (rows.next()) {
                const int mark = rows.value(1).toInt();
                // A Mark that is null reads as 0 and is skipped, like one beyond the counter
                // texts.
                if (mark < 1 || mark > Counter_Max)
                    continue;
                bool numeric = false;
                // The counter's value replaces the column and is not added to it, so a repeated
                // call does not count twice. Text that is no number is stored as 0.
                const qint64 v = textFields().Counter_Text(mark, screen).trimmed().toLongLong(&numeric);
                up.addBindValue(numeric ? v : 0);
                up.addBindValue(rows.value(0));
                run(up);
            }
        } catch (...) {
            // The rows updated before the failure are kept; the exception then goes on to
            // trapped().
            d.commit();
            throw;
        }
        d.commit();
    });
}

void QM_ProPlay_LogDay_Update()
{
    trapped([] {
        QSqlDatabase d = db();
        const QString day = Shift_DayText();
        QSqlQuery have(d);
        have.prepare(QStringLiteral("select Mark from LOG where 日期 = ?"));
        have.addBindValue(day);
        run(have);
        std::set<int> marks;
        while (have.next())
            marks.insert(have.value(0).toInt());
        const int rows = mainwin::startup().Com_SlotMax;
        const bool counting = sys().Sys_Variant == 24;
        QSqlQuery add(d);
        add.prepare(QStringLiteral("insert into LOG (日期, Mark, IDUser, 合计, N1, N2, N3) values (?, ?, ?, 0, ?, ?, ?)"));
        // Devices that already have a row are passed over, so a second call on the same day adds
        // no duplicates and leaves stored counts alone.
        for (int n = 1; n <= rows; ++n) {
            if (marks.count(n))
                continue;
            add.addBindValue(day);
            add.addBindValue(n);
            add.addBindValue(n);
            for (int k = 0; k < 3; ++k)
                add.addBindValue(counting ? QVariant(0) : QVariant());
            run(add);
            if (counting && n <= Counter_Max)
                textFields().Counter_Text(n, layout().Cur_Screen) = QStringLiteral("0");
        }
        if (!counting)
            return;
        QSqlQuery sum(d);
        sum.prepare(QStringLiteral("select sum(N1), sum(N2), sum(N3) from LOG where 日期 = ?"));
        sum.addBindValue(day);
        run(sum);
        auto &s = textFields().Day_Sum;
        qint64 total = 0;
        const bool any = sum.next();
        for (int k = 0; k < 3; ++k) {
            // A sum over no rows, or over nulls alone, is null in SQL and counts as 0 here.
            const qint64 v = any && !sum.value(k).isNull() ? sum.value(k).toLongLong() : 0;
            s[size_t(k + 1)] = QString::number(v);
            total += v;
        }
        s[0] = QString::number(total);
    });
}

void QM_ProPlay_LogDay_Check()
{
    QM_ProPlay_LogDay_Update();
}

void Sys_Shift_Install()
{
    mainwin::LaterHooks &later = mainwin::laterHooks();
    later.Shift_Open = [] {
        mainwin::TimersState &t = mainwin::timers();
        // A day that is already set stays; it decides which rows the update below looks for.
        if (!t.Shift_Day.isValid())
            t.Shift_Day = clock::wallNow().date();
        t.Shift_Pending = 0;
        QString why;
        if (!Shift_OpenDb(Shift_DbPath(), &why)) {
            report(QM_ProPlay_Lang_Text(32440) + QStringLiteral("\r\n") + why);
            return;
        }
        QM_ProPlay_LogDay_Update();
    };
    later.Shift_Close = [] { Shift_CloseDb(); };
}

} // namespace qm::system
