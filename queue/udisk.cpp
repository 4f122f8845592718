/*
 * Exports a playable package to a removable volume, and plays such a package when a volume
 * carrying one appears. QM_ProPlay_Udisk_Play_Do is the way in: mode 0 exports, mode 5 runs one
 * check, and a busy flag in the shared UdiskState keeps them from nesting. The export writes the
 * document, copies the media and puts the INI on the stick last, since that INI is what the check
 * waits for. Both sides read the INI through Udisk_PlanFile and build the signed message from the
 * resulting plan, so a change to its normalising changes signatures on both sides.
 */
#include "queue/udisk.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "queue/fileslist.h"
#include "queue/removable.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/netblock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

namespace qm::queue {

// The hooks are optional: each is tested before it is called. A missing Udisk_Key counts as an
// empty key, which means that nothing is signed or verified.
UdiskHooks &udiskHooks()
{
    return ctx().get<UdiskHooks>();
}

// Outlives a single call: Udisk_Volumes and Udisk_Checked carry what one check saw over to the
// next.
UdiskState &udisk()
{
    return ctx().get<UdiskState>();
}

namespace {

const QString kFolder = QStringLiteral("QMPLAY_Udisk/");
const QString kIni = QStringLiteral("qm_udisk.ini");
const QString kPlay = QStringLiteral("Usb Play");
const QString kFile = QStringLiteral("Usb File");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

void warn(const QString &message)
{
    QM_ProPlay_MsgBox_Info(message, MB_Warning, text(1));
}

void logAdd(const QString &t)
{
    if (udiskHooks().Log_Add)
        udiskHooks().Log_Add(t);
}

// A whole decimal number of a text (blanks around allowed).
std::optional<int64_t> wholeNumber(const QString &v)
{
    const QString t = v.trimmed();
    // Twelve characters at most keeps the value far inside int64. A sign is accepted, so "-1"
    // gives -1, while "20x" gives nothing; range checks are left to the caller.
    if (t.isEmpty() || t.size() > 12)
        return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// The defaults describe a path that could not be examined. mtimeNs serves to notice a rewrite,
// while time holds whole seconds for Udisk_SameFile.
struct Stat {
    bool exists = false;
    uint64_t inode = 0;
    int64_t mtimeNs = 0;
    bool regular = false; // a regular file and no link
    bool link = false;
    int64_t size = 0;
    QDateTime time;
};

// Uses lstat, so a symbolic link is reported as a link and never as the regular file it points to.
Stat lstatOf(const QString &path)
{
    Stat s;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.inode = uint64_t(st.st_ino);
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.link = S_ISLNK(st.st_mode);
    s.regular = S_ISREG(st.st_mode);
    s.size = int64_t(st.st_size);
    s.time = QDateTime::fromSecsSinceEpoch(int64_t(st.st_mtim.tv_sec));
    return s;
}

// True for a directory itself, not for a link to one. Trailing slashes are cut first, because
// lstat on "x/" would follow the link x; the loop stops at one character so that "/" survives.
bool realFolder(const QString &path)
{
    struct stat st {};
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 8 MiB for each kernel copy call, so that the Yield hook gets its turn between pieces of a large
// file.
constexpr size_t kChunk = size_t(8) << 20;

void yieldNow()
{
    if (const auto &y = udiskHooks().Yield)
        y();
}

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Copies an open source into a new temporary file in folder; the SHA-256 of
// the bytes when asked. The temporary file's path in tmp (removed on failure).
QString copyToTemp(const QString &src, const QString &folder, QString &tmp, QByteArray *sha)
{
    // Stays empty on the early failures, so the caller has no file to remove.
    tmp.clear();
    // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps the open from
    // hanging on a FIFO without a writer. The type is then checked on the descriptor, so it holds
    // for the very file that gets read.
    const int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return errnoText(errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return text(31156).arg(src);
    }
    // The temporary file lies in the target folder because rename works only within one file
    // system. The folder must end with a slash, as the name is simply appended.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral(".qmudisk-XXXXXX"));
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0) {
        // Saved first, since close may change errno.
        const int e = errno;
        ::close(in);
        return errnoText(e);
    }
    tmp = QFile::decodeName(pattern);
    QString error;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A hash needs the bytes in this process, so asking for one skips the kernel copy.
    bool plain = sha != nullptr;
    int64_t copied = 0;
    if (!plain) {
        // In the kernel where it can; otherwise through a buffer.
        for (;;) {
            // With null offsets both descriptors advance by n, so each round goes on where the
            // last one stopped.
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (n > 0) {
                copied += n;
                yieldNow();
                continue;
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            // Falling back is allowed only while nothing is copied: both descriptors then still
            // stand at the start, which is where the read loop begins.
            if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                                errno == EPERM)) {
                plain = true;
                break;
            }
            error = errnoText(errno);
            break;
        }
    }
    if (plain && error.isEmpty()) {
        QByteArray buf(1 << 20, Qt::Uninitialized);
        for (int round = 1;; ++round) {
            // Eight buffers of 1 MiB give about the same pace of yielding as kChunk.
            if (round % 8 == 0)
                yieldNow();
            const ssize_t n = ::read(in, buf.data(), size_t(buf.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errnoText(errno);
                break;
            }
            if (n == 0)
                break;
            if (sha)
                hash.addData(QByteArrayView(buf.constData(), n));
            // write may take fewer bytes than offered, so the rest is offered again. A result of 0
            // sets no errno and is reported as a full disk.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buf.constData() + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    error = errnoText(w < 0 ? errno : ENOSPC);
                    break;
                }
                done += w;
            }
            if (!error.isEmpty())
                break;
            copied += n;
        }
    }
    struct stat after {};
    if (error.isEmpty() && (::fstat(in, &after) != 0 || int64_t(after.st_size) != copied))
        error = text(31156).arg(src); // it changed or was cut while copied
    if (error.isEmpty()) {
        // The copy takes over the modification time the source had at the start; without it
        // Udisk_SameFile would not recognise the copy next time and would have it copied again.
        // mkostemp creates the file for its owner alone, hence the wider mode.
        const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, 0644);
    }
    ::close(in);
    // close can be the first call to report a failed write, so its result counts, but it does not
    // replace an earlier error.
    if (::close(out) != 0 && error.isEmpty())
        error = errnoText(errno);
    if (!error.isEmpty()) {
        ::unlink(QFile::encodeName(tmp).constData());
        tmp.clear();
        return error;
    }
    if (sha)
        *sha = hash.result();
    return QString();
}

// rename swaps the target in one step, so a reader sees the old file or the new one. The temporary
// file is gone afterwards in either case, which lets callers forget its name.
QString renameOver(const QString &tmp, const QString &dst)
{
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(dst).constData()) != 0) {
        const QString e = errnoText(errno);
        ::unlink(QFile::encodeName(tmp).constData());
        return e;
    }
    return QString();
}

// Opens under the same conditions as copyToTemp. Nothing is returned for a link, a special file or
// a read error, and the callers turn that into an empty sum.
std::optional<QByteArray> sha256Of(const QString &path)
{
    const int in =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), size_t(buf.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(in);
            return std::nullopt;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buf.constData(), n));
    }
    ::close(in);
    return hash.result();
}

// A path set at startup wins, and an empty one falls back to a default; the three functions that
// follow work the same way and build their defaults on this folder.
QString appPath()
{
    const QString a = mainwin::startup().Sys_AppPath;
    return a.isEmpty() ? path::appPath() : a;
}

QString iniUdisk()
{
    const QString i = mainwin::startup().Sys_IniUdisk;
    return i.isEmpty() ? appPath() + kIni : i;
}

QString copyFolder()
{
    const QString c = mainwin::startup().Sys_PathCopy;
    return c.isEmpty() ? appPath() + QStringLiteral("copy/") : c;
}

QString iniPlay()
{
    const QString i = mainwin::startup().Sys_IniPlay;
    return i.isEmpty() ? appPath() + QStringLiteral("qmplay.ini") : i;
}

QString withSlash(QString p)
{
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

// Rounds down, so 2047 bytes show as 1. The fixed English locale groups digits with commas
// whatever the user's settings are.
QString kilobytes(int64_t bytes)
{
    return QLocale(QLocale::English).toString(qlonglong(bytes / 1024));
}

// ------------------------------------------------------------------ export

bool findDrive(int16_t screen, bool create)
{
    UdiskState &u = udisk();
    // Set before the search, so that the temp folder remains as the target when no volume
    // qualifies.
    u.Udisk_Path = appPath() + QStringLiteral("temp/");
    const std::vector<MountEntry> vols = RemovableMedia(iniPlay());
    // Runs from the back of the list, so the volume with the highest mount id is tried first.
    for (auto it = vols.rbegin(); it != vols.rend(); ++it) {
        const QString pkg = withSlash(it->mountPoint) + kFolder;
        if (create && !realFolder(pkg) && !QDir().mkpath(pkg))
            continue;
        // Asked again because mkpath also succeeds where a link to a directory already stands;
        // such a volume is passed over.
        if (create && !realFolder(pkg))
            continue;
        u.Udisk_Path = pkg;
        u.Udisk_FileName = pkg + QStringLiteral("qmudisk") + QM_Layout_FileExt(screen);
        return true;
    }
    return false;
}

QString saveFilter(int16_t screen)
{
    const QString s = layout().Sys_FileExt;
    if (layout().Screen_Count <= 1)
        return text(214) + QStringLiteral("(*.") + s + QStringLiteral("p)|*.") + s + QStringLiteral("p;") +
               text(225) + QStringLiteral("*.") + s + QStringLiteral("p;*.") + s + u'?';
    // Screen 1 gives 'a', screen 2 'b', and numbers outside 1 to 26 are clamped to 'a' or 'z'.
    const QString c = QString(QChar(u'a' + std::clamp<int>(screen, 1, 26) - 1));
    return text(214) + QStringLiteral("(*.") + s + QStringLiteral("p;") + s + c + QStringLiteral(")|*.") + s +
           c + QStringLiteral(";*.") + s + QStringLiteral("p;") + text(225) + QStringLiteral("*.") + s +
           QStringLiteral("p;*.") + s + u'?';
}

void exportRun(int16_t screen)
{
    UdiskState &u = udisk();
    UdiskHooks &h = udiskHooks();
    if (!findDrive(screen, true)) {
        // Without a volume the export still goes ahead, after a warning, into the temp folder
        // chosen by findDrive.
        QDir().mkpath(u.Udisk_Path);
        warn(text(4617) + u'\n' + u.Udisk_Path);
    }
    if (u.Udisk_FileName.isEmpty())
        u.Udisk_FileName = u.Udisk_Path + QStringLiteral("qmudisk") + QM_Layout_FileExt(screen);
    QString chosen = u.Udisk_FileName;
    if (h.Save_Dialog) {
        chosen = h.Save_Dialog(u.Udisk_FileName, saveFilter(screen), text(4616));
        if (chosen.isEmpty())
            return;
    }
    u.Udisk_FileName = chosen;
    if (h.Log_Set)
        h.Log_Set(chosen + u'\n');

    FilesListState &fl = filesList();
    fl.Files_Count = 0;
    QM_ProPlay_Page_Files_List(10, screen, QString());

    // The distinct files in list order; one bare name holds one file only.
    std::vector<const FileListRecord *> files;
    std::set<QString> seen;
    std::map<QString, QString> byName;
    for (int32_t i = 0; i < fl.Files_Count; ++i) {
        const FileListRecord &r = fl.Files_List[size_t(i)];
        if (!seen.insert(r.Path).second)
            continue;
        const QString name = path::fileName(r.Path);
        if (!Udisk_BareName(name)) {
            warn(text(31155).arg(r.Path));
            return;
        }
        // Two sources such as /a/clip.mp4 and /b/clip.mp4 would land on the same target, so the
        // export stops before anything on the stick is changed.
        const auto [it, fresh] = byName.emplace(name, r.Path);
        if (!fresh) {
            warn(text(31152).arg(it->second, r.Path));
            return;
        }
        files.push_back(&r);
    }

    // The stick holds no package until the export is whole.
    const QString stickIni = u.Udisk_Path + kIni;
    QFile::remove(stickIni);

    const Stat before = lstatOf(chosen);
    // Raised just for the write. Should the writer throw, the handler in QM_ProPlay_Udisk_Play_Do
    // puts it back to 0.
    layout().Doc_ExportMode = 1;
    QMF_Write_File(10, chosen, screen);
    layout().Doc_ExportMode = 0;
    const Stat after = lstatOf(chosen);
    // The writer replaces the document through a new file (or, in place,
    // changes its time); one left as it was was not written, and the writer
    // said why.
    if (!after.regular || (before.exists && before.inode == after.inode && before.mtimeNs == after.mtimeNs &&
                           before.size == after.size))
        return;

    const QByteArray key = h.Udisk_Key ? h.Udisk_Key() : QByteArray();
    int n = 0;
    const QString ini = iniUdisk();
    // The program's copy of the INI is written whole once the files are on
    // the stick (a key-by-key update would rewrite it once per file).
    QByteArray fileKeys = "[Usb File]\r\n";
    for (const FileListRecord *r : files) {
        const QString name = path::fileName(r->Path);
        const QString target = u.Udisk_Path + name;
        const Stat t = lstatOf(target);
        // A file already on the stick with equal size and nearly equal time is not copied again,
        // but it is still listed in the INI below.
        if (!(t.regular && Udisk_SameFile(r->Size, r->Time, t.size, t.time))) {
            logAdd(QStringLiteral("%1.").arg(n + 1, 2, 10, QLatin1Char('0')) + name + QStringLiteral(",") +
                   u' ' + kilobytes(r->Size) + QStringLiteral(" KB ") + u'\n');
            yieldNow();
            const QString e = Udisk_CopyFile(r->Path, target);
            if (!e.isEmpty()) {
                warn(text(31163).arg(r->Path, e));
                return;
            }
        }
        ++n;
        // Numbered from 1 without gaps, because Udisk_Plan stops at the first missing number. The
        // text is ANSI without a byte order mark, which is how Udisk_PlanFile then decodes it.
        fileKeys += "File Name" + QByteArray::number(n) + '=' + cp::toAnsi(name) + "\r\n";
    }
    fileKeys += "File Total=" + QByteArray::number(n) + "\r\n";
    logAdd(text(31150).arg(n) + u'\n');
    // The eleventh character decides: '1' writes Play Copy=1, which plays from the stick, and
    // anything else, a short text included, writes 0.
    const QChar mode =
        mainwin::cfg().Opt_ScreenText.size() >= 11 ? mainwin::cfg().Opt_ScreenText.at(10) : u'0';
    const QByteArray playKeys =
        "[Usb Play]\r\nPlay Mark=20\r\nPlay Name=" + cp::toAnsi(path::fileName(chosen)) +
        "\r\nPlay Screen=" + QByteArray::number(screen) +
        "\r\nPlay Mode=2\r\nPlay Copy=" + (mode == u'1' ? "1" : "0") + "\r\n";
    // The play section must come last, because the Play Sign line is appended to the end and has
    // to fall into it.
    QByteArray bytes = fileKeys + playKeys;
    file::SaveResult saved = file::saveWhole(ini, bytes);
    if (saved.ok && !key.isEmpty()) {
        // Signed over what the player will read: the INI as written and the
        // files on the stick.
        const UdiskPlan plan = Udisk_PlanFile(ini, 999);
        std::vector<QByteArray> sums;
        for (const QString &name : plan.files)
            sums.push_back(sha256Of(u.Udisk_Path + name).value_or(QByteArray()));
        // The document's sum goes last, the order Udisk_SignMessage expects.
        sums.push_back(sha256Of(chosen).value_or(QByteArray()));
        bytes += "Play Sign=" + Udisk_Sign(key, Udisk_SignMessage(plan, sums)).toLatin1() + "\r\n";
        saved = file::saveWhole(ini, bytes);
    }
    if (!saved.ok) {
        warn(text(31163).arg(ini, saved.error));
        return;
    }
    // Written last, because its presence is what makes checkRun take up the package.
    saved = file::saveWhole(stickIni, bytes);
    if (!saved.ok) {
        warn(text(31163).arg(stickIni, saved.error));
        return;
    }
    logAdd(text(31151) + u'\n');
}

// ------------------------------------------------------------------- check

void refuse(int32_t number, const QStringList &args = {})
{
    ++udisk().Udisk_Refused;
    QString t = text(number);
    for (const QString &a : args) {
        // Plan errors pass two arguments even when they are empty, and QString::arg complains when
        // no place marker is left.
        if (!t.contains(u'%'))
            break;
        t = t.arg(a);
    }
    warn(t);
}

void panels(const UdiskPlan &plan, bool show)
{
    UdiskHooks &h = udiskHooks();
    const int16_t count = layout().Screen_Count;
    for (int16_t s = 1; s <= count; ++s) {
        // Screen 0 in a plan stands for all screens; any other number touches that one panel.
        if (plan.playScreen != 0 && s != plan.playScreen)
            continue;
        if (show && h.Panel_Show)
            h.Panel_Show(s, text(4618));
        if (!show && h.Panel_Hide)
            h.Panel_Hide(s);
    }
}

// Plays the package of a folder; true when handed to the player.
bool packagePlay(const QString &pkg, int16_t screen)
{
    UdiskHooks &h = udiskHooks();
    // A folder that is really a link is refused, as is a linked INI below.
    if (!realFolder(pkg)) {
        refuse(31165, {pkg});
        return false;
    }
    const QString iniPath = pkg + kIni;
    const Stat iniStat = lstatOf(iniPath);
    if (!iniStat.regular) {
        refuse(31156, {iniPath});
        return false;
    }
    const UdiskPlan plan = Udisk_PlanFile(iniPath, layout().Screen_Count);
    if (!plan.ok) {
        refuse(plan.error, {plan.errorArg, plan.errorArg2});
        return false;
    }
    const QByteArray key = h.Udisk_Key ? h.Udisk_Key() : QByteArray();
    // Once a key is set, an unsigned package is refused. Without a key, a signature in the INI is
    // ignored.
    if (!key.isEmpty() && plan.sign.isEmpty()) {
        refuse(31158);
        return false;
    }
    const QStringList all = plan.files + QStringList{plan.playName};
    for (const QString &name : all) {
        // Copy modes 0 and 1 need all the listed files; for the other values the document alone
        // has to be there.
        if (!lstatOf(pkg + name).regular &&
            (plan.playCopy == 0 || plan.playCopy == 1 || name == plan.playName)) {
            refuse(31156, {pkg + name});
            return false;
        }
    }
    panels(plan, true);
    // Hides the panels on every way out from here on, the refusals included. It refers to plan,
    // which is declared earlier and so outlives it.
    struct Done {
        const UdiskPlan &p;
        ~Done() { panels(p, false); }
    } done{plan};

    QString playPath;
    // Runs parallel to all: sums[i] belongs to all[i], with the document at the end.
    std::vector<QByteArray> sums(size_t(all.size()));
    if (plan.playCopy == 1) {
        playPath = pkg + plan.playName;
        // Direct play hands over the full path, which may take 99 bytes in the code page, so a
        // long mount point can be the cause of a refusal.
        if (cp::byteLength(playPath) > 99) {
            refuse(31159, {playPath});
            return false;
        }
        if (!key.isEmpty()) {
            for (qsizetype i = 0; i < all.size(); ++i)
                sums[size_t(i)] = sha256Of(pkg + all.at(i)).value_or(QByteArray());
        }
    } else {
        const QString copy = copyFolder();
        if (!realFolder(copy) && !QDir().mkpath(copy)) {
            refuse(31163, {copy, errnoText(errno)});
            return false;
        }
        const QStringList names = Udisk_CopyNames(plan);
        struct Job {
            QString name;
            qsizetype index;
            QString tmp;
        };
        std::vector<Job> jobs;
        int64_t needed = 0;
        for (const QString &name : names) {
            const Stat s = lstatOf(pkg + name);
            const Stat t = lstatOf(copy + name);
            // A directory or special file in the way is refused. A link is let through, because
            // rename replaces the link itself and leaves its target alone.
            if (t.exists && !t.regular && !t.link) {
                refuse(31156, {copy + name});
                return false;
            }
            // The document is copied every time; the other files are skipped when size and time
            // match.
            bool same = name != plan.playName && t.regular && Udisk_SameFile(s.size, s.time, t.size, t.time);
            const qsizetype index = all.indexOf(name);
            // With a key, matching size and time are not enough: the contents are compared too. If
            // they differ, the sum set here is overwritten when the file is copied.
            if (same && !key.isEmpty()) {
                const auto a = sha256Of(pkg + name), b = sha256Of(copy + name);
                same = a && b && *a == *b;
                sums[size_t(index)] = b.value_or(QByteArray());
            }
            if (!same) {
                jobs.push_back({name, index, QString()});
                // Counts the full size even where an old copy will be replaced, because the old
                // file and the temporary one exist side by side until the rename.
                needed += s.size;
            }
        }
        const QStorageInfo store(copy);
        // A negative figure means that the free space is unknown, and the test is then skipped.
        if (store.isValid() && store.bytesAvailable() >= 0 && needed > store.bytesAvailable()) {
            refuse(31157, {copy, QString::number(needed), QString::number(store.bytesAvailable())});
            return false;
        }
        // Removes the copies not yet renamed; entries with an empty tmp were never made or are
        // already dealt with.
        auto dropTemps = [&jobs] {
            for (const Job &j : jobs)
                if (!j.tmp.isEmpty())
                    ::unlink(QFile::encodeName(j.tmp).constData());
        };
        int i = 0;
        for (Job &j : jobs) {
            ++i;
            if (h.Panel_Show && screen >= 1)
                h.Panel_Show(screen, QStringLiteral("%1/%2 ").arg(i).arg(jobs.size()) + j.name + u' ' +
                                         kilobytes(lstatOf(pkg + j.name).size) + QStringLiteral(" KB "));
            yieldNow();
            QByteArray sha;
            // All the files are first copied under temporary names. The hash is taken from the
            // same bytes that are written, so the signature below covers what will be played and
            // not a second reading of the stick.
            const QString e = copyToTemp(pkg + j.name, copy, j.tmp, key.isEmpty() ? nullptr : &sha);
            if (!e.isEmpty()) {
                dropTemps();
                refuse(31163, {pkg + j.name, e});
                return false;
            }
            if (!key.isEmpty())
                sums[size_t(j.index)] = sha;
        }
        if (!key.isEmpty()) {
            // Listed files that copy play does not copy count as they stand on the stick.
            for (qsizetype k = 0; k < all.size(); ++k) {
                if (sums[size_t(k)].isEmpty())
                    sums[size_t(k)] = sha256Of(pkg + all.at(k)).value_or(QByteArray());
            }
            // Checked before the first rename, so a refused package leaves the existing files in
            // copy/ as they were. Udisk_Sign yields lower-case hex, hence toLower on the value
            // from the INI.
            if (Udisk_Sign(key, Udisk_SignMessage(plan, sums)) != plan.sign.toLower()) {
                dropTemps();
                refuse(31158);
                return false;
            }
        }
        for (Job &j : jobs) {
            const QString e = renameOver(j.tmp, copy + j.name);
            // renameOver has moved or deleted the file either way, so dropTemps must not touch
            // that name again.
            j.tmp.clear();
            if (!e.isEmpty()) {
                dropTemps();
                refuse(31163, {copy + j.name, e});
                return false;
            }
        }
        playPath = plan.playName; // the play clock takes a bare name in copy/
        if (cp::byteLength(playPath) > 99) {
            refuse(31159, {playPath});
            return false;
        }
    }
    // The copying branch has made this check already; here it is the turn of direct play, with the
    // sums taken from the stick.
    if (plan.playCopy == 1 && !key.isEmpty() &&
        Udisk_Sign(key, Udisk_SignMessage(plan, sums)) != plan.sign.toLower()) {
        refuse(31158);
        return false;
    }

    namespace nb = netblock;
    QByteArray &img = netBlock().Net_Block;
    // Pads with zeros or cuts to the exact size, so that the fixed positions written below lie
    // inside the block.
    if (img.size() != kNetBlockSize)
        img = img.leftJustified(kNetBlockSize, '\0', true);
    NetBlock_SetText(img, nb::Path, nb::PathLen, playPath);
    img[nb::Screen] = char(plan.playScreen);
    img[nb::Kind] = char(0);
    img[nb::Code] = char(0);
    img[nb::Mode] = char(plan.playMode);
    img[nb::Count] = char(1);
    img[nb::State] = char(plan.playMark);
    if (!QM_ProPlay_ShareNet_Write()) {
        refuse(31164);
        return false;
    }
    ++udisk().Udisk_Played;
    return true;
}

void checkRun(int16_t screen)
{
    UdiskState &u = udisk();
    const std::vector<MountEntry> vols = RemovableMedia(iniPlay());
    std::vector<UdiskVolume> next;
    for (const MountEntry &m : vols) {
        // Volumes found by the very first check are only noted and not played; those that appear
        // later wait for a package.
        UdiskVolume v{m.id, m.mountPoint, u.Udisk_Checked ? VolumeState::Waiting : VolumeState::Noted};
        for (const UdiskVolume &o : u.Udisk_Volumes) {
            // Id and mount point must both match to keep the state. A volume missing from one
            // check is forgotten, so a stick plugged in again later starts as Waiting.
            if (o.id == m.id && o.mountPoint == m.mountPoint)
                v.state = o.state;
        }
        next.push_back(v);
    }
    u.Udisk_Volumes = std::move(next);
    u.Udisk_Checked = true;
    for (auto it = u.Udisk_Volumes.rbegin(); it != u.Udisk_Volumes.rend(); ++it) {
        if (it->state != VolumeState::Waiting)
            continue;
        const QString pkg = withSlash(it->mountPoint) + kFolder;
        // Tests for existence alone: an INI that is a link or a folder goes on to packagePlay,
        // which refuses it with a message.
        if (!lstatOf(pkg + kIni).exists)
            continue; // waits for a package
        // Set before playing, so a refused package is reported once and not again on each tick.
        it->state = VolumeState::Done;
        u.Udisk_Path = pkg;
        packagePlay(pkg, screen);
        return; // one package a tick
    }
}

} // namespace

// Decides whether a name from a package may be appended to a folder. ".." is refused anywhere, so
// "a..b.mp4" fails as well, and control characters would break the line-based INI and sign
// message. The last test counts encoded bytes, as Linux limits a name to 255 bytes and not
// characters.
bool Udisk_BareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() == 0 || c.unicode() < 0x20)
            return false;
    }
    return QFile::encodeName(name).size() <= 255;
}

UdiskPlan Udisk_Plan(const UdiskIniGet &get, int16_t screenCount)
{
    UdiskPlan p;
    // Cuts a value at its first NUL and to Udisk_MaxText, then records it in p.values before any
    // judgement. These lines are what gets signed, so their order and form must stay fixed; a
    // missing key is recorded as empty.
    auto keep = [&p](const QString &key, const std::optional<QString> &v, QString &raw) {
        raw = v.value_or(QString());
        const qsizetype nul = raw.indexOf(QChar(0));
        if (nul >= 0)
            raw.truncate(nul);
        raw = raw.left(Udisk_MaxText);
        p.values += (key + u'=' + raw + u'\n').toUtf8();
        return v.has_value();
    };
    auto value = [&](const QString &section, const QString &key, QString &raw) {
        return keep(key, get(section, key), raw);
    };
    auto fail = [&p](int32_t t, const QString &a = QString(), const QString &b = QString()) {
        p.ok = false;
        p.error = t;
        p.errorArg = a;
        p.errorArg2 = b;
        return p;
    };
    QString raw;
    const std::optional<QString> totalText = get(kFile, QStringLiteral("File Total"));
    // A missing or unreadable count becomes 0, and the rest is clamped, so -5 also gives 0.
    int64_t total =
        std::clamp<int64_t>(wholeNumber(totalText.value_or(QString())).value_or(0), 0, Udisk_MaxFiles);
    // The count is cut to the keys present.
    QStringList names;
    QSet<QString> seen;
    int n = 0;
    for (int i = 1; i <= total; ++i) {
        const QString key = QStringLiteral("File Name") + QString::number(i);
        const std::optional<QString> v = get(kFile, key);
        // With File Total=10 and names 1, 2, 3 and 5 present, the loop ends at 4 and n stays 3.
        if (!v)
            break;
        n = i;
        keep(key, v, raw);
        const QString name = raw.trimmed();
        // A blank name counts towards n and the signed values but adds no file; a repeated name is
        // likewise signed but listed once.
        if (name.isEmpty())
            continue;
        if (!Udisk_BareName(name))
            return fail(31155, name);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    // Signs the count really found, not the number written in the file.
    p.values += (QStringLiteral("File Total=") + QString::number(n) + u'\n').toUtf8();
    QString markRaw;
    const bool hasMark = value(kPlay, QStringLiteral("Play Mark"), markRaw);
    const std::optional<int64_t> mark = wholeNumber(markRaw);
    const bool hasName = value(kPlay, QStringLiteral("Play Name"), raw);
    p.playName = raw.trimmed();
    QString screenRaw, modeRaw, copyRaw;
    const bool hasScreen = value(kPlay, QStringLiteral("Play Screen"), screenRaw);
    const bool hasMode = value(kPlay, QStringLiteral("Play Mode"), modeRaw);
    value(kPlay, QStringLiteral("Play Copy"), copyRaw);
    // Read past keep, because the signature cannot be part of the text it signs.
    p.sign = get(kPlay, QStringLiteral("Play Sign")).value_or(QString()).trimmed().left(128);
    if (!hasName || p.playName.isEmpty())
        return fail(31153);
    if (!hasMark)
        return fail(31154);
    if (!Udisk_BareName(p.playName))
        return fail(31155, p.playName);
    if (!mark || (*mark != 20 && *mark != 21))
        return fail(31161, markRaw.trimmed());
    p.playMark = int32_t(*mark);
    // A missing screen means 1 and a missing mode below means 2, but a value that is present and
    // unreadable is an error.
    const std::optional<int64_t> scr = hasScreen ? wholeNumber(screenRaw) : std::optional<int64_t>(1);
    if (!scr || *scr < 0 || *scr > screenCount)
        return fail(31160, screenRaw.trimmed(), QString::number(screenCount));
    p.playScreen = int32_t(*scr);
    const std::optional<int64_t> mode = hasMode ? wholeNumber(modeRaw) : std::optional<int64_t>(2);
    if (!mode || *mode < 0 || *mode > 2)
        return fail(31162, modeRaw.trimmed());
    p.playMode = int32_t(*mode);
    const std::optional<int64_t> copy = wholeNumber(copyRaw);
    // No error here: an unreadable value becomes 0, and 7 becomes 2, which like -1 copies the
    // document alone.
    p.playCopy = copy ? int32_t(std::clamp<int64_t>(*copy, -1, 2)) : 0;
    if (copyRaw.trimmed().isEmpty())
        p.playCopy = 0;
    // The document is handled apart from the files. Taking it out keeps names unique where callers
    // append playName, so a search by name finds one index.
    names.removeAll(p.playName);
    p.files = names;
    p.ok = true;
    return p;
}

UdiskPlan Udisk_PlanFile(const QString &iniFile, int16_t screenCount)
{
    // One pass over the file into a table (a package of 3000 files would
    // otherwise be scanned once per key), with the profile functions' rules:
    // sections and keys without regard to case, the first match wins, values
    // trimmed and one pair of enclosing quotes dropped, ";" comments.
    QByteArray bytes;
    QFile f;
    // If the file cannot be opened, the table stays empty and Udisk_Plan reports the missing Play
    // Name.
    if (file::openRegular(iniFile, qint64(2) << 20, f).ok()) // 3000 names of 500 characters fit
        bytes = f.read(qMin<qint64>(f.size(), qint64(2) << 20));
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8)
        bytes.remove(0, 3);
    QHash<QString, QString> table;
    QString section;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        // Trimming also removes the carriage return of a CRLF line end.
        const QByteArray raw = bytes.mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (raw.isEmpty() || raw.startsWith(';') || raw.size() > (64 << 10))
            continue;
        const QString line = utf8 ? QString::fromUtf8(raw) : cp::fromAnsi(raw);
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        // A line cannot contain a newline, so joining with one keeps section and key apart: "ab"
        // with "c" never equals "a" with "bc".
        const QString k = section + u'\n' + line.left(eq).trimmed().toLower();
        if (!table.contains(k))
            table.insert(k, v);
    }
    return Udisk_Plan(
        [&table](const QString &sec, const QString &key) -> std::optional<QString> {
            const auto it = table.constFind(sec.toLower() + u'\n' + key.toLower());
            if (it == table.constEnd())
                return std::nullopt;
            return *it;
        },
        screenCount);
}

// A header line, the recorded values, then one line of hash and name for each file with the
// document last. The sums must come in that order; one that is missing leaves its hash empty,
// which still changes the message.
QByteArray Udisk_SignMessage(const UdiskPlan &plan, const std::vector<QByteArray> &sha256)
{
    QByteArray m = "QMPLAY_Udisk 1\n" + plan.values;
    const QStringList all = plan.files + QStringList{plan.playName};
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray s = size_t(i) < sha256.size() ? sha256[size_t(i)] : QByteArray();
        m += s.toHex() + ' ' + all.at(i).toUtf8() + '\n';
    }
    return m;
}

// HMAC-SHA256 as 64 lower-case hex digits. The Qt function takes the message first and the key
// second, the reverse of the parameters here.
QString Udisk_Sign(const QByteArray &key, const QByteArray &message)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex());
}

// Mode 1 copies nothing, 0 copies the files and the document, and other values copy the document
// alone.
QStringList Udisk_CopyNames(const UdiskPlan &plan)
{
    if (plan.playCopy == 1)
        return {};
    QStringList out = plan.playCopy == 0 ? plan.files : QStringList();
    out << plan.playName;
    return out;
}

bool Udisk_SameFile(int64_t size, const QDateTime &time, int64_t otherSize, const QDateTime &otherTime)
{
    if (size != otherSize || !time.isValid() || !otherTime.isValid())
        return false;
    // FAT stores modification times in steps of two seconds, so a source at 10:00:03 may read
    // 10:00:02 on the stick and still count as the same.
    return std::llabs(time.toSecsSinceEpoch() - otherTime.toSecsSinceEpoch()) <= 2;
}

// The target appears only when the copy is complete: on failure an existing dst stays as it was
// and the temporary file is removed.
QString Udisk_CopyFile(const QString &src, const QString &dst, QByteArray *sha)
{
    QString tmp;
    const QString folder = withSlash(QFileInfo(dst).path());
    const QString e = copyToTemp(src, folder, tmp, sha);
    if (!e.isEmpty())
        return e;
    return renameOver(tmp, dst);
}

} // namespace qm::queue

void QM_ProPlay_Udisk_Play_Do(int16_t mode, int16_t screen)
{
    using namespace qm::queue;
    UdiskState &u = udisk();
    // The hooks called during a run may lead back here; such a call is dropped and not queued.
    if (u.Udisk_Busy)
        return;
    u.Udisk_Busy = true;
    // Declared after the busy test, so a dropped call does not clear the flag of the run in
    // progress. The destructor also covers exceptions.
    struct Free {
        ~Free() { udisk().Udisk_Busy = false; }
    } freeAtEnd;
    try {
        if (mode == 0)
            exportRun(screen);
        else if (mode == 5)
            checkRun(screen);
    } catch (const std::exception &e) {
        qm::layout().Doc_ExportMode = 0;
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
    }
}
