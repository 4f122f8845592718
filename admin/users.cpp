// The user table and the users file. See users.h.
#include "admin/users.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/filemsg.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <sodium.h>

#include <algorithm>

namespace qm::users {

namespace {

// The users file holds at most Max_User + 1 records of a few hundred bytes.
constexpr qint64 Users_MaxBytes = 1 << 20;

// Our two scrambler keys.
constexpr char Key1[] = "730518";
// Both keys are six digits long. pass() wraps its position at 6 and subtracts '0' from each key
// character, so another length or a non-digit would break it.
constexpr char Key2[] = "264917";

// Hash columns: "A", the work limit (one digit), the memory limit as a power
// of two (two digits), salt and key (16 bytes each, base64 without padding).
constexpr int Hash1_Column = 93;
// Columns count from 1. The first hash column starts at 93 and is 48 wide, so the second begins at
// 93 + 48 = 141.
constexpr int Hash2_Column = 141;
// 1 tag + 1 digit + 2 digits + 22 characters of salt + 22 of key = 48.
constexpr int Hash_Width = 48;
constexpr size_t Salt_Bytes = 16;
constexpr size_t Key_Bytes = 16;
// 16 bytes are 128 bits. At 6 bits a character, base64 without padding needs 22 characters.
constexpr int B64_Chars = 22;

// In a double-byte code page, tells whether a byte opens a two-byte character. With other code
// pages each byte is a character by itself.
bool dbcsLead(unsigned b)
{
    switch (cp::codePage()) {
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    default:
        return false;
    }
}

// One pass of a key over character codes. A single-byte code whose result
// would read as a lead byte is left as it is, so the stored bytes keep their
// character boundaries; the same rule undoes itself on reading.
void pass(std::vector<unsigned> &codes, size_t from, size_t count, const char *key)
{
    // Counts characters, not bytes, and starts again at the first key digit on each pass. Reading
    // therefore has to split the bytes into the same characters as writing did.
    int pos = 0;
    for (size_t i = from; i < from + count && i < codes.size(); ++i) {
        // A null character is scrambled as a space, so a record padded with nulls reads back
        // padded with spaces.
        unsigned c = codes[i] == 0 ? 32u : codes[i];
        const unsigned d = unsigned(key[pos] - '0');
        // A key digit is at most 9 and touches only the low four bits. In a two-byte code the lead
        // byte therefore stays as it was.
        if (c > 0xFF)
            c ^= d;
        else if (!dbcsLead(c ^ d))
            c ^= d;
        codes[i] = c;
        pos = (pos + 1) % 6;
    }
}

// Codes 10 to 29, which are columns 11 to 30 of a record, get both keys; the rest get Key2 alone.
// Reading must undo the passes in reverse order, because the lead byte rule in pass() depends on
// the value it meets, so the two passes can't simply be swapped.
void scrambleCodes(std::vector<unsigned> &codes, bool writing)
{
    if (writing) {
        if (codes.size() > 10)
            pass(codes, 10, 20, Key1);
        pass(codes, 0, codes.size(), Key2);
    } else {
        pass(codes, 0, codes.size(), Key2);
        if (codes.size() > 10)
            pass(codes, 10, 20, Key1);
    }
}

// Gives one number per character: the byte itself, or lead byte * 256 + trail byte. A character
// that doesn't convert to one or two bytes becomes '?'.
std::vector<unsigned> toCodes(const QString &text)
{
    std::vector<unsigned> codes;
    codes.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            codes.push_back(ch.unicode());
            continue;
        }
        const int units = cp::charUnits(text, i);
        const QByteArray b = cp::toAnsi(text.mid(i, units));
        // Skips the further UTF-16 units of a character that takes more than one, as they were
        // converted together.
        i += units - 1;
        if (b.size() == 1)
            codes.push_back(uchar(b[0]));
        else if (b.size() == 2)
            codes.push_back(unsigned(uchar(b[0])) << 8 | uchar(b[1]));
        else
            codes.push_back('?');
    }
    return codes;
}

QByteArray codesToBytes(const std::vector<unsigned> &codes)
{
    QByteArray out;
    out.reserve(qsizetype(codes.size() * 2));
    for (unsigned c : codes) {
        if (c > 0xFF)
            out.append(char(c >> 8));
        out.append(char(c & 0xFF));
    }
    return out;
}

// The inverse of codesToBytes(). Pairs are found by the lead bytes of the current code page, so
// they come out as written only under the same code page. A lead byte at the very end stays a
// single code.
std::vector<unsigned> bytesToCodes(const QByteArray &b)
{
    std::vector<unsigned> codes;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const unsigned c = uchar(b[i]);
        if (dbcsLead(c) && i + 1 < b.size()) {
            codes.push_back(c << 8 | uchar(b[i + 1]));
            ++i;
        } else {
            codes.push_back(c);
        }
    }
    return codes;
}

QString codesToText(const std::vector<unsigned> &codes)
{
    QString out;
    out.reserve(qsizetype(codes.size()));
    for (unsigned c : codes) {
        if (c < 0x80) {
            out.append(QChar(ushort(c)));
            continue;
        }
        QByteArray b;
        if (c > 0xFF)
            b.append(char(c >> 8));
        b.append(char(c & 0xFF));
        const QString s = cp::fromAnsi(b);
        // Each code yields exactly one character: '?' if the code page can't decode it, and only
        // the first character if it gives several. This keeps the later columns in place.
        out.append(s.isEmpty() ? QString(QLatin1Char('?')) : s.left(cp::charUnits(s, 0)));
    }
    return out;
}

// A quote inside a value would end the item for ItemReader, so byte 31 stands in for it in the
// file. Writing escapes after scrambling and reading restores the quotes before unscrambling,
// since scrambling itself can produce a quote.
void escapeBytes(QByteArray &b, bool writing)
{
    for (char &c : b) {
        if (writing && c == '"')
            c = char(31);
        else if (!writing && c == char(31))
            c = '"';
    }
}

// Cuts or pads with spaces to exactly the given width, which the fixed columns of a record rely
// on.
QString fit(const QString &s, int width)
{
    if (s.size() >= width)
        return s.left(width);
    return s + QString(width - s.size(), QLatin1Char(' '));
}

// Skips leading spaces and reads ASCII digits up to the first other character: " 7x" gives 7, and
// text without digits gives 0. The test against 100000 stops after six significant digits, so the
// value can't overflow.
int leadingNumber(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    long v = 0;
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 0x80 && v < 100000)
        v = v * 10 + (s.at(i).unicode() - '0'), ++i;
    return int(v);
}

// Removes nulls as well as spaces, because records may be padded with either. Leading blanks are
// kept.
QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1).isNull()))
        --n;
    return s.left(n);
}

// The quoted items of the file, one after the other; false at the end or on
// an item that is not closed.
struct ItemReader {
    // Only a reference, so the bytes must outlive the reader.
    const QByteArray &b;
    qsizetype pos = 0;
    bool next(QByteArray &item)
    {
        // Line ends are skipped like blanks. The reader counts items, not lines, so the caller has
        // to know how many items belong to each line.
        while (pos < b.size() && (b[pos] == ' ' || b[pos] == '\t' || b[pos] == '\r' || b[pos] == '\n'))
            ++pos;
        if (pos >= b.size())
            return false;
        if (b[pos] == '"') {
            const qsizetype end = b.indexOf('"', pos + 1);
            if (end < 0)
                return false;
            item = b.mid(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            // An item without quotes runs to the next comma or line end and loses its outer
            // blanks.
            qsizetype end = pos;
            while (end < b.size() && b[end] != ',' && b[end] != '\r' && b[end] != '\n')
                ++end;
            item = b.mid(pos, end - pos).trimmed();
            pos = end;
        }
        while (pos < b.size() && (b[pos] == ' ' || b[pos] == '\t'))
            ++pos;
        if (pos < b.size() && b[pos] == ',')
            ++pos;
        return true;
    }
};

// Makes a placeholder for a record that could not be read. The bare 'A' makes tagged() true, so
// the clear columns are not compared. It also keeps the hash column from counting as blank, so an
// empty password fails too, and verifyColumn() refuses the nulls or spaces after it.
UserRecord unreadRecord(UsersState &u)
{
    UserRecord r;
    r.UserInfo = QString(Info_Width, QChar(0));
    // A malformed tag: the record matches no password, also once written.
    r.UserInfo[Hash1_Column - 1] = QLatin1Char('A');
    r.UserInfo[Hash2_Column - 1] = QLatin1Char('A');
    r.Unread = true;
    r.Identity = u.nextIdentity++;
    return r;
}

// Inserting, deleting or moving records changes their indexes, so the current user is found again
// by identity. If that record is gone, user 0 becomes current and identity 0 marks that nobody is
// followed.
void followCurrent(UsersState &u)
{
    for (size_t i = 0; i < u.User_Rec.size(); ++i)
        if (u.curIdentity != 0 && u.User_Rec[i].Identity == u.curIdentity) {
            u.Cur_User = int16_t(i);
            return;
        }
    u.Cur_User = 0;
    u.curIdentity = 0;
}

// One 'A' is enough, since the column of a level without a password stays blank. The size test
// covers the farthest character read, in column 141.
bool tagged(const UserRecord &r)
{
    return r.UserInfo.size() >= Hash2_Column &&
           (r.UserInfo.at(Hash1_Column - 1) == QLatin1Char('A') ||
            r.UserInfo.at(Hash2_Column - 1) == QLatin1Char('A'));
}

// Both texts are reduced to 32-byte hashes first, because sodium_memcmp() needs equal lengths. Its
// running time doesn't depend on where the two differ.
bool sameClear(const QString &stored, const QString &typed)
{
    const QByteArray a = stored.toUtf8(), b = typed.toUtf8();
    unsigned char ha[32], hb[32];
    crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char *>(a.constData()),
                       size_t(a.size()), nullptr, 0);
    crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char *>(b.constData()),
                       size_t(b.size()), nullptr, 0);
    return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

// A zero setting selects libsodium's interactive limit. Values set by hand have to stay within
// what verifyColumn() accepts, 1 to 4 for the work limit and 2^13 to 2^26 bytes of memory, or the
// hashes made with them will not verify.
void limits(unsigned long long &ops, size_t &mem)
{
    const UsersState &u = userState();
    ops = u.hashOps ? u.hashOps : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    mem = u.hashMem ? u.hashMem : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

} // namespace

UsersState &userState()
{
    return ctx().get<UsersState>();
}

// The file name is appended directly, so either folder must already end in a separator.
QString usersFilePath()
{
    QString app = mainwin::startup().Sys_AppPath;
    if (app.isEmpty())
        app = path::appPath();
    return app + QStringLiteral("qmuser.cfg");
}

QByteArray scramble(const QString &text)
{
    std::vector<unsigned> codes = toCodes(text);
    scrambleCodes(codes, true);
    return codesToBytes(codes);
}

QString unscramble(const QByteArray &stored)
{
    std::vector<unsigned> codes = bytesToCodes(stored);
    scrambleCodes(codes, false);
    return codesToText(codes);
}

// Columns count from 1, so field(r, 91, 2) reads the characters at indexes 90 and 91. A record
// that is too short gives a shorter or empty text.
QString field(const UserRecord &r, int firstColumn, int width)
{
    return r.UserInfo.mid(firstColumn - 1, width);
}

// Replaces exactly the given width and so never shifts the columns behind it. A longer value is
// cut, a shorter one is padded with spaces.
void setField(UserRecord &r, int firstColumn, int width, const QString &value)
{
    if (r.UserInfo.size() < Info_Width)
        r.UserInfo = fit(r.UserInfo, Info_Width);
    r.UserInfo.replace(firstColumn - 1, width, fit(value, width));
}

QString userName(const UserRecord &r)
{
    return trimRight(field(r, 1, 10));
}

// A blank class column reads as 0, the class that finishCheck() does not restrict.
int userClass(const UserRecord &r)
{
    return leadingNumber(field(r, 91, 2));
}

// Reads the whole file into the user table with three outcomes. A good file also sets the password
// switches, a damaged one is reported and its unread records stay placeholders, and a missing one
// gives a blank user 0 and is written at once.
void Read_File_CFG()
{
    UsersState &u = userState();
    const QString path = usersFilePath();
    QString failure;
    bool missing = false;
    bool readSwitches = false;
    std::array<int16_t, 3> switches{};
    // Only a regular file, within the cap: a pipe, a device or a folder in
    // its place is a damaged file, never a wait.
    QByteArray all;
    const file::Result read = file::readRegular(path, Users_MaxBytes, all);
    if (read.status == file::Status::Missing) {
        missing = true;
        failure = QM_ProPlay_Lang_Text(32600);
    } else if (!read.ok()) {
        failure = QM_File_ErrorText(read, Users_MaxBytes);
    } else {
        ItemReader rd{all};
        QByteArray item;
        bool ok = rd.next(item); // line 1: its format mark changes nothing
        std::array<QByteArray, 4> line2;
        for (int i = 0; ok && i < 4; ++i)
            ok = rd.next(line2[size_t(i)]);
        if (!ok) {
            failure = QM_ProPlay_Lang_Text(32601);
        } else {
            escapeBytes(line2[0], false);
            // The settings text is escaped but not scrambled. Characters 1 and 2 hold the last
            // user index, 3 and 4 the current user, 5 to 7 the three switches: "0301101" means
            // last user 3, current user 1, switches 1, 0 and 1.
            u.User_SetText = fit(cp::fromAnsi(line2[0]), SetText_Width);
            u.User_Last = int16_t(leadingNumber(u.User_SetText.left(2)));
            const int cur = leadingNumber(u.User_SetText.mid(2, 2));
            u.User_Rec.clear();
            // The table is filled with placeholders before any record is read. If the file breaks
            // off, the remaining users then match no password instead of appearing as users
            // without one.
            for (int i = 0; i <= u.User_Last; ++i)
                u.User_Rec.push_back(unreadRecord(u));
            for (int i = 0; i <= u.User_Last; ++i) {
                QByteArray info, work;
                if (!rd.next(info) || !rd.next(work)) {
                    failure = QM_ProPlay_Lang_Text(32601);
                    break;
                }
                escapeBytes(info, false);
                escapeBytes(work, false);
                UserRecord &r = u.User_Rec[size_t(i)];
                // Padding to full width makes sure the hash columns exist even in a shorter stored
                // record.
                r.UserInfo = fit(unscramble(info), Info_Width);
                r.UserWork = unscramble(work);
                r.Unread = false;
            }
            // A current user beyond the last index falls back to user 0.
            u.Cur_User = int16_t(cur <= u.User_Last ? cur : 0);
            u.curIdentity = u.User_Rec[size_t(u.Cur_User)].Identity;
            if (failure.isEmpty()) {
                readSwitches = true;
                for (int i = 0; i < 3; ++i)
                    switches[size_t(i)] = int16_t(leadingNumber(u.User_SetText.mid(4 + i, 1)));
            }
        }
    }
    if (!failure.isEmpty()) {
        // A missing file is a fresh installation, not a failure to report.
        if (!missing)
            QM_ProPlay_MsgBox_Info(failure + QStringLiteral("\r\n") + path, MB_Stop, QM_ProPlay_Lang_Text(223));
        // The records already in memory are kept. The table is only filled up or cut so that it
        // holds one record for each index from 0 to User_Last.
        while (int(u.User_Rec.size()) < u.User_Last + 1)
            u.User_Rec.push_back(unreadRecord(u));
        u.User_Rec.resize(size_t(u.User_Last) + 1);
        if (missing) {
            UserRecord &r0 = u.User_Rec[0];
            // All blanks means no name, no password and no tag, so userZeroOpen() is true on a
            // fresh installation.
            r0.UserInfo = QString(Info_Width, QLatin1Char(' '));
            r0.UserWork.clear();
            r0.Unread = false;
        }
        if (u.Cur_User > u.User_Last)
            u.Cur_User = 0;
        u.curIdentity = u.User_Rec[size_t(u.Cur_User)].Identity;
    }
    // The switches are taken over only when every record was read; after a failure the
    // configuration keeps its own.
    if (readSwitches)
        for (int i = 0; i < 3; ++i)
            mainwin::cfg().Opt_PassAsk[size_t(i)] = switches[size_t(i)];
    // EditLast is the count being edited, User_Last the one the sign-in check uses. It has to be
    // set before the write below, which saves records up to EditLast.
    u.EditLast = u.User_Last;
    u.EditUser = 0;
    if (missing)
        Write_File_CFG();
}

// Builds the file from the edited state. It also changes that state: the new last index goes into
// User_SetText, and missing records are added as placeholders.
QByteArray usersFileBytes()
{
    UsersState &u = userState();
    if (u.User_SetText.size() < SetText_Width)
        u.User_SetText += QString(SetText_Width - u.User_SetText.size(), QChar(0));
    // Only the first two characters are renewed, so EditLast 3 gives "03". The current user and
    // the switches behind them are written as they stand in User_SetText.
    u.User_SetText.replace(0, 2, QStringLiteral("%1").arg(int(u.EditLast), 2, 10, QLatin1Char('0')).right(2));
    while (int(u.User_Rec.size()) < u.EditLast + 1)
        u.User_Rec.push_back(unreadRecord(u));

    QByteArray out;
    QByteArray head = cp::toAnsi(layout().Sys_ProductLine + QStringLiteral(", QM_SysUser_SaveCFG ") +
                                 mainwin::startup().Sys_VersionShort);
    escapeBytes(head, true);
    out += '"' + head + "\"\r\n";
    QByteArray set = cp::toAnsi(u.User_SetText);
    escapeBytes(set, true);
    out += '"' + set + "\",\"\",\"\",\"\"\r\n";
    for (int i = 0; i <= u.EditLast; ++i) {
        const UserRecord &r = u.User_Rec[size_t(i)];
        // Scrambling comes first, as it may turn other characters into quotes that must then be
        // escaped.
        QByteArray info = scramble(r.UserInfo), work = scramble(r.UserWork);
        escapeBytes(info, true);
        escapeBytes(work, true);
        out += '"' + info + "\",\"" + work + "\"\r\n";
    }
    return out;
}

bool Write_File_CFG()
{
    UsersState &u = userState();
    // Clear passwords are turned into hashes before the file bytes are built. This may run two
    // slow hashes per record, so the call can take a while.
    std::vector<ClearRecord> clear = clearRecords();
    if (!clear.empty()) {
        hashClearRecords(clear);
        applyClearRecords(clear);
    }
    const QByteArray out = usersFileBytes();
    // prepareCheck() searches only up to User_Last, so users added by addUser() can be found from
    // here on.
    u.User_Last = u.EditLast;
    // The operators' password hashes: for this user alone, also where an
    // older file was readable by others.
    if (const file::SaveResult saved = file::saveWhole(usersFilePath(), out, true); !saved.ok) {
        QM_ProPlay_MsgBox_Info(saved.error, MB_Warning, QM_ProPlay_Lang_Text(1));
        return false;
    }
    // Cleared only after a successful save. When saving fails, the changes still count as unsaved.
    u.User_Modified = 0;
    return true;
}

// Copies the records that still hold a clear password. Placeholders, tagged records and records
// with both passwords blank are left out. Identity and content go along so that
// applyClearRecords() can find each record again.
std::vector<ClearRecord> clearRecords()
{
    std::vector<ClearRecord> out;
    const UsersState &u = userState();
    for (const UserRecord &r : u.User_Rec) {
        if (r.Unread || tagged(r) || trimRight(field(r, 11, 20)).isEmpty())
            continue;
        ClearRecord c;
        c.identity = r.Identity;
        c.info = r.UserInfo;
        out.push_back(c);
    }
    return out;
}

// The slow step. It works on the copies and takes only the hash limits from the shared state. A
// record counts as hashed only if both of its passwords succeeded.
void hashClearRecords(std::vector<ClearRecord> &list)
{
    for (ClearRecord &c : list) {
        UserRecord r;
        r.UserInfo = c.info;
        c.hashed = passwordColumn(trimRight(field(r, 11, 10)), c.hash1) &&
                   passwordColumn(trimRight(field(r, 21, 10)), c.hash2);
    }
}

bool applyClearRecords(const std::vector<ClearRecord> &list)
{
    bool changed = false;
    for (const ClearRecord &c : list) {
        if (!c.hashed)
            continue;
        for (UserRecord &r : userState().User_Rec) {
            // A record that was edited after the copy was taken no longer has the same content and
            // is left alone, so a newer password is not overwritten by an old one.
            if (r.Identity != c.identity || r.UserInfo != c.info)
                continue;
            // Blanks columns 11 to 30, the clear passwords of both levels, in the same step that
            // stores their hashes.
            setField(r, 11, 20, QString());
            setField(r, Hash1_Column, Hash_Width, c.hash1);
            setField(r, Hash2_Column, Hash_Width, c.hash2);
            changed = true;
        }
    }
    if (changed)
        userState().User_Modified = -1;
    return changed;
}

// Returns the 48-character column, or an empty text when libsodium fails or the limits don't fit
// the digits. The salt is new on each call, so equal passwords give different columns and must be
// compared with verifyColumn().
QString hashColumn(const QString &password)
{
    if (sodium_init() < 0)
        return {};
    unsigned long long ops;
    size_t mem;
    limits(ops, mem);
    int memLog = 0;
    // Finds the smallest power of two that is not below the limit. 50,000,000 bytes lie above 2^25
    // and so give 26.
    while ((size_t(1) << memLog) < mem)
        ++memLog;
    if (ops < 1 || ops > 9 || memLog > 31)
        return {};
    unsigned char salt[Salt_Bytes], key[Key_Bytes];
    randombytes_buf(salt, sizeof salt);
    const QByteArray pw = password.toUtf8();
    // Hashes with the rounded memory size, not with the setting, because only the exponent is
    // stored and verifyColumn() must repeat the same calculation.
    if (crypto_pwhash(key, sizeof key, pw.constData(), size_t(pw.size()), salt, ops, size_t(1) << memLog,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    char s64[B64_Chars + 2], k64[B64_Chars + 2];
    sodium_bin2base64(s64, sizeof s64, salt, sizeof salt, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_bin2base64(k64, sizeof k64, key, sizeof key, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_memzero(key, sizeof key);
    return QStringLiteral("A%1%2").arg(ops).arg(memLog, 2, 10, QLatin1Char('0')) + QLatin1String(s64) +
           QLatin1String(k64);
}

// An empty password gives a blank column and still returns true. False therefore means that
// hashing failed, and callers must then leave the record as it is.
bool passwordColumn(const QString &password, QString &column)
{
    if (password.isEmpty()) {
        column.clear();
        return true;
    }
    column = hashColumn(password);
    return !column.isEmpty();
}

bool verifyColumn(const QString &column, const QString &password)
{
    if (column.size() != Hash_Width || column.at(0) != QLatin1Char('A') || sodium_init() < 0)
        return false;
    // With printable ASCII only, each character becomes one byte, so the fixed offsets below hold.
    // Blank or null padding after a bare tag is refused here.
    for (const QChar ch : column)
        if (ch.unicode() >= 0x80 || ch.unicode() <= 32)
            return false;
    const QByteArray c = column.toLatin1();
    if (c[1] < '1' || c[1] > '9' || c[2] < '0' || c[2] > '9' || c[3] < '0' || c[3] > '9')
        return false;
    // A column starting with "A226" stands for work limit 2 and 2^26 bytes, which is 64 MiB.
    const unsigned long long ops = unsigned(c[1] - '0');
    const int memLog = (c[2] - '0') * 10 + (c[3] - '0');
    // Limits of our own making only: no file can ask for an unbounded hash.
    if (memLog < 13 || memLog > 26 || ops < crypto_pwhash_OPSLIMIT_MIN || ops > 4)
        return false;
    unsigned char salt[Salt_Bytes], want[Key_Bytes], got[Key_Bytes];
    // Receives the decoded length. Both salt and key must fill their 16 bytes, or the column is
    // refused.
    size_t n = 0;
    if (sodium_base642bin(salt, sizeof salt, c.constData() + 4, B64_Chars, nullptr, &n, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        n != sizeof salt)
        return false;
    if (sodium_base642bin(want, sizeof want, c.constData() + 4 + B64_Chars, B64_Chars, nullptr, &n, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        n != sizeof want)
        return false;
    const QByteArray pw = password.toUtf8();
    if (crypto_pwhash(got, sizeof got, pw.constData(), size_t(pw.size()), salt, ops, size_t(1) << memLog,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return false;
    const bool same = sodium_memcmp(got, want, sizeof got) == 0;
    sodium_memzero(got, sizeof got);
    return same;
}

// First of three steps: this one copies what the check needs, runCheck() does the slow hashing on
// the copy, and finishCheck() brings the result back into the table. The first readable record
// with the name is used.
CheckJob prepareCheck(const QString &name, const QString &password, int16_t level, int16_t action,
                      const QString &today)
{
    const UsersState &u = userState();
    CheckJob job;
    job.name = name;
    job.password = password;
    job.level = level;
    job.action = action;
    job.today = today;
    // The smaller of the two bounds keeps the index inside the table even if User_Last and the
    // record count differ.
    const int last = std::min<int>(u.User_Last, int(u.User_Rec.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        const UserRecord &r = u.User_Rec[size_t(i)];
        if (r.Unread || userName(r) != name)
            continue;
        job.index = i;
        job.record = r;
        job.identity = r.Identity;
        break;
    }
    if (job.index >= 0)
        job.clear = clearRecords();
    return job;
}

namespace {

bool matches(const CheckJob &job)
{
    const UserRecord &r = job.record;
    if (tagged(r)) {
        // Level 1 uses the second password, any other level the first.
        const QString column = field(r, job.level == 1 ? Hash2_Column : Hash1_Column, Hash_Width);
        // A blank column is no password: only an empty one matches it.
        return trimRight(column).isEmpty() ? job.password.isEmpty() : verifyColumn(column, job.password);
    }
    return sameClear(trimRight(field(r, job.level == 1 ? 21 : 11, 10)), job.password);
}

} // namespace

// Does the hashing on the job alone and doesn't change the user table, which may be edited in the
// meantime.
void runCheck(CheckJob &job)
{
    if (job.index < 0)
        return;
    job.matched = matches(job);
    // After a good check the clear passwords of an older file go.
    if (job.matched)
        hashClearRecords(job.clear);
}

// Turns the result into a code and makes the matched user current. The record is looked up by
// identity, as its index may have changed since prepareCheck(). If it was deleted, the check
// fails.
int16_t finishCheck(const CheckJob &job)
{
    UsersState &u = userState();
    if (job.index < 0)
        return Code_NoUser;
    if (!job.matched)
        return Code_Wrong;
    int i = -1;
    for (size_t k = 0; k < u.User_Rec.size(); ++k)
        if (u.User_Rec[k].Identity == job.identity)
            i = int(k);
    if (i < 0)
        return Code_Wrong;
    UserRecord &r = u.User_Rec[size_t(i)];
    u.Cur_User = int16_t(i);
    u.curIdentity = r.Identity;
    if (applyClearRecords(job.clear))
        Write_File_CFG();
    int16_t code = Code_Ok;
    int cls = 0;
    // User 0 has neither an end date nor a class, so only the password counts for it.
    if (i != 0) {
        const QString date = trimRight(field(r, 81, 10));
        // The dates are compared as text, which is right only if both are written year first with
        // leading zeros. On the end date itself the user is still accepted.
        if (!date.isEmpty() && date < job.today)
            code = Code_Expired;
        else
            cls = userClass(r);
    }
    // Action 1 is open to class 0 only. An expired user keeps that code, since the class is looked
    // at only when everything else passed.
    if (code == Code_Ok && job.action == 1 && cls > 0)
        code = Code_Restricted;
    return code;
}

// Runs the three steps in one go, so the caller waits for the hashing.
int16_t checkUser(const QString &name, const QString &password, int16_t level, int16_t action,
                  const QString &today)
{
    CheckJob job = prepareCheck(name, password, level, action, today);
    runCheck(job);
    return finishCheck(job);
}

bool hasPassword(int index, int16_t level)
{
    const UsersState &u = userState();
    if (index < 0 || index >= int(u.User_Rec.size()))
        return false;
    const UserRecord &r = u.User_Rec[size_t(index)];
    // A placeholder counts as having a password, so a damaged record is not taken for a user
    // without one.
    if (r.Unread)
        return true;
    if (tagged(r))
        return !trimRight(field(r, level == 1 ? Hash2_Column : Hash1_Column, Hash_Width)).isEmpty();
    return !trimRight(field(r, level == 1 ? 21 : 11, 10)).isEmpty();
}

bool passwordSet(int16_t level)
{
    for (int i = 0; i < int(userState().User_Rec.size()); ++i)
        if (hasPassword(i, level))
            return true;
    return false;
}

void setPassword(int index, int16_t level, const QString &password)
{
    UsersState &u = userState();
    if (index < 0 || index >= int(u.User_Rec.size()))
        return;
    UserRecord &r = u.User_Rec[size_t(index)];
    QString h;
    if (!passwordColumn(trimRight(password), h))
        return;
    // A clear record is converted as a whole. The other level's password is hashed before any
    // field changes, so if hashing fails the function returns with the record untouched.
    if (!tagged(r)) {
        // The other level leaves its clear column for a hash of its own.
        QString other;
        if (!passwordColumn(trimRight(field(r, level == 1 ? 11 : 21, 10)), other))
            return;
        setField(r, level == 1 ? Hash1_Column : Hash2_Column, Hash_Width, other);
        setField(r, 11, 20, QString());
    }
    // An empty password leaves this column blank. In a former placeholder the other level keeps
    // its bare tag and still matches no password.
    setField(r, level == 1 ? Hash2_Column : Hash1_Column, Hash_Width, h);
    r.Unread = false;
    u.User_Modified = -1;
}

bool addUser()
{
    UsersState &u = userState();
    if (u.EditLast >= Max_User)
        return false;
    while (int(u.User_Rec.size()) < u.EditLast + 1)
        u.User_Rec.push_back(unreadRecord(u));
    UserRecord r;
    r.UserInfo = QString(Info_Width, QLatin1Char(' '));
    setField(r, 91, 2, QStringLiteral("02"));
    r.Identity = u.nextIdentity++;
    // The new user goes right behind the selected one and never before user 0. With EditUser 2 and
    // EditLast 5 it gets index 3 and the name "user3", and the old users 3 to 5 move up by one.
    const int at = std::clamp<int>(u.EditUser, 0, u.EditLast) + 1;
    setField(r, 1, 10, QStringLiteral("user%1").arg(at));
    u.User_Rec.insert(u.User_Rec.begin() + at, r);
    ++u.EditLast;
    u.EditUser = int16_t(at);
    u.User_Modified = -1;
    followCurrent(u);
    return true;
}

// User 0 can't be deleted.
bool deleteUser()
{
    UsersState &u = userState();
    if (u.EditUser <= 0 || u.EditUser >= int(u.User_Rec.size()))
        return false;
    u.User_Rec.erase(u.User_Rec.begin() + u.EditUser);
    --u.EditLast;
    // The next user moves into the free place and becomes selected. If the last one was deleted,
    // say index 4 of 4, the selection goes back to 3.
    if (u.EditLast < u.EditUser)
        u.EditUser = u.EditLast;
    u.User_Modified = -1;
    followCurrent(u);
    return true;
}

// Direction 0 swaps the selected user with the one before, any other value with the one after.
// User 0 never moves and user 1 can't take its place. The selection follows the moved user.
bool moveUser(int direction)
{
    UsersState &u = userState();
    const int e = u.EditUser;
    if (direction == 0) {
        if (e <= 1 || e >= int(u.User_Rec.size()))
            return false;
        std::swap(u.User_Rec[size_t(e - 1)], u.User_Rec[size_t(e)]);
        --u.EditUser;
    } else {
        if (e == 0 || e >= u.EditLast || e + 1 >= int(u.User_Rec.size()))
            return false;
        std::swap(u.User_Rec[size_t(e)], u.User_Rec[size_t(e + 1)]);
        ++u.EditUser;
    }
    u.User_Modified = -1;
    followCurrent(u);
    return true;
}

// Names must be unique, because prepareCheck() stops at the first match and would never reach a
// second user of that name. Placeholders are ignored, and the limit of 10 is the width of the name
// column.
bool nameAcceptable(int index, const QString &name)
{
    const UsersState &u = userState();
    const QString n = trimRight(name);
    if (n.size() > 10)
        return false;
    for (size_t i = 0; i < u.User_Rec.size(); ++i)
        if (int(i) != index && !u.User_Rec[i].Unread && userName(u.User_Rec[i]) == n)
            return false;
    return true;
}

QString userEntryText(int index)
{
    const UsersState &u = userState();
    const QString number = QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
    if (index == 0)
        return number + QM_ProPlay_Lang_Text(3227);
    if (index < 0 || index >= int(u.User_Rec.size()))
        return number;
    return number + userName(u.User_Rec[size_t(index)]);
}

// The first three characters are a number that must be above zero; codes of four characters
// follow. "002ABCDEFGH" gives "ABCD" and "EFGH". The number does not limit how many codes are
// read, and an incomplete code at the end is dropped.
QStringList rightsCodes(const QString &work)
{
    QStringList out;
    if (leadingNumber(work.left(3)) <= 0)
        return out;
    for (qsizetype p = 3; p + 4 <= work.size(); p += 4)
        out << work.mid(p, 4);
    return out;
}

bool setUserText(int box, const QString &text)
{
    UsersState &u = userState();
    const int i = u.EditUser;
    if (i < 0 || i >= int(u.User_Rec.size()))
        return false;
    UserRecord &r = u.User_Rec[size_t(i)];
    QString value = trimRight(text);
    switch (box) {
    case 0:
        // Only user 0 may have a blank name; any other user gets a default name from the index.
        if (value.isEmpty() && i > 0)
            value = QStringLiteral("user%1").arg(i);
        if (!nameAcceptable(i, value))
            return false;
        setField(r, 1, 10, value);
        break;
    case 3:
        setField(r, 31, 20, value);
        break;
    case 4:
        // Control characters become spaces, except line breaks, which this text may contain.
        for (QChar &ch : value)
            if (ch.unicode() < 32 && ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
                ch = QLatin1Char(' ');
        setField(r, 51, 30, value);
        break;
    default:
        return false;
    }
    // Editing makes a placeholder an ordinary record, but its bare tags remain, so it matches no
    // password until setPassword() is called.
    r.Unread = false;
    u.User_Modified = -1;
    return true;
}

void setUseDate(const QString &date)
{
    UsersState &u = userState();
    if (u.EditUser <= 0 || u.EditUser >= int(u.User_Rec.size()))
        return;
    setField(u.User_Rec[size_t(u.EditUser)], 81, 10, date);
    u.User_Modified = -1;
}

// Accepts classes 0 to 2 and stores them with two digits, as userClass() reads them. User 0 is
// refused because finishCheck() gives it no class.
void setUserClass(int cls)
{
    UsersState &u = userState();
    if (u.EditUser <= 0 || u.EditUser >= int(u.User_Rec.size()) || cls < 0 || cls > 2)
        return;
    setField(u.User_Rec[size_t(u.EditUser)], 91, 2, QStringLiteral("0%1").arg(cls));
    u.User_Modified = -1;
}

// True when user 0 has neither a name nor a first password; the level 1 password is not
// considered. An empty table counts as open, an unreadable user 0 does not.
bool userZeroOpen()
{
    const UsersState &u = userState();
    if (u.User_Rec.empty())
        return true;
    const UserRecord &r = u.User_Rec[0];
    if (r.Unread || !userName(r).isEmpty())
        return false;
    if (tagged(r))
        return trimRight(field(r, Hash1_Column, Hash_Width)).isEmpty();
    return trimRight(field(r, 11, 10)).isEmpty();
}

} // namespace qm::users
