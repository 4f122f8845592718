#pragma once
// The database layer: a connection and a record set in the manner of the
// data objects the table and database items were written for, over the
// unixODBC driver manager. (Qt's ODBC driver sets a cursor type on every
// statement, which the mdbtools driver does not implement, so the layer
// calls the driver manager itself.)
//
// Connection strings and query texts come from layout documents, which may
// arrive over the network, so the layer is guarded:
//   - a Jet or ACE provider string ("Provider=Microsoft.Jet.OLEDB.4.0;Data
//     Source=x.mdb;...") opens the file through the mdbtools ODBC driver;
//     the driver names of the Access, SQLite and mdbtools drivers are found
//     by their library on this machine, so nothing needs registering;
//   - a connection string may not name a driver library by its path, nor ask
//     a driver to load extensions or save a file DSN; a SQLite file that is
//     not there is not made;
//   - connections are opened read-only;
//   - only one SELECT statement runs (checked before the driver sees it);
//   - logging in and running a query have a time-out (a statement still
//     running at its end is cancelled from a watch thread), a record set
//     holds at most Db_RowCap records and 64 MB of values;
//   - a password in a connection string is masked in every message.
//
// Record sets follow the record set they replace: with the server-side
// cursor the record count is -1 (not known) and records are read as the
// cursor reaches them, with the client-side cursor the records are read at
// open and counted; the cursor moves first, next and to an absolute
// position. Values are read as text in UTF-8 and typed by their column
// (numbers, truth values, dates); binary values (pictures) are not read.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qm::db {

// An error of the database layer; its text is already masked.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Module state of the database layer.
struct AdoState {
    int32_t Db_TimeoutSeconds = 15;   // login and query time-out
    int32_t Db_RowCap = 100000;       // records a record set keeps at most
    uint32_t Db_NextConnection = 0;   // running number of the connections opened
    // Folders a bare database file name is looked for in (besides the program folder).
    QStringList Db_SearchFolders;
    // Folders the ODBC driver libraries are looked for in; empty: the system's.
    QStringList Db_DriverFolders;
};

AdoState &ado();

// The text with every password of a connection string replaced by "***"
// (the values of PWD, Password and Jet OLEDB:Database Password, quoted or in
// braces), and every password in `secrets` masked wherever it stands.
QString maskSecrets(const QString &text, const QStringList &secrets = {});

// The password values of a connection string.
QStringList passwordsOf(const QString &connect);

// A connection string edited in its masked form back to a whole one: each
// password shown as "***" takes the value of the same password, in order,
// from the string it was masked from.
QString unmaskSecrets(const QString &shown, const QString &original);

// Checks that sql is one SELECT statement: comments, quoted texts, quoted
// and bracketed names are passed over; one trailing ";" is allowed. Returns
// an empty text when it is, else why not.
QString checkSelect(const QString &sql);

// The ODBC connection string that a stored connection string opens, with
// Windows paths of database files made native; throws DbError when it is
// refused or names a driver this machine does not have.
QString odbcConnectString(const QString &connect);

// The library of a known ODBC driver ("mdbtools", "sqlite3"); empty when
// not installed.
QString driverLibrary(const QString &which);

class Recordset;

// The connection.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the stored connection string read-only; throws DbError.
    void Open(const QString &connect);
    void Close();
    bool isOpen() const;
    // The names of the tables (type "TABLE": no views, system or linked
    // tables), in the order the driver gives them; throws DbError.
    QStringList OpenSchemaTables();
    // Masks the passwords of this connection's string in text.
    QString mask(const QString &text) const;

    const QString &name() const { return name_; }

private:
    friend class Recordset;
    struct Handles;
    std::unique_ptr<Handles> h_;
    QString name_;
    QStringList secrets_;
    std::vector<Recordset *> users_; // open record sets reading from this connection
};

enum CursorLocation : int16_t { adUseServer = 2, adUseClient = 3 };

// The record set.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    int16_t CursorLocation = adUseServer;

    // Runs sql on the open connection; throws DbError (refused statement,
    // driver error, time-out). The first record is current.
    void Open(const QString &sql, Connection &conn);
    void Close();
    bool isOpen() const { return open_; }

    // Record count: -1 with the server-side cursor.
    int32_t RecordCount() const;
    int32_t FieldCount() const { return int32_t(names_.size()); }
    QString FieldName(int32_t i) const;
    // Value of field i of the current record; a Null value is a null QVariant.
    // Throws DbError without a current record or for a field out of range.
    QVariant Value(int32_t i) const;
    // The value as text: Null gives the empty text.
    QString Text(int32_t i) const;

    bool EOF_() const;
    void MoveFirst();
    void MoveNext();
    // 1-based position of the current record; -3 (unknown) at the end.
    int32_t AbsolutePosition() const;
    // Places the cursor on record n (1-based); throws DbError beyond the end.
    void setAbsolutePosition(int32_t n);
    // True when the query had records beyond those kept (Db_RowCap records
    // or 64 MB of values); known once the cursor has reached the cap (at the
    // open with the client-side cursor). A query of exactly Db_RowCap records
    // is not cut.
    bool truncated() const { return truncated_; }

private:
    friend class Connection;
    struct Impl;
    bool fetchTo(size_t index, bool fromOpen = false);
    // The connection closes: what was read stays, nothing more is read.
    void detach();

    std::unique_ptr<Impl> d_;
    bool open_ = false;
    std::vector<QString> names_;
    std::vector<std::vector<QVariant>> rows_;
    size_t pos_ = 0;     // index of the current record in rows_
    bool allRead_ = false;
    bool truncated_ = false;
};

// The text of a field value as the drawing shows it (Null: empty).
QString valueText(const QVariant &v);

} // namespace qm::db
