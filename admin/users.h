#pragma once
// The operators: the user table in memory and the users file "qmuser.cfg" in
// the program folder. Every stored user text is scrambled by two keys of ours
// and quote-escaped, written as code-page bytes in quoted items. Passwords are
// kept as Argon2id hashes (libsodium) in columns 93-140 (first level) and
// 141-188 (second level); columns 11-30 stay blank. A record of an older file
// with clear passwords in 11-30 is checked against them and hashed on its
// first good check.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace qm::users {

constexpr int16_t Max_User = 30;
constexpr int Info_Width = 200;
constexpr int SetText_Width = 50;

struct UserRecord {
    QString UserInfo;       // 200 columns
    QString UserWork;       // rights string
    bool Unread = false;    // announced by the file but not read: never matches
    uint64_t Identity = 0;  // stable for the run: Cur_User follows it
};

struct UsersState {
    std::vector<UserRecord> User_Rec;
    int16_t User_Last = 0;
    int16_t Cur_User = 0;
    int16_t User_Modified = 0;
    QString User_SetText = QString(SetText_Width, QChar(0));
    int16_t EditLast = 0;
    int16_t EditUser = 0;
    // Hash limits of new hashes (libsodium's interactive limits; tests lower
    // them). Stored with each hash, so checks use the limits it was made with.
    unsigned long long hashOps = 0;
    size_t hashMem = 0;
    uint64_t nextIdentity = 1;
    // Identity of the current operator (0: none yet, Cur_User from the file).
    uint64_t curIdentity = 0;
};

UsersState &userState();

// The file's full path: the program folder + "qmuser.cfg".
QString usersFilePath();

// Reads the users file (the start-up calls it once). A missing file is a
// fresh installation: it writes a fresh one holding user 0 with blank fields,
// without a box.
void Read_File_CFG();
// Writes users 0 to EditLast, mode 0600 (it holds the password hashes); true
// when the file was replaced. Every clear password left of an older file is
// hashed first, so that no record is written in the clear. On failure
// User_Modified keeps its value and the old file stays whole.
bool Write_File_CFG();
// The file's bytes for users 0 to EditLast as the table holds them, clear
// columns included (Write_File_CFG hashes them first; tests make the files of
// an older program with it).
QByteArray usersFileBytes();

// The records that still hold clear passwords (of an older file), to be
// hashed: taken on the user interface thread, hashed on any thread, put back
// on the user interface thread into the records that did not change meanwhile.
struct ClearRecord {
    uint64_t identity = 0;
    QString info;         // the record's UserInfo when taken
    QString hash1, hash2; // its new hash columns (blank: no password)
    bool hashed = false;
};
std::vector<ClearRecord> clearRecords();
void hashClearRecords(std::vector<ClearRecord> &list);
// True when a record was changed.
bool applyClearRecords(const std::vector<ClearRecord> &list);

// The scrambler: mode 0 before writing, 1 after reading; works on
// code-page character codes and gives the stored bytes (mode 0) or takes
// them (mode 1).
QByteArray scramble(const QString &text);
QString unscramble(const QByteArray &stored);

// Fields of a record.
QString field(const UserRecord &r, int firstColumn, int width);
void setField(UserRecord &r, int firstColumn, int width, const QString &value);
QString userName(const UserRecord &r); // without trailing blanks
int userClass(const UserRecord &r);    // leading number of columns 91-92

// Check codes of the password prompt.
enum : int16_t { Code_Wrong = 0, Code_Ok = 1, Code_NoUser = 2, Code_Restricted = 3, Code_Expired = 4 };

// One check of a typed name and password (nothing trimmed) for the level
// (1: second level, else first) and action. Sets Cur_User on a name and
// password that match. today: "YYYY-MM-DD". Slow (hashing): the prompt runs it
// on a worker through checkPassword / finishCheck below.
int16_t checkUser(const QString &name, const QString &password, int16_t level, int16_t action,
                  const QString &today);

// Split for a worker thread: the table part is read first on the user
// interface thread (snapshot), the hash work runs anywhere, and the result is
// applied to the table on the user interface thread again.
struct CheckJob {
    QString name, password;
    int16_t level = 0, action = 0;
    QString today;
    int index = -1;          // first user of that name, -1 none
    UserRecord record;       // its copy
    uint64_t identity = 0;
    bool matched = false;    // filled by runCheck
    // The table's clear-password records: hashed by runCheck after a good
    // check, then written by finishCheck.
    std::vector<ClearRecord> clear;
};
CheckJob prepareCheck(const QString &name, const QString &password, int16_t level, int16_t action,
                      const QString &today);
void runCheck(CheckJob &job);        // any thread
int16_t finishCheck(const CheckJob &job); // user interface thread

// True when some record holds a password of the level (1: second, else
// first): a hash, or a clear password of an older file. Records the reader
// could not read count as holding one. Where none does, an empty name and
// password pass the prompt.
bool passwordSet(int16_t level);
// True when user index holds a password of the level (hashed or clear).
bool hasPassword(int index, int16_t level);

// Sets the password of the level of user index (the operator's change);
// writes nothing. The password is kept whole (not cut); an empty one is
// stored blank, no password.
void setPassword(int index, int16_t level, const QString &password);
// A hash column value (48 characters) for the password; empty on failure.
QString hashColumn(const QString &password);
// The stored column of a password: blank (empty) for no password, else its
// hash. False when hashing failed.
bool passwordColumn(const QString &password, QString &column);
// True when the password matches the hash column (constant-time compare).
bool verifyColumn(const QString &column, const QString &password);

// The users window's table operations on EditUser / EditLast.
// Adds a user after EditUser: class "02", no rights, no date, no passwords,
// named "user" + its index. False when the table is full.
bool addUser();
// Deletes EditUser (never user 0).
bool deleteUser();
// Moves EditUser up (direction 0) or down.
bool moveUser(int direction);
// A name the window may store for user index: not longer than ten
// characters and not the name of another user.
bool nameAcceptable(int index, const QString &name);

// The users window's fields, without the window.
// The user tree's entry of user index: the index as two digits and the name
// (user 0: "00" + its caption, whatever its name).
QString userEntryText(int index);
// The rights codes of a rights string ("0101", ...), as far as it reaches.
QStringList rightsCodes(const QString &work);
// A field edit of user EditUser, fitted to the field: 1 name (refused unless
// nameAcceptable; an empty name of a user above 0 is stored as "user" + its
// index), 3 name, 4 memo (control characters but CR LF become blanks);
// false when refused. Sets User_Modified.
bool setUserText(int box, const QString &text);
// The use date ("YYYY-MM-DD", empty: none) and the class (0-2) of EditUser.
void setUseDate(const QString &date);
void setUserClass(int cls);
// True while user 0 has no name and no first-level password: anyone passes
// the prompt with empty boxes.
bool userZeroOpen();

} // namespace qm::users
