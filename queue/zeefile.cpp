/*
 * Turns .zee play-queue files into the queue in memory and back, and runs the open, save and new
 * operations around that. Opening reads the bytes, parses them and refills QueueState; saving
 * formats its entries and hands them to saveWhole. In QueueState record 0 is a blank filler and
 * the entries run from 1 to Queue_Count; Queue_RunText and Queue_TimedDone are set up at the same
 * length, so one index serves all three. Queue_Modified is -1 while changes are unsaved.
 * QM__PlayFile_Queue_Open replaces the queue without asking, so a caller that wants the question
 * runs QM__PlayFile_Queue_AskKeep first.
 */
#include "queue/zeefile.h"

#include "layout/document.h"
#include "mainwin/fieldfile.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "queue/record.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <algorithm>

namespace qm::queue {

namespace {

// Also the mark of a queue that has no file of its own yet: QM__PlayFile_Queue_SaveCurrent
// compares with it and then asks for a name.
const QString kNoname = QStringLiteral("Noname.zee");

// A number field as the reader takes it: blanks around, an optional sign,
// digits with an optional fraction (rounded half to even). False when the
// field holds anything else or does not fit.
bool numberField(const QString &f, int64_t &out)
{
    const QString s = f.trimmed();
    if (s.isEmpty()) {
        out = 0;
        return true;
    }
    qsizetype i = 0;
    bool neg = false;
    if (s.at(0) == u'-' || s.at(0) == u'+')
        neg = s.at(i++) == u'-';
    int64_t v = 0;
    int digits = 0;
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
        // Twelve digits, leading zeros included, keep v far below the int64_t limit, so the
        // multiplication cannot overflow.
        if (++digits > 12)
            return false;
        v = v * 10 + (s.at(i++).unicode() - u'0');
    }
    if (i < s.size() && s.at(i) == u'.') {
        const qsizetype f0 = ++i;
        while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128)
            ++i;
        // The magnitude is rounded and the sign put on at the end: 2.5 stays 2, 2.51 gives 3, 3.5
        // gives 4 and -3.5 gives -4. Counting the fraction as a digit lets ".5" pass (as 0), while
        // "." alone fails below.
        if (f0 < i) {
            ++digits;
            const QChar d = s.at(f0);
            bool above = d > u'5';
            if (d == u'5') {
                for (qsizetype q = f0 + 1; q < i; ++q)
                    above = above || s.at(q) != u'0';
                if (!above && (v & 1))
                    above = true;
            }
            if (above)
                ++v;
        }
    }
    if (digits == 0 || i != s.size())
        return false;
    out = neg ? -v : v;
    return true;
}

// A text field as stored: a double quote cannot stand in it, so it is
// stored as character 31, which the reader turns back.
void putText(QByteArray &out, const QString &s)
{
    out += '"';
    if (s.contains(u'"')) {
        QString e = s;
        e.replace(u'"', QChar(31));
        out += cp::toAnsi(e);
    } else {
        out += cp::toAnsi(s);
    }
    out += '"';
}

QueueViewHooks &view()
{
    return queueState().view;
}

QString appPath()
{
    return mainwin::startup().Sys_AppPath;
}

void caption(const QString &full)
{
    if (view().Caption)
        view().Caption(mainwin::variant().Sys_Title + QM_ProPlay_Lang_Text(1301) + full);
}

QString folderOf(const QString &full)
{
    // The slash is kept: "D:/q/a.zee" gives "D:/q/". Backslashes are not looked for, so the name
    // has to come through Zee_FullPath first.
    const qsizetype cut = full.lastIndexOf(u'/');
    return cut < 0 ? QString() : full.left(cut + 1);
}

const QString kFilter = QStringLiteral("(*.zee)|*.zee");

} // namespace

ZeeVersion Zee_Version(const QString &versionText)
{
    // Plain text comparison works because the number is padded to a fixed width: 0008.45 lies
    // between the two bounds and gives V83. A foreign text is sorted as well, so one beginning
    // with A is taken for V8.
    if (versionText >= QStringLiteral("NOVK QMPLAY 0008.60"))
        return ZeeVersion::V86;
    if (versionText < QStringLiteral("NOVK QMPLAY 0008.30"))
        return ZeeVersion::V8;
    return ZeeVersion::V83;
}

ZeeRead Zee_Parse(const QByteArray &bytes, int32_t maxEntries)
{
    ZeeRead r;
    const fieldfile::Parsed p = fieldfile::parse(bytes);
    const auto &lines = p.lines;
    const QString pastEnd = QStringLiteral("Input past end of file");
    const QString mismatch = QStringLiteral("Type mismatch");
    if (lines.size() < 2 || lines.at(0).size() < 3 || lines.at(1).size() < 2) {
        // Line 1 has three fields, line 2 two.
        if (!lines.isEmpty()) {
            const QStringList &h = lines.at(0);
            r.productLine = h.value(0);
            r.versionText = h.value(1);
            r.dateText = h.value(2);
        }
        r.errText = pastEnd;
        return r;
    }
    const QStringList &h = lines.at(0);
    r.productLine = h.at(0);
    r.versionText = h.at(1);
    r.dateText = h.at(2);
    r.version = Zee_Version(r.versionText);
    int64_t n = 0;
    if (!numberField(lines.at(1).at(0), n)) {
        r.errText = mismatch;
        return r;
    }
    r.declared = int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    // declared keeps the count the file states, want is what gets read: -5 becomes 0 and reads no
    // entry, and a count above maxEntries stops there.
    const int32_t want = std::min<int64_t>(std::max<int64_t>(n, 0), maxEntries);
    r.entries.reserve(size_t(std::min<qsizetype>(want, lines.size())));
    for (int32_t i = 1; i <= want; ++i) {
        // Entry i stands on lines[i + 1], after the header and the count. With a count of 5 and 4
        // lines in all, entries 1 and 2 are read and i = 3 stops here, still ok.
        if (i + 1 >= lines.size()) {
            // The file ends before its count: the count is cut to the entries read.
            r.ok = true;
            return r;
        }
        const QStringList &f = lines.at(i + 1);
        if (f.size() < 3) {
            r.errText = pastEnd;
            return r;
        }
        int64_t number = 0;
        // The number is checked but not kept: an entry's place in the queue follows from its line.
        // Entries before a bad line stay in r.
        if (!numberField(f.at(0), number)) {
            r.errText = mismatch;
            return r;
        }
        QueueRecord rec;
        // V8 files have the path before the text, and their text needs a conversion; the later
        // versions have the text first.
        if (r.version == ZeeVersion::V8) {
            rec.path = f.at(1);
            rec.text = QueueRecord_FromV8(f.at(2));
        } else {
            rec.text = QueueRecord_Fit(f.at(1));
            rec.path = f.at(2);
        }
        r.entries.push_back(std::move(rec));
    }
    r.ok = true;
    if (p.truncated && int32_t(r.entries.size()) < want)
        r.errText = pastEnd;
    return r;
}

QByteArray Zee_Write(const std::vector<QueueRecord> &entries, const ZeeWriteOptions &opt)
{
    const QDateTime when = opt.when.isValid() ? opt.when : QDateTime::currentDateTime();
    QByteArray out = fieldfile::line(
        {opt.productLine + QStringLiteral(", Play File"), opt.versionText, doc::generalDate(when)});
    out.reserve(qsizetype(entries.size()) * 200 + 128);
    out += QByteArray::number(qsizetype(entries.size()));
    out += ",\"\"\r\n";
    int32_t n = 0;
    for (const QueueRecord &e : entries) {
        out += QByteArray::number(++n);
        out += ',';
        // The text goes before the path, the order Zee_Parse expects from 0008.30 on, so
        // opt.versionText must not sort below that.
        putText(out, QueueRecord_Fit(e.text));
        out += ',';
        putText(out, e.path);
        out += ",\"\",\"\",\"\",\"\"\r\n";
    }
    return out;
}

QString Zee_FullPath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    // A bare name lands in the program folder; no slash is added, so Sys_AppPath has to end in
    // one. "sub\a.zee" has become "sub/a.zee" by now and stays relative.
    if (!p.contains(u'/'))
        p.prepend(appPath());
    return p;
}

// ---- operations ------------------------------------------------------------------------------

void QM__PlayFile_Queue_Open(const QString &path)
{
    QueueState &q = queueState();
    // Taken first because path may refer to Queue_FileName itself, which QM__PlayFile_Queue_New
    // overwrites.
    const QString full = Zee_FullPath(path);
    QByteArray bytes;
    file::Result fr = file::readRegular(full, Zee_MaxBytes, bytes);
    if (fr.status == file::Status::Missing) {
        // Cleared so that QM__PlayFile_Queue_New does not ask about unsaved changes, which would
        // let a Cancel keep the old queue.
        q.Queue_Modified = 0;
        QM__PlayFile_Queue_New();
    } else {
        ZeeRead r;
        if (fr.ok()) {
            r = Zee_Parse(bytes, Max_Queue);
        } else {
            r.errText = QM_File_ErrorText(fr, Zee_MaxBytes);
        }
        const int16_t screens = Queue_ScreenCount();
        // Also reached when the read or the parse failed: the old queue is gone then, and the
        // entries read before the error, or one blank entry, take its place.
        q.Queue_Rec.assign(1, QueueRecord{QueueRecord_Blank(), QString()});
        for (QueueRecord &e : r.entries) {
            QueueRecord_ScreenFix(e.text, screens);
            q.Queue_Rec.push_back(std::move(e));
        }
        if (q.Queue_Rec.size() < 2) // a queue holds one entry at least
            q.Queue_Rec.push_back(QueueRecord{QueueRecord_Blank(), QString()});
        q.Queue_Count = int32_t(q.Queue_Rec.size()) - 1;
        q.Queue_RunText.assign(size_t(q.Queue_Count) + 1, QString());
        q.Queue_TimedDone.assign(size_t(q.Queue_Count) + 1, INT64_MIN);
        if (view().Grid_Reset)
            view().Grid_Reset(q.Queue_Count + 1);
        if (view().Grid_Row) {
            for (int32_t i = 1; i <= q.Queue_Count; ++i)
                view().Grid_Row(i);
        }
        if (!r.ok || !r.errText.isEmpty()) {
            QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(217) + full + QStringLiteral("\r\n") + r.errText,
                                   MB_Stop, QM_ProPlay_Lang_Text(236));
        }
        if (sys().Sys_WorkMode == 3) {
            caption(full);
            if (view().FileList_Show)
                view().FileList_Show(
                    layout().Screen_Path[size_t(std::clamp<int>(Queue_CurScreen(), 0, Max_Screen))]);
            if (view().EditButtons_Enable)
                view().EditButtons_Enable(false);
        }
    }
    // QM__PlayFile_Queue_New leaves -1 behind; a queue just opened, or started for a missing file,
    // counts as unchanged.
    q.Queue_Modified = 0;
    q.Queue_CurRow = 1;
    if (view().Row_Show)
        view().Row_Show();
}

bool QM__PlayFile_Queue_Save(const QString &path)
{
    if (path.isEmpty())
        return false;
    QueueState &q = queueState();
    const QString full = Zee_FullPath(path);
    ZeeWriteOptions opt;
    opt.productLine = layout().Sys_ProductLine;
    opt.versionText = layout().Sys_VersionText;
    // Records 1 to Queue_Count: with a count of 3 and 4 records the range is begin + 1 to begin +
    // 4. The min calls keep it valid for an empty vector or a count beyond its size.
    const std::vector<QueueRecord> entries(
        q.Queue_Rec.begin() + std::min<size_t>(1, q.Queue_Rec.size()),
        q.Queue_Rec.begin() + std::min<size_t>(size_t(std::max(q.Queue_Count, 0)) + 1, q.Queue_Rec.size()));
    const file::SaveResult sr = file::saveWhole(full, Zee_Write(entries, opt));
    if (!sr.ok) {
        QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(217) + full + QStringLiteral("\r\n") + sr.error, MB_Stop,
                               QM_ProPlay_Lang_Text(239));
        // Queue_Modified stays as it was, which is how QM__PlayFile_Queue_AskKeep learns of the
        // failure.
        return false;
    }
    q.Queue_Modified = 0;
    if (sys().Sys_WorkMode == 3) {
        caption(full);
        mainwin::startup().Sys_FilePath = folderOf(full);
        if (view().FileList_Show)
            view().FileList_Show(folderOf(full));
    }
    return true;
}

bool QM__PlayFile_Queue_SaveCurrent()
{
    QueueState &q = queueState();
    if (q.Queue_FileName == kNoname)
        return QM__PlayFile_Queue_SaveAs();
    return QM__PlayFile_Queue_Save(q.Queue_FileName);
}

bool QM__PlayFile_Queue_SaveAs()
{
    QueueState &q = queueState();
    if (q.Queue_FileName.isEmpty())
        q.Queue_FileName = kNoname;
    if (!view().Dialog_SaveAs)
        return false;
    const QString chosen = view().Dialog_SaveAs(
        QM_ProPlay_Lang_Text(2171), QM_ProPlay_Lang_Text(2165) + kFilter, appPath(), q.Queue_FileName);
    if (chosen.isEmpty())
        return false;
    q.Queue_FileName = chosen;
    if (!QM__PlayFile_Queue_Save(chosen))
        return false;
    if (view().FileList_Show)
        view().FileList_Show(folderOf(Zee_FullPath(chosen)));
    return true;
}

bool QM__PlayFile_Queue_AskKeep()
{
    QueueState &q = queueState();
    if (q.Queue_Modified != -1)
        return true;
    // Without a dialog hook the answer is No: the changes are given up without a question.
    const KeepAnswer a = view().Ask_Keep
                             ? view().Ask_Keep(QM_ProPlay_Lang_Text(217) + q.Queue_FileName +
                                                   QStringLiteral("\r\n") + QM_ProPlay_Lang_Text(218),
                                               QM_ProPlay_Lang_Text(2170))
                             : KeepAnswer::No;
    if (a == KeepAnswer::Cancel)
        return false;
    if (a == KeepAnswer::Yes) {
        // Writes under the current name without asking for one, so a new queue goes to Noname.zee
        // in the program folder.
        QM__PlayFile_Queue_Save(q.Queue_FileName);
        if (q.Queue_Modified != 0)
            return false;
    }
    return true;
}

void QM__PlayFile_Queue_New()
{
    QueueState &q = queueState();
    if (!QM__PlayFile_Queue_AskKeep())
        return;
    QString name;
    // The first entry's name is carried into the new queue, so it is read before the records are
    // replaced.
    if (q.Queue_Rec.size() >= 2)
        name = readField(QueueRecord_Fit(q.Queue_Rec[1].text), QueueCol::Name);
    q.Queue_Count = 1;
    q.Queue_CurRow = 1;
    q.Queue_FileName = kNoname;
    // With -1 even an untouched new queue is asked about when it is left.
    q.Queue_Modified = -1;
    QString text = QueueRecord_Blank();
    writeField(text, QueueCol::Name, name);
    writeField(text, QueueCol::TimeOfDay, QStringLiteral("00:00:00"));
    q.Queue_Rec.assign(2, QueueRecord{QueueRecord_Blank(), QString()});
    q.Queue_Rec[1].text = text;
    q.Queue_RunText.assign(2, QString());
    q.Queue_TimedDone.assign(2, INT64_MIN);
    if (view().Grid_Reset)
        view().Grid_Reset(0);
    if (view().Grid_Row)
        view().Grid_Row(1);
    if (view().EditButtons_Enable)
        view().EditButtons_Enable(false);
    if (view().Row_Show)
        view().Row_Show();
    if (view().Caption)
        view().Caption(QM_ProPlay_Lang_Text(1301) + kNoname);
}

void QM__PlayFile_Queue_OpenDialog(int16_t source)
{
    QueueState &q = queueState();
    // Asked before Queue_FileName changes, since a Yes saves the old queue under that name.
    if (!QM__PlayFile_Queue_AskKeep())
        return;
    if (source <= 0) {
        if (!view().Dialog_Open)
            return;
        const QString chosen = view().Dialog_Open(
            QM_ProPlay_Lang_Text(2166), QM_ProPlay_Lang_Text(2165) + kFilter, appPath(), q.Queue_FileName);
        if (chosen.isEmpty())
            return;
        q.Queue_FileName = chosen;
    } else if (source == 1) {
        // Source 1 takes Queue_ListName; anything above 1 keeps the current name and reads that
        // file again.
        q.Queue_FileName = q.Queue_ListName;
    }
    QM__PlayFile_Queue_Open(q.Queue_FileName);
    if (view().Grid_Row)
        view().Grid_Row(1);
    if (view().List_UpDn)
        view().List_UpDn();
}

} // namespace qm::queue
