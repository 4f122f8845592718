/*
 * Gives ADO-style connections and record sets on top of ODBC, for SELECT queries. A connection
 * text is split into attributes, rewritten into an ODBC string by odbcConnectString and opened. A
 * record set passes its SQL through checkSelect, runs it under a CancelWatch and reads rows into
 * memory when they are asked for. Connection and record set know each other: a connection lists
 * the record sets that still hold a statement and detaches them before it disconnects. Time-out,
 * row cap and folders come from the shared AdoState, and failures are thrown as DbError.
 */
#include "tables/adodb.h"

#include "platform/context.h"
#include "platform/paths.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace qm::db {

// The settings and the connection counter live in the current context and are shared by the
// connections and record sets that run in it.
AdoState &ado()
{
    return ctx().get<AdoState>();
}

namespace {

// ADO's own wording for a read or a move without a current record, shared by the methods that need
// one.
const QString NoCurrentRecord = QStringLiteral(
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
    "record.");

// ---- connection strings ----------------------------------------------------------

struct Attribute {
    QString key;   // as written, trimmed
    QString value; // braces or quotes removed, trimmed
};

// Splits "key=value;key={va;lue};key="va;lue"" into its attributes.
std::vector<Attribute> parseAttributes(const QString &s)
{
    std::vector<Attribute> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // Both marks are looked for from the start of the part. A ";" that comes before the next
        // "=" means the part has no key: in "abc;DSN=x" the "abc" is skipped and reading goes on
        // at "DSN".
        const qsizetype eq = s.indexOf(u'=', i);
        const qsizetype semi = s.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=": passed over.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        Attribute a;
        a.key = s.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && s[j] == u' ')
            ++j;
        // A value that opens with a brace or quote runs to the matching closer, so a ";" inside
        // belongs to it: "DRIVER={a;b};DSN=x" gives "a;b" and then "x". Such a value keeps its
        // inner spaces, and text between the closer and the next ";" is dropped.
        if (j < n && (s[j] == u'{' || s[j] == u'"' || s[j] == u'\'')) {
            const QChar close = s[j] == u'{' ? u'}' : s[j];
            const qsizetype end = s.indexOf(close, j + 1);
            // Without a closer the rest of the text is the value and the parsing ends.
            if (end < 0) {
                a.value = s.mid(j + 1);
                i = n;
            } else {
                a.value = s.mid(j + 1, end - j - 1);
                const qsizetype next = s.indexOf(u';', end + 1);
                i = next < 0 ? n : next + 1;
            }
        } else {
            const qsizetype next = s.indexOf(u';', j);
            a.value = s.mid(j, (next < 0 ? n : next) - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (!a.key.isEmpty())
            out.push_back(std::move(a));
    }
    return out;
}

bool keyIs(const Attribute &a, QStringView key)
{
    return a.key.compare(key, Qt::CaseInsensitive) == 0;
}

// simplified() folds runs of spaces, so the Jet key is found however widely its words are spaced.
bool isPasswordKey(const QString &key)
{
    const QString k = key.simplified();
    return k.compare(u"PWD", Qt::CaseInsensitive) == 0 || k.compare(u"Password", Qt::CaseInsensitive) == 0 ||
           k.compare(u"Jet OLEDB:Database Password", Qt::CaseInsensitive) == 0;
}

// A value for an ODBC connection string: in braces when it holds a ";".
QString odbcValue(const QString &v)
{
    if (v.contains(u';') || v.startsWith(u'{'))
        return u'{' + v + u'}';
    return v;
}

// A stored database file path made native and looked for where documents
// keep their files.
QString databaseFile(const QString &stored)
{
    // A copy, so the program's folder is added for this call only and the shared list does not
    // grow. It stands last, behind the configured folders.
    QStringList folders = ado().Db_SearchFolders;
    folders << path::appPath();
    return path::resolve(stored.trimmed(), folders);
}

// A folder of that name fails too. The check comes before the driver sees the path, so the error
// names the file.
void needFile(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(file).toStdString());
}

enum class KnownDriver { None, Mdb, Sqlite };

// Access driver names are matched by a part, as they carry file patterns behind the name; the
// SQLite names must match whole. With None the name is later passed on as written.
KnownDriver knownDriver(const QString &name)
{
    const QString n = name.trimmed();
    if (n.contains(u"Microsoft Access Driver", Qt::CaseInsensitive) || n.compare(u"MDBTools", Qt::CaseInsensitive) == 0)
        return KnownDriver::Mdb;
    static const char16_t *const sqlite[] = {u"SQLite3", u"SQLite3 ODBC Driver", u"SQLite", u"SQLite ODBC Driver"};
    for (const char16_t *s : sqlite) {
        if (n.compare(QStringView(s), Qt::CaseInsensitive) == 0)
            return KnownDriver::Sqlite;
    }
    return KnownDriver::None;
}

// Turns the short name, "mdbtools" or "sqlite3", into the path of the installed library, or throws
// the message for a missing driver.
QString needDriver(const QString &which)
{
    const QString lib = driverLibrary(which);
    if (lib.isEmpty())
        throw DbError(QStringLiteral("Data source name not found and no default driver specified (the %1 ODBC "
                                     "driver is not installed)")
                          .arg(which)
                          .toStdString());
    return lib;
}

// Only the driver and the file go into this string; the other attributes of a provider string are
// not carried over.
QString mdbString(const QString &file)
{
    const QString f = databaseFile(file);
    needFile(f);
    return QStringLiteral("DRIVER=") + needDriver(QStringLiteral("mdbtools")) + QStringLiteral(";DBQ=") +
           odbcValue(f);
}

// ---- masking ----------------------------------------------------------------------

const QRegularExpression &passwordPattern()
{
    // Group 1 is the key with its "=", group 2 the value in braces, in quotes, or up to the next
    // ";" or line end. The closers are optional, so a value whose quote is never closed is still
    // covered. maskSecrets keeps group 1, and unmaskSecrets exchanges group 2.
    static const QRegularExpression rx(
        QStringLiteral(R"((\b(?:PWD|Password|Jet\s+OLEDB\s*:\s*Database\s+Password)\s*=\s*)(\{[^}]*\}?|"[^"]*"?|'[^']*'?|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return rx;
}

} // namespace

// Works in two passes. The pattern hides values behind a password key, so "DSN=a;PWD=b" becomes
// "DSN=a;PWD=***". The secrets then hide the same values where they stand without a key, as in a
// driver's message.
QString maskSecrets(const QString &text, const QStringList &secrets)
{
    const QRegularExpression &rx = passwordPattern();
    QString out = text;
    out.replace(rx, QStringLiteral("\\1***"));
    for (const QString &s : secrets) {
        // Replacing an empty text would put asterisks between all the characters.
        if (!s.isEmpty())
            out.replace(s, QStringLiteral("***"));
    }
    return out;
}

// The reverse of masking, for a connection text that was shown and edited. The nth password shown
// is paired with the nth of the original, and only "***" is exchanged. From "PWD=a;Password=b" and
// the edited "PWD=new;Password=***" comes "PWD=new;Password=b".
QString unmaskSecrets(const QString &shown, const QString &original)
{
    // The values as written (quotes or braces kept), in order.
    QStringList values;
    QRegularExpressionMatchIterator it = passwordPattern().globalMatch(original);
    while (it.hasNext())
        values << it.next().captured(2);
    QString out;
    qsizetype from = 0, n = 0;
    it = passwordPattern().globalMatch(shown);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += shown.mid(from, m.capturedEnd(1) - from);
        const QString v = m.captured(2);
        // A "***" with no partner in the original stays as it is.
        out += v == u"***" && n < values.size() ? values[n] : v;
        // Counts replaced and retyped passwords alike, or the pairs after a retyped one would
        // shift.
        ++n;
        from = m.capturedEnd(2);
    }
    return out + shown.mid(from);
}

// Gives the bare values without braces or quotes. Connection keeps them for mask().
QStringList passwordsOf(const QString &connect)
{
    QStringList out;
    for (const Attribute &a : parseAttributes(connect)) {
        if (isPasswordKey(a.key) && !a.value.isEmpty())
            out << a.value;
    }
    return out;
}

// ---- the statement check ------------------------------------------------------------

QString checkSelect(const QString &sql)
{
    // Returns an empty text when the statement may run, else the reason why not. One scan skips
    // spaces and comments, gathers the words and the quoted names apart, and counts statements;
    // the rules are then tested on these lists, so a keyword inside a text or comment neither
    // helps nor harms.
    const qsizetype n = sql.size();
    QStringList words; // the words outside quotes and comments, upper case
    QStringList names; // quoted and bracketed names, upper case
    int statements = 0;
    bool inStatement = false;
    qsizetype i = 0;
    auto unterminated = [] { return QStringLiteral("The SQL text has an unterminated quote, name or comment."); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype e = sql.indexOf(u'\n', i);
            // A comment on the last line has no line end and takes the rest of the text.
            i = e < 0 ? n : e + 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype e = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (e < 0)
                return unterminated();
            i = e + 2;
            continue;
        }
        if (c == u';') {
            // Only a ";" with something before it ends a statement, so ";;" still counts as empty
            // text.
            if (inStatement)
                ++statements;
            inStatement = false;
            ++i;
            continue;
        }
        // Whatever follows a finished statement, apart from spaces, comments and further ";",
        // begins a second one. "select 1; -- end" passes and "select 1; x" does not.
        if (statements > 0)
            return QStringLiteral("Only one SQL statement may run.");
        inStatement = true;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype start = i + 1;
            qsizetype j = start;
            for (;;) {
                const qsizetype e = sql.indexOf(close, j);
                if (e < 0)
                    return unterminated();
                // A doubled quote stands for itself inside a quoted text.
                if (close != u']' && e + 1 < n && sql[e + 1] == close) {
                    // Goes on behind the pair: in 'it''s' the two inner quotes are skipped and the
                    // last one closes.
                    j = e + 2;
                    continue;
                }
                i = e + 1;
                break;
            }
            // A single-quoted part is a text and no name. The other quotes may hold a name, which
            // is kept for the extension test below; i already stands behind the closer, so the
            // name ends before i - 1.
            if (c != u'\'')
                names << sql.mid(start, i - 1 - start).toUpper().trimmed();
            // The empty entry still takes a place, so a statement that begins with a quoted part
            // does not pass as beginning with SELECT.
            words << QString(); // a quoted part is no keyword
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
            continue;
        }
        // Punctuation adds no word, so in "(select 1)" SELECT is still the first one.
        ++i; // operators and punctuation
    }
    // The last statement needs no ";" and is counted here.
    if (inStatement)
        ++statements;
    if (statements == 0)
        return QStringLiteral("The SQL text is empty.");
    // This also refuses a query that begins with WITH.
    if (words.isEmpty() || words.first() != u"SELECT")
        return QStringLiteral("Only a SELECT statement may run.");
    // "SELECT ... INTO table" makes a table.
    if (words.contains(QStringLiteral("INTO")))
        return QStringLiteral("A SELECT statement may not write into a table.");
    // SQLite's driver lets a query load a library as an extension.
    const QString load = QStringLiteral("LOAD_EXTENSION");
    // Looks through the quoted names as well, since a function can be called by its name in
    // quotes.
    if (words.contains(load) || names.contains(load))
        return QStringLiteral("A SELECT statement may not load an extension.");
    return {};
}

// ---- drivers and connection strings ----------------------------------------------------

QString driverLibrary(const QString &which)
{
    // Folders set in the state replace the standard ones entirely; the search below runs only when
    // none are set.
    QStringList folders = ado().Db_DriverFolders;
    if (folders.isEmpty()) {
        const QStringList roots{QStringLiteral("/usr/lib"), QStringLiteral("/usr/local/lib"),
                                QStringLiteral("/usr/lib64")};
        for (const QString &root : roots) {
            folders << root + QStringLiteral("/odbc") << root;
            const QDir dir(root);
            // The folders that some Linux systems keep for each processor type, such as
            // x86_64-linux-gnu.
            for (const QString &sub : dir.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs)) {
                folders << root + u'/' + sub + QStringLiteral("/odbc") << root + u'/' + sub;
            }
        }
    }
    // A name other than the two known ones leaves this list empty, and the result is empty as for
    // a driver that is not installed.
    QStringList names;
    if (which == u"mdbtools")
        names << QStringLiteral("libmdbodbc.so");
    else if (which == u"sqlite3")
        names << QStringLiteral("libsqlite3odbc.so");
    for (const QString &f : folders) {
        for (const QString &name : names) {
            const QFileInfo fi(f + u'/' + name);
            if (fi.exists())
                return fi.absoluteFilePath();
        }
    }
    return {};
}

// Turns a stored connection text into the one for the driver manager: first the provider is dealt
// with, then the attributes are checked, and last the string is built.
// "Driver={SQLite3};Database=a.db" becomes the library's path, the file's full path, NoCreat=1 and
// StepAPI=1.
QString odbcConnectString(const QString &connect)
{
    std::vector<Attribute> attrs = parseAttributes(connect);
    // An OLE DB provider: Jet and ACE open the file through mdbtools, the
    // provider for ODBC passes its ODBC part on.
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
        if (!keyIs(*it, u"Provider"))
            continue;
        const QString p = it->value;
        if (p.startsWith(u"Microsoft.Jet.OLEDB", Qt::CaseInsensitive) ||
            p.startsWith(u"Microsoft.ACE.OLEDB", Qt::CaseInsensitive)) {
            QString file;
            for (const Attribute &a : attrs) {
                // If the attribute is repeated, the last one counts.
                if (keyIs(a, u"Data Source"))
                    file = a.value;
            }
            if (file.isEmpty())
                throw DbError("The connection string names no database file (Data Source).");
            return mdbString(file);
        }
        if (p.startsWith(u"MSDASQL", Qt::CaseInsensitive)) {
            // The erase makes the iterator invalid, so the loop has to be left at once.
            attrs.erase(it);
            break;
        }
        throw DbError(QStringLiteral("Provider cannot be found. It may not be properly installed. (%1)")
                          .arg(p)
                          .toStdString());
    }
    KnownDriver known = KnownDriver::None;
    bool hasSource = false;
    for (const Attribute &a : attrs) {
        if (keyIs(a, u"DRIVER")) {
            // The text may only name a driver; the path of a known driver's library is put in by
            // needDriver below.
            if (a.value.contains(u'/') || a.value.contains(u'\\'))
                throw DbError("A connection string may name a driver, not a driver library.");
            known = knownDriver(a.value);
            hasSource = true;
        }
        if (keyIs(a, u"DSN") || keyIs(a, u"FILEDSN"))
            hasSource = true;
        // SAVEFILE makes the driver manager write a file, and LoadExt makes the SQLite driver load
        // a library, so both are refused whatever the driver.
        if (keyIs(a, u"SAVEFILE") || keyIs(a, u"LoadExt"))
            throw DbError(QStringLiteral("The connection attribute %1 is not allowed.").arg(a.key).toStdString());
    }
    // ODBC needs a DRIVER, DSN or FILEDSN to know where to connect.
    if (!hasSource)
        throw DbError("Data source name not found and no default driver specified");
    QStringList parts;
    for (const Attribute &a : attrs) {
        // The name of a known driver gives way to its library's path, so it works without being
        // registered with the driver manager.
        if (keyIs(a, u"DRIVER") && known != KnownDriver::None) {
            parts << QStringLiteral("DRIVER=") +
                         needDriver(known == KnownDriver::Mdb ? QStringLiteral("mdbtools") : QStringLiteral("sqlite3"));
            continue;
        }
        if (known == KnownDriver::Mdb && keyIs(a, u"DBQ")) {
            const QString f = databaseFile(a.value);
            needFile(f);
            parts << QStringLiteral("DBQ=") + odbcValue(f);
            continue;
        }
        if (known == KnownDriver::Sqlite && (keyIs(a, u"Database") || keyIs(a, u"DBQ"))) {
            // A database that is not there is not made.
            const QString f = databaseFile(a.value);
            needFile(f);
            parts << a.key + u'=' + odbcValue(f);
            continue;
        }
        // Values given in the text are dropped, so that the fixed ones added at the end are the
        // only ones.
        if (known == KnownDriver::Sqlite && (keyIs(a, u"NoCreat") || keyIs(a, u"StepAPI")))
            continue;
        parts << a.key + u'=' + odbcValue(a.value);
    }
    if (known == KnownDriver::Sqlite)
        parts << QStringLiteral("NoCreat=1") << QStringLiteral("StepAPI=1"); // rows are stepped, not gathered at once
    return parts.join(u';');
}

// ---- ODBC calls -------------------------------------------------------------------

namespace {

// The diagnostic texts of a handle, joined.
QString diagnostics(SQLSMALLINT type, SQLHANDLE h)
{
    QStringList out;
    // ODBC counts the records from 1. The first number without a record ends the loop, and five at
    // most are joined.
    for (SQLSMALLINT i = 1; i <= 5; ++i) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN r = SQLGetDiagRec(type, h, i, state, &native, text, SQLSMALLINT(sizeof text), &len);
        if (!SQL_SUCCEEDED(r))
            break;
        // len is the full length of the message even when it was cut to fit, so it is held to what
        // the buffer can contain.
        out << QString::fromUtf8(reinterpret_cast<const char *>(text), qMin<int>(len, int(sizeof text) - 1));
    }
    return out.isEmpty() ? QStringLiteral("The ODBC driver reported an error.") : out.join(u' ');
}

// Cancels a statement that runs past its time: a driver that blocks in one
// call (a query that never yields a row) is interrupted from this watch's
// thread through SQLCancel, which ODBC allows from another thread.
class CancelWatch {
public:
    // Without a statement no thread is started, and the destructor has nothing to wait for.
    CancelWatch(SQLHSTMT stmt, qint64 msLeft) : stmt_(stmt)
    {
        if (stmt_ == SQL_NULL_HSTMT)
            return;
        thread_ = std::thread([this, msLeft] {
            std::unique_lock<std::mutex> lock(m_);
            // False means the time ran out while done_ was still unset; testing done_ also covers
            // a wake-up without cause. The wait is at least 1 ms, so time already used up cancels
            // almost at once.
            if (!cv_.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(msLeft, 1)), [this] { return done_; })) {
                fired_ = true;
                // Called with the lock held. The destructor needs the same lock and then joins, so
                // the cancel has returned before the owner can free the statement.
                SQLCancel(stmt_);
            }
        });
    }
    // When this returns, the thread has ended and no cancel can come any more. The watch must
    // therefore be destroyed before its statement is freed.
    ~CancelWatch()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // The thread holds a pointer to this object, so it must not be copied.
    CancelWatch(const CancelWatch &) = delete;
    CancelWatch &operator=(const CancelWatch &) = delete;
    bool fired()
    {
        // fired_ is set in the watch's thread, so it is read under the same lock.
        std::lock_guard<std::mutex> lock(m_);
        return fired_;
    }

private:
    SQLHSTMT stmt_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// Milliseconds until the time-out, zero or less once it has passed. A setting below 1 counts as
// one second; with 30 seconds set and 12 gone, 18000 are left.
qint64 timeLeft(const QElapsedTimer &started)
{
    return qint64(std::max<int32_t>(1, ado().Db_TimeoutSeconds)) * 1000 - started.elapsed();
}

constexpr qint64 ValueCap = 1024 * 1024; // characters of one value kept
constexpr qint64 ByteCap = 64 * 1024 * 1024; // bytes of values one record set keeps

} // namespace

// Kept here so that the header needs no ODBC types. The dbc is allocated from the env and
// connected is set only after a successful connect, which fixes the order in which Close undoes
// them.
struct Connection::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    bool mdb = false; // the mdbtools driver: its system tables are left out of the table list
};

// ---- the connection ---------------------------------------------------------------

Connection::Connection() : h_(std::make_unique<Handles>()) {}

// Close also detaches the record sets, which would otherwise keep a pointer to a destroyed
// connection.
Connection::~Connection()
{
    Close();
}

void Connection::Open(const QString &connect)
{
    Close();
    // Set before anything can fail, because mask() needs the passwords for the errors that follow.
    secrets_ = passwordsOf(connect);
    QString odbc;
    try {
        odbc = odbcConnectString(connect);
    } catch (const DbError &e) {
        // The message may quote parts of the connection text, so it is masked before it is passed
        // on.
        throw DbError(mask(QString::fromStdString(e.what())).toStdString());
    }
    const QString mdbLib = driverLibrary(QStringLiteral("mdbtools"));
    // The driver is recognised by its library's path in the finished string.
    h_->mdb = !mdbLib.isEmpty() && odbc.contains(mdbLib);
    auto fail = [&](SQLSMALLINT type, SQLHANDLE handle) {
        // The message is read before Close, which frees the handle that holds it.
        const QString msg = mask(diagnostics(type, handle));
        Close();
        throw DbError(msg.toStdString());
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h_->env)))
        throw DbError("The ODBC driver manager is not available.");
    // ODBC requires the version to be set before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(h_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc)))
        fail(SQL_HANDLE_ENV, h_->env);
    const SQLULEN t = SQLULEN(std::max<int32_t>(1, ado().Db_TimeoutSeconds));
    // The log-in time-out works only when it is set before the connect.
    SQLSetConnectAttr(h_->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(t), 0);
    QByteArray in = odbc.toUtf8();
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // No window and no prompt: missing details come back as an error and not as a dialog of the
    // driver.
    const SQLRETURN r = SQLDriverConnect(h_->dbc, nullptr, reinterpret_cast<SQLCHAR *>(in.data()), SQL_NTS, out,
                                         SQLSMALLINT(sizeof out), &outLen, SQL_DRIVER_NOPROMPT);
    // The buffer holds the connection text with its password, so it is overwritten once the driver
    // has read it.
    in.fill('\0');
    if (!SQL_SUCCEEDED(r))
        fail(SQL_HANDLE_DBC, h_->dbc);
    h_->connected = true;
    // Read-only where the driver knows the mode; the statement check holds for every driver.
    SQLSetConnectAttr(h_->dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // The counter goes up with each successful open, so a reopened connection gets a new name.
    name_ = QStringLiteral("qm_db_%1").arg(++ado().Db_NextConnection);
}

// detach() takes the record set out of users_, and that is what ends the loop. After it the order
// is fixed by ODBC: disconnect, free the connection, free the environment. The handles are set
// back to null, so a second call does nothing.
void Connection::Close()
{
    // Record sets on this connection keep what they read.
    while (!users_.empty())
        users_.back()->detach();
    if (h_->connected)
        SQLDisconnect(h_->dbc);
    if (h_->dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, h_->dbc);
    if (h_->env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, h_->env);
    h_->dbc = SQL_NULL_HDBC;
    h_->env = SQL_NULL_HENV;
    h_->connected = false;
    name_.clear();
}

bool Connection::isOpen() const
{
    return h_->connected;
}

QStringList Connection::OpenSchemaTables()
{
    if (!isOpen())
        throw DbError("Operation is not allowed when the object is closed.");
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &st)))
        throw DbError(mask(diagnostics(SQL_HANDLE_DBC, h_->dbc)).toStdString());
    // Frees the statement on every way out. When an error is thrown, its message is built before
    // this guard runs.
    struct Free {
        SQLHSTMT s;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
    } guard{st};
    SQLCHAR type[] = "TABLE";
    if (!SQL_SUCCEEDED(SQLTables(st, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS)))
        throw DbError(mask(diagnostics(SQL_HANDLE_STMT, st)).toStdString());
    QStringList names;
    auto text = [&](SQLUSMALLINT col) {
        char buf[1024];
        SQLLEN ind = 0;
        // A null or a failed read gives an empty text, which then fails the type test below.
        if (!SQL_SUCCEEDED(SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind)) || ind == SQL_NULL_DATA)
            return QString();
        return QString::fromUtf8(buf, qsizetype(qstrnlen(buf, sizeof buf)));
    };
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        // The row cap holds for the list of tables too.
        if (names.size() >= ado().Db_RowCap)
            break;
        // Columns 3 and 4 of the SQLTables result are the name and the type. They are read in
        // rising order, as some drivers allow no other.
        const QString name = text(3);
        // Tested again here for drivers that pay no heed to the type asked for above.
        if (text(4) != u"TABLE")
            continue;
        if (h_->mdb && name.startsWith(u"MSys"))
            continue; // the Access system tables
        names << name;
    }
    return names;
}

QString Connection::mask(const QString &text) const
{
    return maskSecrets(text, secrets_);
}

// ---- the record set ---------------------------------------------------------------

struct Recordset::Impl {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Not owned; null once the record set is detached.
    Connection *conn = nullptr;
    // Runs parallel to names_: entry i is the SQL type of field i.
    std::vector<SQLSMALLINT> types;
    QElapsedTimer started;
    // The running size of the values kept, held against ByteCap.
    qint64 bytes = 0;
};

Recordset::Recordset() : d_(std::make_unique<Impl>()) {}

Recordset::~Recordset()
{
    Close();
}

void Recordset::Open(const QString &sql, Connection &conn)
{
    Close();
    // The text is checked before the driver sees any of it.
    const QString why = checkSelect(sql);
    if (!why.isEmpty())
        throw DbError(why.toStdString());
    if (!conn.isOpen())
        throw DbError("Operation is not allowed when the object is closed.");
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, conn.h_->dbc, &st)))
        throw DbError(conn.mask(diagnostics(SQL_HANDLE_DBC, conn.h_->dbc)).toStdString());
    // For errors before the statement is handed to d_. Until then st is only local and must be
    // freed here, after its message has been read.
    auto fail = [&]() {
        const QString msg = conn.mask(diagnostics(SQL_HANDLE_STMT, st));
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        throw DbError(msg.toStdString());
    };
    const SQLULEN t = SQLULEN(std::max<int32_t>(1, ado().Db_TimeoutSeconds));
    // Asks the driver to keep the time itself; the watch below is there for drivers that do not.
    SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(t), 0);
    d_->started.start();
    QByteArray text = sql.toUtf8();
    SQLRETURN r;
    bool late;
    {
        // The inner block ends the watch before the statement can be freed below.
        CancelWatch watch(st, timeLeft(d_->started));
        r = SQLExecDirect(st, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS);
        late = watch.fired();
    }
    // Tested before the return code, since a cancelled call comes back as an ordinary error and
    // would be reported as one.
    if (late) {
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        throw DbError("Query timeout expired");
    }
    // SQL_NO_DATA only says that there are no rows, which is not a failure.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        fail();
    SQLSMALLINT cols = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(st, &cols)))
        fail();
    names_.clear();
    d_->types.clear();
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(std::max<SQLSMALLINT>(cols, 0)); ++i) {
        SQLCHAR name[512] = {};
        SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(st, i, name, SQLSMALLINT(sizeof name), &len, &type, &size, &digits,
                                          &nullable)))
            fail();
        names_.push_back(QString::fromUtf8(reinterpret_cast<const char *>(name),
                                           qMin<int>(len, int(sizeof name) - 1)));
        d_->types.push_back(type);
    }
    d_->stmt = st;
    d_->conn = &conn;
    // From here on the connection can detach this record set when it closes first.
    conn.users_.push_back(this);
    open_ = true;
    // A client-side cursor holds all its rows from the start. No row has the index size_t(-1), so
    // the reading stops only at the end of the query or at a cap.
    if (CursorLocation == adUseClient)
        fetchTo(size_t(-1), true);
    pos_ = 0;
}

namespace {

// Reads column col of the current row as the value of its type.
QVariant readValue(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT type, qint64 &bytes)
{
    switch (type) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return QVariant(QByteArray()); // pictures and other binary values are not read
    default:
        break;
    }
    QByteArray out;
    char buf[4096];
    // Each type is fetched as text, in pieces that fill the buffer, until the driver reports plain
    // success or no more data.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            throw DbError(diagnostics(SQL_HANDLE_STMT, st).toStdString());
        if (ind == SQL_NULL_DATA)
            return QVariant();
        // ind is the length that was left before this call. A value of 5000 bytes gives 4095
        // first, as one byte goes to the closing zero, and 905 on the second call.
        const qsizetype got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf)) ? qsizetype(sizeof buf - 1)
                                                                                 : qsizetype(ind);
        // Past the cap the pieces are still fetched but dropped. The test comes before the append,
        // so a value can end up to one piece longer than the cap.
        if (out.size() < ValueCap)
            out.append(buf, got);
        if (r == SQL_SUCCESS)
            break;
    }
    // The fixed part makes empty values count as well, so many of them still reach the byte cap.
    bytes += 16 + out.size();
    const QString s = QString::fromUtf8(out);
    switch (type) {
    case SQL_BIT:
        return QVariant(s.trimmed() != u"0");
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        bool ok = false;
        const qlonglong v = s.trimmed().toLongLong(&ok);
        // A number that cannot be parsed is kept as its text and not turned into 0.
        return ok ? QVariant(v) : QVariant(s);
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        bool ok = false;
        const double v = s.trimmed().toDouble(&ok);
        return ok ? QVariant(v) : QVariant(s);
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: {
        // The first 19 characters are the date and time up to the seconds; fractions behind them
        // are cut off.
        QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    default:
        return QVariant(s);
    }
}

} // namespace

// Makes sure that row index, counted from 0, is in memory if it exists, and returns whether it
// does. Rows already read are kept, so an index within them costs no call to the driver.
bool Recordset::fetchTo(size_t index, bool fromOpen)
{
    std::optional<CancelWatch> watch;
    if (rows_.size() <= index && !allRead_ && d_->stmt != SQL_NULL_HSTMT) {
        // Each later read of a record set has a time-out of its own; the
        // read at the open shares the query's.
        if (!fromOpen)
            d_->started.restart();
        watch.emplace(d_->stmt, timeLeft(d_->started));
    }
    while (rows_.size() <= index && !allRead_) {
        // A detached record set can read no further; what it holds is all there is.
        if (d_->stmt == SQL_NULL_HSTMT) {
            allRead_ = true;
            break;
        }
        // Worked out before the fetch, so that one more fetch can tell a full set from a cut one.
        // With a cap of 100, a query of exactly 100 rows then reports no data and counts as whole,
        // while one of 101 is marked truncated.
        const bool full = rows_.size() >= size_t(std::max<int32_t>(0, ado().Db_RowCap)) || d_->bytes > ByteCap;
        const SQLRETURN r = SQLFetch(d_->stmt);
        if (full) {
            // Cut unless the query has ended: one of exactly the cap's
            // records is whole.
            truncated_ = r != SQL_NO_DATA;
            allRead_ = true;
            break;
        }
        if (watch && watch->fired()) {
            allRead_ = true;
            // The watch has to go first: detach() frees the statement, and a watch still running
            // could cancel a freed handle.
            watch.reset();
            detach();
            throw DbError("Query timeout expired");
        }
        if (r == SQL_NO_DATA) {
            allRead_ = true;
            break;
        }
        if (!SQL_SUCCEEDED(r)) {
            allRead_ = true;
            const QString msg = diagnostics(SQL_HANDLE_STMT, d_->stmt);
            throw DbError((d_->conn ? d_->conn->mask(msg) : msg).toStdString());
        }
        std::vector<QVariant> row;
        row.reserve(names_.size());
        for (size_t i = 0; i < names_.size(); ++i)
            row.push_back(readValue(d_->stmt, SQLUSMALLINT(i + 1), d_->types[i], d_->bytes));
        rows_.push_back(std::move(row));
        // Many quick fetches may together outlast the limit without any one of them blocking, so
        // the time is also checked after each row.
        if (timeLeft(d_->started) <= 0) {
            allRead_ = true;
            watch.reset();
            detach();
            throw DbError("Query timeout expired");
        }
    }
    watch.reset();
    // Once everything is read, the statement is freed at once and the connection no longer lists
    // this record set.
    if (allRead_ && d_->stmt != SQL_NULL_HSTMT)
        detach();
    return rows_.size() > index;
}

// Lets go of the statement and the connection but keeps the rows. It can be called repeatedly, by
// the connection as well as by the record set. With allRead_ set, fetchTo will not touch the freed
// statement.
void Recordset::detach()
{
    if (d_->stmt != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, d_->stmt);
        d_->stmt = SQL_NULL_HSTMT;
    }
    if (d_->conn) {
        auto &u = d_->conn->users_;
        u.erase(std::remove(u.begin(), u.end(), this), u.end());
        d_->conn = nullptr;
    }
    allRead_ = true;
}

void Recordset::Close()
{
    detach();
    open_ = false;
    names_.clear();
    rows_.clear();
    pos_ = 0;
    // detach() has just set this; it must be false again, or a reopened record set would look
    // fully read.
    allRead_ = false;
    truncated_ = false;
    d_->bytes = 0;
    d_->types.clear();
}

int32_t Recordset::RecordCount() const
{
    if (!open_)
        throw DbError("Operation is not allowed when the object is closed.");
    // As in ADO, -1 means the count is not known: only a client-side cursor has read all its rows
    // at the open.
    if (CursorLocation != adUseClient)
        return -1;
    return int32_t(rows_.size());
}

// Fields are counted from 0. The names come from the open, so no current row is needed.
QString Recordset::FieldName(int32_t i) const
{
    if (i < 0 || size_t(i) >= names_.size())
        throw DbError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return names_[size_t(i)];
}

QVariant Recordset::Value(int32_t i) const
{
    if (i < 0 || size_t(i) >= names_.size())
        throw DbError("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    // EOF_ also reads row pos_ into memory when it is not there yet, so the access to rows_ below
    // stays in range.
    if (const_cast<Recordset *>(this)->EOF_())
        throw DbError(NoCurrentRecord.toStdString());
    return rows_[pos_][size_t(i)];
}

QString Recordset::Text(int32_t i) const
{
    return valueText(Value(i));
}

// Asks for the row at the current position, so this is where rows are read on demand. An empty
// result is at its end right after the open.
bool Recordset::EOF_() const
{
    if (!open_)
        throw DbError("Operation is not allowed when the object is closed.");
    return !const_cast<Recordset *>(this)->fetchTo(pos_);
}

void Recordset::MoveFirst()
{
    if (!open_)
        throw DbError("Operation is not allowed when the object is closed.");
    // The rows stay in memory, so going back needs no new query. An empty result raises no error
    // here.
    pos_ = 0;
}

void Recordset::MoveNext()
{
    if (EOF_())
        throw DbError(NoCurrentRecord.toStdString());
    // From the last row this steps one past the end, where EOF_ becomes true; a further call
    // throws.
    ++pos_;
}

int32_t Recordset::AbsolutePosition() const
{
    // The value ADO calls adPosEOF. Other positions count from 1.
    if (EOF_())
        return -3;
    return int32_t(pos_ + 1);
}

void Recordset::setAbsolutePosition(int32_t n)
{
    if (!open_)
        throw DbError("Operation is not allowed when the object is closed.");
    // n counts from 1. The position is changed only after the row has been found, so a failed call
    // leaves it where it was.
    if (n < 1 || !fetchTo(size_t(n - 1)))
        throw DbError(NoCurrentRecord.toStdString());
    pos_ = size_t(n - 1);
}

QString valueText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of midnight is taken to be a plain date: 2026-12-28 00:00:00 is shown as
        // 2026-12-28.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits leave out the rounding noise of a double: 0.1 + 0.2 is shown as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return {}; // pictures and other binary values have no text
    default:
        return v.toString();
    }
}

} // namespace qm::db
