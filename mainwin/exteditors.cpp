#include "mainwin/exteditors.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QtEndian>

#include <array>
#include <exception>
#include <utility>

namespace qm::mainwin {

namespace {

constexpr int Text_OpenFileError = 221; // "open file error!"
constexpr int Text_NotStarted = 30172;  // the program "%1" could not be started ...: %2
constexpr int Text_NotWritten = 30173;  // the new file could not be written (%1): %2
constexpr int Text_TooLarge = 30174;    // a picture of %1 × %2 pixels is too large ...

// The largest new picture: that of the work window's picture box.
constexpr qint64 Noname_MaxPixels = qint64(1) << 27;

// The endings each kind accepts, tested on the last characters of the name
// (as many as the first ending has) in upper case.
const QStringList &endings(ExtEditor kind)
{
    static const std::array<QStringList, 6> table = {
        QStringList{"GIF", "JPG", "BMP"},
        QStringList{"TXT"},
        QStringList{"DOCX", ".DOC", ".RTF"},
        QStringList{"XLSX", ".XLS", ".XLA", ".XLM", ".XLT", ".XLL"},
        QStringList{"PPTX", ".PPT", ".PPS", ".POT", ".PRE"},
        QStringList{".MDB", ".ADP", ".MDW", ".MDA", ".MDE"},
    };
    return table[size_t(kind)];
}

QString withSlash(QString folder)
{
    folder = path::toNative(folder);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// The current screen's data folder; the program folder when it has none.
QString screenFolder()
{
    const LayoutState &st = std::as_const(layout());
    const int s = st.Cur_Screen;
    QString folder;
    if (s >= 0 && size_t(s) < st.Screen_Path.size())
        folder = st.Screen_Path[size_t(s)];
    return withSlash(folder.isEmpty() ? path::appPath() : folder);
}

// The current window's size in whole pixels (0 where there is none).
QSize currentWindowSize()
{
    const LayoutState &st = std::as_const(layout());
    try {
        checkScreen(st.Cur_Screen);
        checkPage(st.Cur_Page);
        checkWin(st.Cur_Win);
    } catch (const std::exception &) {
        return QSize(0, 0);
    }
    if (!st.hasScreen(st.Cur_Screen))
        return QSize(0, 0);
    const PageRecord &rec = st.Page_Rec(st.Cur_Page, st.Cur_Screen);
    return QSize(rec.WinWidth(st.Cur_Win), rec.WinHeight(st.Cur_Win));
}

QString iniKey(ExtEditor kind)
{
    return kind == ExtEditor::Picture ? QStringLiteral("PictureEditor") : QStringLiteral("TextEditor");
}

void report(const QString &text)
{
    QM_ProPlay_MsgBox_Error(text);
}

void reportMissing(const QString &path)
{
    report(QM_ProPlay_Lang_Text(Text_OpenFileError) + QStringLiteral("\r\n") + path);
}

// A black 24-bit bitmap of w × h, written row by row beside its place and
// renamed over it once whole.
bool writeBlackBitmap(const QString &file, int w, int h, QString *why)
{
    const qint64 stride = (qint64(w) * 3 + 3) / 4 * 4;
    const qint64 imageBytes = stride * h;
    QByteArray head(54, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, head.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, head.data() + at); };
    head[0] = 'B';
    head[1] = 'M';
    put32(2, quint32(54 + imageBytes)); // file size
    put32(10, 54);                      // offset of the pixels
    put32(14, 40);                      // BITMAPINFOHEADER
    put32(18, quint32(w));
    put32(22, quint32(h)); // bottom-up rows
    put16(26, 1);          // planes
    put16(28, 24);         // bits per pixel
    put32(34, quint32(imageBytes));
    put32(38, 3780); // 96 pixels per inch, in pixels per metre
    put32(42, 3780);

    if (const QString refused = file::refusedTarget(file); !refused.isEmpty()) {
        *why = refused;
        return false;
    }
    QSaveFile out(file); // not from outside: what stands there was looked at just above
    if (!out.open(QIODevice::WriteOnly)) {
        *why = out.errorString();
        return false;
    }
    const QByteArray row(int(stride), '\0');
    bool ok = out.write(head) == head.size();
    for (int y = 0; ok && y < h; ++y)
        ok = out.write(row) == row.size();
    if (!ok || !out.commit()) {
        *why = out.errorString();
        out.cancelWriting();
        return false;
    }
    return true;
}

int64_t startProgram(const QStringList &command)
{
    const ExtEditorHooks &h = extEditorHooks();
    const QString program = command.value(0);
    const QStringList args = command.mid(1);
    return h.Process_Start ? h.Process_Start(program, args) : process::start(program, args);
}

// The picture or text editor on the accepted path, or on a new file.
void openInEditor(ExtEditor kind, const QString &accepted)
{
    QString target = accepted;
    if (target.isEmpty()) {
        QString why;
        target = ExtEditor_Noname(kind, currentWindowSize(), &why);
        if (target.isEmpty()) {
            report(why);
            return;
        }
    } else if (!file::isRegular(target)) {
        reportMissing(target);
        return;
    }
    const QStringList command = ExtEditor_Command(kind, target);
    if (startProgram(command) <= 0)
        report(QM_ProPlay_Lang_Text(Text_NotStarted).arg(command.value(0), target));
}

} // namespace

ExtEditorHooks &extEditorHooks()
{
    return ctx().get<ExtEditorHooks>();
}

const char *ExtEditor_Name(ExtEditor kind)
{
    static constexpr std::array<const char *, 6> names = {"MyPicture_List", "MyText_List",  "MyWord_List",
                                                          "MyExcel_List",   "MyPoint_List", "MyAccess_List"};
    return names[size_t(kind)];
}

QString ExtEditor_ItemFile()
{
    const LayoutState &st = std::as_const(layout());
    try {
        checkScreen(st.Cur_Screen);
        checkPage(st.Cur_Page);
        checkItem(itemSlot(st.Cur_File, st.Cur_Win));
    } catch (const std::exception &) {
        return QString();
    }
    if (!st.hasScreen(st.Cur_Screen))
        return QString();
    const QString &list = st.Page_Rec(st.Cur_Page, st.Cur_Screen).FilePath(itemSlot(st.Cur_File, st.Cur_Win));
    // Only a list with its separator is read as a counted list: a single
    // path may well start with three digits ("100 news.txt").
    return list.contains(QChar(1)) ? QM_Program_List_Item(list, 1) : list;
}

QString ExtEditor_FullName(const QString &file)
{
    const QString name = path::toNative(file);
    if (path::lastSeparator(name) < 0)
        return screenFolder() + name;
    if (path::isAbsolute(name)) {
        // A Windows path of another machine: the file of that name in the
        // screen's folder where there is one, else the path as it stands.
        return path::resolve(name, {screenFolder()});
    }
    return QDir::cleanPath(screenFolder() + name);
}

QString ExtEditor_FilePath(ExtEditor kind, const QString &file)
{
    const QString full = ExtEditor_FullName(file);
    const QStringList &ok = endings(kind);
    const QString tail = full.right(ok.first().size()).toUpper();
    return ok.contains(tail) ? full : QString();
}

QStringList ExtEditor_Command(ExtEditor kind, const QString &path)
{
    if (kind != ExtEditor::Picture && kind != ExtEditor::Text)
        return {};
    const QString value =
        ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), iniKey(kind), QString(), 4096);
    QStringList command = QProcess::splitCommand(value);
    if (command.isEmpty() || command.first().isEmpty())
        command = QStringList{QStringLiteral("xdg-open")};
    command << path;
    return command;
}

QString ExtEditor_Noname(ExtEditor kind, QSize size, QString *error)
{
    QString why;
    QString file;
    if (kind == ExtEditor::Picture) {
        const int w = qMax(size.width(), 1), h = qMax(size.height(), 1);
        if (qint64(w) * h > Noname_MaxPixels) {
            if (error)
                *error = QM_ProPlay_Lang_Text(Text_TooLarge).arg(w).arg(h);
            return QString();
        }
        file = path::appPath() + QStringLiteral("Noname.bmp");
        if (writeBlackBitmap(file, w, h, &why))
            return file;
    } else if (kind == ExtEditor::Text) {
        file = path::appPath() + QStringLiteral("Noname.txt");
        const file::SaveResult r = file::saveWhole(file, QByteArray());
        if (r.ok)
            return file;
        why = r.error;
    } else {
        return QString();
    }
    if (error)
        *error = QM_ProPlay_Lang_Text(Text_NotWritten).arg(why, file);
    return QString();
}

WordPage MyWord_Page(int winWidth, int winHeight, const QString &fileInfo, bool newDocument)
{
    constexpr double CmPerPixel = 0.02645836;
    const double scale = textValue(columns(fileInfo, 57, 3));
    const double s = 100.0 / (scale > 0 ? scale : 100.0);
    const double w = roundHalfEven(s * winWidth), h = roundHalfEven(s * winHeight);
    WordPage page;
    page.setWidth = newDocument || columns(fileInfo, 51, 1) == QStringLiteral("1");
    page.widthCm = w * CmPerPixel;
    page.heightCm = qMax(h * CmPerPixel, 0.26);
    return page;
}

void ExtEditor_Open(ExtEditor kind, const QString &file)
{
    try {
        const QString accepted = ExtEditor_FilePath(kind, file);
        switch (kind) {
        case ExtEditor::Picture:
        case ExtEditor::Text:
            openInEditor(kind, accepted);
            return;
        case ExtEditor::Word:
        case ExtEditor::Excel:
        case ExtEditor::Point: {
            const ExtEditorHooks &h = extEditorHooks();
            if (h.Office_Open)
                h.Office_Open(kind, accepted);
            else if (h.Command_NotYet)
                h.Command_NotYet(ExtEditor_Name(kind), 0);
            return;
        }
        case ExtEditor::Access:
            // No database program here: the file (or the folder) named.
            reportMissing(accepted.isEmpty() ? ExtEditor_FullName(file) : accepted);
            return;
        }
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace qm::mainwin
