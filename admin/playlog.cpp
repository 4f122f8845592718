/*
 * Turns a set of log-browser choices into one parameterised SELECT and runs it on the play log.
 * SysLog_Query only builds the text and values and touches no database, while SysLog_Search opens
 * a connection, binds those values by position and copies the rows out. Nothing of the connection
 * outlives a search, so the result holds plain strings. A failure comes back as an error text with
 * no rows.
 */
#include "admin/playlog.h"

#include "platform/paths.h"
#include "services/lang.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QUuid>

#include <memory>

namespace qm::admin {

namespace {

// A LIKE pattern that finds text anywhere, with the wildcards of the text
// taken literally (escape character "\").
QString containing(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('%');
    for (QChar c : text) {
        // With the text 50%_ the loop gives %50\%\_%: the outer signs stay wildcards, and the
        // inner ones match themselves through the escape clause of the query.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

// The texts that recur from record to record (marks, documents, users,
// screens, counts) are kept once: a record takes the copy already held, so
// that a large result holds few strings of its own.
class Repeats {
public:
    QString shared(std::size_t column, QString &&text)
    {
        // The hash picks one of 512 slots per column, and a different text found there is simply
        // replaced. Cells filled earlier keep theirs, since QString data is reference counted.
        QString &slot = slots_[column][qHash(text) % Slots];
        if (slot != text)
            slot = std::move(text);
        return slot;
    }

private:
    static constexpr std::size_t Slots = 512;
    std::array<std::array<QString, Slots>, 12> slots_;
};

} // namespace

LogSql SysLog_Query(const LogQuery &q)
{
    LogSql s;
    s.text = QStringLiteral("select id,timeplay,timebegin,mark,info,timeone,timeplay,timeend,user,screen,netplayer "
                            "from play ");
    // The first condition opens the where clause and later ones join with "and"; without
    // conditions the statement has neither.
    bool first = true;
    auto cond = [&](const QString &c) {
        s.text += first ? QStringLiteral(" where ") : QStringLiteral(" and ");
        s.text += c;
        first = false;
    };
    const QString like = QStringLiteral(" like ? escape '\\' ");
    if (q.kind == LogKind::Mark) {
        cond(QStringLiteral("mark") + like);
        s.values << containing(q.mark);
    }
    if (!q.keyword.isEmpty()) {
        // In kind Mark the keyword narrows the mark a second time; in the other kinds it looks in
        // info. Values must be appended in the order of the question marks.
        cond((q.kind == LogKind::Mark ? QStringLiteral("mark") : QStringLiteral("info")) + like);
        s.values << containing(q.keyword);
    }
    const QDate today = q.today.isValid() ? q.today : QDate::currentDate();
    switch (q.date) {
    case LogDate::All:
        break;
    case LogDate::Year:
    case LogDate::Month:
    case LogDate::Day: {
        const char *form = q.date == LogDate::Year ? "yyyy" : q.date == LogDate::Month ? "yyyy-MM" : "yyyy-MM-dd";
        // The date becomes a text fragment: 7 May 2024 gives %2024% for Year, %2024-05% for Month
        // and %2024-05-07% for Day.
        cond(QStringLiteral("timebegin") + like);
        s.values << containing(today.toString(QLatin1String(form)));
        break;
    }
    case LogDate::Range: {
        cond(QStringLiteral("timebegin >= ? and timebegin <= ? "));
        const QDate from = q.from.isValid() ? q.from : QDate(2000, 1, 1);
        const QDate to = q.to.isValid() ? q.to : today;
        // The bounds compare as text, so the lower one stops at the space after the date and the
        // upper one at the last second, which includes both end days.
        s.values << from.toString(QStringLiteral("yyyy-MM-dd ")) << to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
        break;
    }
    }
    s.text += QStringLiteral(" order by ID desc ");
    return s;
}

QString SysLog_Path()
{
    return path::appPath() + QStringLiteral("qmdata/qmlog.db");
}

LogSearch SysLog_Search(const LogQuery &q, const QString &dbPath)
{
    LogSearch r;
    const QString file = dbPath.isEmpty() ? SysLog_Path() : dbPath;
    if (!QFileInfo(file).isFile()) {
        r.error = QM_ProPlay_Lang_Text(32650).arg(file);
        return r;
    }
    // A fresh UUID keeps the name unique, because addDatabase replaces an existing connection of
    // the same name.
    const QString name = QStringLiteral("qm_syslog_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            r.error = db.lastError().text();
        } else {
            const LogSql s = SysLog_Query(q);
            QSqlQuery query(db);
            query.setForwardOnly(true);
            bool ok = query.prepare(s.text);
            for (qsizetype i = 0; ok && i < s.values.size(); ++i)
                query.bindValue(int(i), s.values[i]);
            if (ok)
                ok = query.exec();
            if (!ok) {
                r.error = query.lastError().text();
            } else {
                // Rows go into blocks first, so that no row moves while the
                // result grows; the result is then made once, with room for
                // the grid's two head rows.
                constexpr std::size_t Block = 4096;
                std::vector<std::unique_ptr<LogCells[]>> blocks;
                std::size_t n = 0;
                Repeats repeats;
                while (query.next()) {
                    // Record index 4096 starts the second block and lands in its row 0. Cell 0 of
                    // each record stays empty here.
                    if (n % Block == 0)
                        blocks.push_back(std::make_unique<LogCells[]>(Block));
                    LogCells &c = blocks.back()[n % Block];
                    for (int k = 0; k < 11; ++k) {
                        const std::size_t col = std::size_t(k) + 1;
                        if (k == 6) {
                            // The second timeplay (grid column 7) is the first one again.
                            c[7] = c[2];
                        } else if (col == 1 || col == 3 || col == 8) {
                            // ID and the two times: different in every record.
                            c[col] = query.value(k).toString();
                        } else {
                            c[col] = repeats.shared(col, query.value(k).toString());
                        }
                    }
                    ++n;
                }
                r.rows.reserve(n + 2);
                for (std::size_t i = 0; i < n; ++i)
                    r.rows.push_back(std::move(blocks[i / Block][i % Block]));
                blocks.clear();
                // next() returns false both at the end and on a failure, so only lastError tells a
                // complete result from a broken one, whose partial rows are dropped.
                if (query.lastError().isValid()) {
                    r.error = query.lastError().text();
                    r.rows.clear();
                } else {
                    r.ok = true;
                }
            }
            query.finish();
            db.close();
        }
    }
    // removeDatabase needs the QSqlDatabase and QSqlQuery objects of the connection gone, hence
    // the inner block that ends just above.
    QSqlDatabase::removeDatabase(name);
    if (!r.ok && r.error.isEmpty())
        r.error = QM_ProPlay_Lang_Text(32650).arg(file);
    return r;
}

} // namespace qm::admin
