#include "services/playlog.h"

#include "platform/clock.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/netblock.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <optional>

namespace qm {

namespace {

// The writer's own state: the connections it opens are numbered, so that a
// call never takes over a connection of the log manager or of another call.
struct PlayLogDbState {
    uint64_t serial = 0;
};

// The columns of table "play", in the order they are created.
constexpr const char *kColumns[] = {"ID",       "timebegin", "mark",   "info",      "timeone",
                                    "timeplay", "user",      "screen", "netplayer", "timeend"};

constexpr const char *kCreate =
    "CREATE TABLE play (ID INTEGER PRIMARY KEY AUTOINCREMENT, timebegin TEXT, mark TEXT, info TEXT, "
    "timeone INTEGER, timeplay INTEGER, \"user\" TEXT, screen TEXT, netplayer TEXT, timeend TEXT)";
constexpr const char *kInsert =
    "INSERT INTO play (timebegin, mark, info, timeone, timeplay, \"user\", screen, netplayer) "
    "VALUES (?, ?, ?, ?, 0, ?, ?, ?)";
constexpr const char *kComplete = "UPDATE play SET timeplay = ?, timeend = ? WHERE ID = ?";

constexpr int kSqliteNotADatabase = 26; // SQLITE_NOTADB

// Columns col .. col + len - 1 of the entry (1-based).
QString field(const QString &entry, int col, int len)
{
    return entry.mid(col - 1, len);
}

// The number a field starts with: leading blanks skipped, an optional sign,
// then the digits; no digits give 0.
int32_t leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    int64_t value = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i)
        value = std::min<int64_t>(value * 10 + (text.at(i).unicode() - u'0'),
                                  std::numeric_limits<int32_t>::max());
    return int32_t(negative ? -value : value);
}

// The command code of columns 62-63: digits only (blanks around them allowed),
// else none.
std::optional<int> commandCode(const QString &entry)
{
    const QString code = field(entry, 62, 2).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return code.toInt();
}

QString stamp(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One screen's part of a call: a new row, or the completion of its play row.
struct ScreenJob {
    int16_t screen = 0;
    bool add = false;
    QString screenText; // new row: "2." + the screen's name
    int32_t row = 0;    // completion: the play row
    int32_t seconds = 0;
    int32_t addedId = 0;    // new row: its ID once written
    bool completed = false; // completion: the row was there and is completed
};

struct RowValues {
    QString timebegin, mark, info, user, netplayer;
    int32_t timeone = 1;
};

QString sqlFailure(const QSqlError &e, const QString &path)
{
    if (e.nativeErrorCode().toInt() == kSqliteNotADatabase)
        return QM_ProPlay_Lang_Text(30037).arg(path);
    return QM_ProPlay_Lang_Text(30038).arg(e.text().trimmed(), path);
}

// The table "play" of the open database has every column (a database with
// nothing in it gets the table); an error text when it does not.
QString checkTable(QSqlDatabase &db, const QString &path)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(play)")))
        return sqlFailure(q.lastError(), path);
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    q.finish();
    if (names.isEmpty()) {
        // An empty database (a new file, or one whose creation was cut short)
        // holds nothing to keep: the table is made in it.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            return sqlFailure(q.lastError(), path);
        const bool empty = q.value(0).toLongLong() == 0;
        q.finish();
        if (!empty)
            return QM_ProPlay_Lang_Text(30035).arg(path);
        if (!q.exec(QString::fromLatin1(kCreate)))
            return sqlFailure(q.lastError(), path);
        return {};
    }
    for (const char *c : kColumns) {
        if (!names.contains(QString::fromLatin1(c), Qt::CaseInsensitive))
            return QM_ProPlay_Lang_Text(30036).arg(QString::fromLatin1(c), path);
    }
    return {};
}

// Writes the call's rows in one transaction; an error text when nothing was
// written.
QString writeRows(QSqlDatabase &db, const QString &path, const RowValues &v, std::vector<ScreenJob> &jobs)
{
    QSqlQuery q(db);
    // The write lock is taken at once (waited for up to the busy time-out),
    // so that a reader turning writer never deadlocks with another writer.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return sqlFailure(q.lastError(), path);
    auto rollback = [&](const QString &error) {
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        return error;
    };
    if (QString error = checkTable(db, path); !error.isEmpty())
        return rollback(error);

    QSqlQuery insert(db), complete(db);
    const bool anyAdd = std::any_of(jobs.begin(), jobs.end(), [](const ScreenJob &j) { return j.add; });
    const bool anyComplete = std::any_of(jobs.begin(), jobs.end(), [](const ScreenJob &j) { return !j.add; });
    if (anyAdd && !insert.prepare(QString::fromLatin1(kInsert)))
        return rollback(sqlFailure(insert.lastError(), path));
    if (anyComplete && !complete.prepare(QString::fromLatin1(kComplete)))
        return rollback(sqlFailure(complete.lastError(), path));
    for (ScreenJob &j : jobs) {
        if (j.add) {
            insert.bindValue(0, v.timebegin);
            insert.bindValue(1, v.mark);
            insert.bindValue(2, v.info);
            insert.bindValue(3, v.timeone);
            insert.bindValue(4, v.user);
            insert.bindValue(5, j.screenText);
            insert.bindValue(6, v.netplayer);
            if (!insert.exec())
                return rollback(sqlFailure(insert.lastError(), path));
            j.addedId = int32_t(insert.lastInsertId().toLongLong());
        } else {
            complete.bindValue(0, j.seconds);
            complete.bindValue(1, v.timebegin);
            complete.bindValue(2, j.row);
            if (!complete.exec())
                return rollback(sqlFailure(complete.lastError(), path));
            j.completed = complete.numRowsAffected() > 0;
        }
    }
    insert.finish();
    complete.finish();
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollback(sqlFailure(q.lastError(), path));
    return {};
}

// A rollback journal that is kept beside the database and emptied (its header
// zeroed and synced) at each commit, in place of one created and deleted by
// every call: the same durability for fewer file-system changes, which is
// most of what a call costs beyond the rows themselves. A database in another
// journal mode (write-ahead, set by someone else) is left as it is; a failure
// here is no error, the transaction reports its own.
void keepJournal(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next() &&
        q.value(0).toString().compare(QStringLiteral("delete"), Qt::CaseInsensitive) == 0) {
        q.finish();
        q.exec(QStringLiteral("PRAGMA journal_mode=PERSIST"));
    }
    q.finish();
}

// Opens a connection of the call's own on the database file (created with its
// folder when missing), writes, and removes the connection again.
QString writeLog(const RowValues &v, std::vector<ScreenJob> &jobs)
{
    const QString path = PlayLog_Path();
    const QFileInfo info(path);
    if (!info.exists())
        QDir().mkpath(info.absolutePath());
    const QString name = QStringLiteral("qm.playlog.%1").arg(++ctx().get<PlayLogDbState>().serial);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            error = sqlFailure(db.lastError(), path);
        } else {
            keepJournal(db);
            error = writeRows(db, path, v, jobs);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

PlayLogHooks &playLogHooks()
{
    return ctx().get<PlayLogHooks>();
}

PlayLogState &playLog()
{
    return ctx().get<PlayLogState>();
}

QString PlayLog_Path()
{
    const PlayLogState &s = playLog();
    return s.dbPath.isEmpty() ? path::appPath() + QStringLiteral("qmdata/qmlog.db") : s.dbPath;
}

QString PlayLog_CommandLabel(int code)
{
    static constexpr int32_t kLabels[] = {2793, 2786, 2794, 2795, 110,  111,  0,    0,   0,
                                          0,    2798, 2799, 2800, 2801, 2802, 2803, 2804};
    if (code < 0 || code >= int(std::size(kLabels)) || kLabels[code] == 0)
        return {};
    return QM_ProPlay_Lang_Text(kLabels[code]);
}

} // namespace qm

// How this log keeps its rows:
// - Each screen remembers its play row (the row of a layout play). A command
//   row is written for every screen it names but never becomes the remembered
//   row, so that an end always completes the play it ends.
// - An end completes the remembered row once and forgets it: a second end (or
//   a layout entry while nothing plays) does not overwrite the end already
//   recorded. When the row is gone (deleted in the log manager) or there is
//   none, the end writes nothing: a row with the end but no start would be
//   no record of a play.
// - The remembered rows change only once the call's rows are committed.
void QM_ProPlay_PlayLog_Add(int16_t mode, const QString &entry)
{
    using namespace qm;
    const PlayLogHooks &h = playLogHooks();
    PlayLogState &st = playLog();

    const bool command = field(entry, 33, 1) == QStringLiteral("1");
    RowValues v;
    bool add = true;
    if (command) {
        v.mark = QStringLiteral("Work");
        if (const std::optional<int> code = commandCode(entry))
            v.info = PlayLog_CommandLabel(*code);
    } else {
        v.mark = QStringLiteral("Play");
        v.info = h.Sys_FileName ? h.Sys_FileName() : QString();
        if (sys().Play_State == 0)
            add = false;
    }
    if (mode == 2)
        add = false;
    if (sys().Play_CmdSource == 1) {
        v.mark += QStringLiteral(" Net");
        v.netplayer = netBlock().Net_PeerInfo[0];
    }
    const QString mode64 = field(entry, 64, 1);
    v.timeone = (mode64 == QStringLiteral("1") || mode64 == QStringLiteral("2"))
                    ? 1
                    : std::max<int32_t>(1, leadingNumber(field(entry, 35, 3)));
    v.user = h.User_Name ? h.User_Name() : QString();
    if (v.user.isEmpty() && (!h.Cur_User || h.Cur_User() == 0))
        v.user = QM_ProPlay_Lang_Text(3227);
    v.timebegin = stamp(clock::wallNow());

    const int16_t count = h.Screen_Count ? h.Screen_Count() : int16_t(1);
    int32_t screen = leadingNumber(field(entry, 65, 3));
    if (screen < 0 || screen > count)
        screen = 0;
    const int16_t first = screen == 0 ? int16_t(1) : int16_t(screen);
    const int16_t last = screen == 0 ? count : int16_t(screen);

    if (st.PlayLog_Row.size() < size_t(std::max<int16_t>(last, 0)) + 1)
        st.PlayLog_Row.resize(size_t(last) + 1);
    std::vector<ScreenJob> jobs;
    for (int16_t s = first; s <= last; ++s) {
        if (h.Screen_Disabled && h.Screen_Disabled(s))
            continue;
        ScreenJob j;
        j.screen = s;
        j.add = add;
        if (add) {
            j.screenText = QString::number(s) + u'.' + (h.Screen_Name ? h.Screen_Name(s) : QString());
        } else {
            const PlayLogRow &r = st.PlayLog_Row[size_t(s)];
            if (r.row == 0)
                continue;
            j.row = r.row;
            const int64_t ms = std::max<int64_t>(0, int64_t(st.Play_LogStop) - r.start);
            j.seconds = int32_t(std::min<int64_t>(ms / 1000, std::numeric_limits<int32_t>::max()));
        }
        jobs.push_back(j);
    }
    if (jobs.empty())
        return;

    const QString error = writeLog(v, jobs);
    if (!error.isEmpty()) {
        QM_ProPlay_MsgBox_Info(error, MB_Warning, QM_ProPlay_Lang_Text(1551) + QM_ProPlay_Lang_Text(1));
        return;
    }
    for (const ScreenJob &j : jobs) {
        PlayLogRow &r = st.PlayLog_Row[size_t(j.screen)];
        if (j.add && !command)
            r = {j.addedId, int64_t(st.Play_LogStart)};
        else if (!j.add)
            r.row = 0;
    }
}
