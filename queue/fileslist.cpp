/*
 * Collects the files that a screen's layout refers to into the shared FilesListState.
 * QM_ProPlay_Page_Files_List walks pages, windows and items and hands each file field to
 * QM_ProPlay_Files_List_Add, which splits counted lists, resolves names and appends a record for
 * each file found. Files_Screen must be set before names are resolved, as it selects the folder
 * for bare names. Files that are not found are reported and counted instead of ending the walk.
 */
#include "queue/fileslist.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/textproc.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace qm::queue {

FilesListState &filesList()
{
    return ctx().get<FilesListState>();
}

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

QString inFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// A name with a separator is kept as a path of its own; a bare name is looked up in the folder of
// the screen being listed, or of the current screen when Files_Screen is not above 0.
QString resolved(const QString &name)
{
    if (path::lastSeparator(name) >= 0)
        return path::toNative(name);
    LayoutState &st = layout();
    const int16_t s = filesList().Files_Screen > 0 ? filesList().Files_Screen : st.Cur_Screen;
    checkScreen(s);
    return inFolder(st.Screen_Path[s], name);
}

void append(int16_t kind, const QString &path, const QString &label)
{
    FilesListState &fl = filesList();
    if (!file::isRegular(path)) {
        mainwin::QM_Net_Info(0, 2, path + text(2813) + label + u'\n');
        ++fl.Files_MissCount;
        return;
    }
    const QFileInfo fi(path);
    FileListRecord r;
    // Exactly nine characters replace nine, so a short or long label does not shift the rest of
    // the mark.
    r.Mark.replace(5, 9, label.left(9).leftJustified(9, u' '));
    if (kind == 2)
        r.Mark[0] = u'2';
    r.Path = path;
    r.Size = fi.size();
    QDateTime t = fi.lastModified();
    // Drops the fraction of a second from the file time.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    r.Time = t;
    // Files_Count, not the vector's size, tells how many records are valid. Slots left beyond it
    // are reused before the vector grows.
    if (int64_t(fl.Files_List.size()) > fl.Files_Count)
        fl.Files_List[size_t(fl.Files_Count)] = std::move(r);
    else
        fl.Files_List.push_back(std::move(r));
    ++fl.Files_Count;
}

} // namespace

// Pages above the screen's page count are its four extra areas: with 10 pages, page 12 is area 2
// and takes text 436. Window and item come in counted from 0 and are shown from 1; a negative item
// leaves the item part out.
QString Files_PlaceLabel(int16_t screen, int page, int window, int item)
{
    const int n = layout().Screen_PageCount(screen);
    QString s;
    if (page <= n) {
        s = text(3102) + QString::number(page);
    } else {
        const int area = page - n; // 1 .. 4
        s = text(434) + QStringLiteral("-00") + text(434 + std::clamp(area, 1, 4));
    }
    s += text(3103) + QString::number(window + 1);
    if (item >= 0)
        s += text(3104) + QString::number(item + 1);
    return s;
}

bool Files_IsCountedList(const QString &field)
{
    if (field.size() < 4)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!field.at(i).isDigit())
            return false;
    }
    const int count = field.left(3).toInt();
    if (count <= 0)
        return false;
    // A list of several names must contain the separator, character 1. This keeps a plain name
    // such as "123.jpg" from being read as a list of 123 files, while a count of 1 has no
    // separator to look for.
    return count == 1 || field.contains(QChar(1));
}

} // namespace qm::queue

using namespace qm;
using namespace qm::queue;

void QM_ProPlay_Files_List_Add(int16_t kind, const QString &text, const QString &label)
{
    // Declared outside the try block so that the error message can say which name was being
    // handled.
    QString name;
    try {
        if (kind == 1) {
            if (text.size() < 3 || !text.at(0).isDigit() || !text.at(1).isDigit() || !text.at(2).isDigit())
                return;
            const int n = text.left(3).toInt();
            for (int i = 1; i <= n; ++i) {
                // Items count from 1. A separator left at the end of an item is cut off, and empty
                // items are skipped.
                name = QM_Program_List_Item(text, i);
                if (!name.isEmpty() && name.back() == QChar(1))
                    name.chop(1);
                if (name.isEmpty())
                    continue;
                append(kind, resolved(name), label);
            }
            return;
        }
        name = text;
        if (name.isEmpty())
            return;
        // Every kind other than 1 carries a single name.
        append(kind, resolved(name), label);
    } catch (const std::exception &e) {
        // Exceptions stop here, so the caller's walk continues with its next field; the remaining
        // names of the same counted list are not added.
        mainwin::QM_Net_Info(0, 1, QString::fromUtf8(e.what()) + name + QStringLiteral(",") + label + u'\n');
    }
}

// Modes 10 and 11 list the layout already in memory, without reading the document or adding it to
// the list. Files_MissCount starts again at each call, but Files_Count does not, so records add up
// over several calls until the count is reset elsewhere.
void QM_ProPlay_Page_Files_List(int16_t mode, int16_t screen, const QString &document, int16_t copyMode)
{
    LayoutState &st = layout();
    FilesListState &fl = filesList();
    const bool inMemory = mode == 10 || mode == 11;
    const int16_t before = fl.Files_Screen;
    fl.Files_Screen = screen;
    try {
        if (!inMemory)
            QMF_Read_File(document, screen);
        fl.Files_MissCount = 0;
        checkScreen(screen);
        // The four extra areas follow the normal pages, hence the 4.
        const int last = st.Screen_PageCount(screen) + 4;
        for (int p = 0; p <= last; ++p) {
            if (!st.screen(screen).hasPage(p))
                continue;
            const PageRecord &rec = std::as_const(st).Page_Rec(p, screen);
            const int wins = st.Page_WinCount(p, screen);
            for (int w = 0; w < wins; ++w) {
                if (!rec.WinPic(w).isEmpty())
                    QM_ProPlay_Files_List_Add(1, rec.WinPic(w), Files_PlaceLabel(screen, p, w, -1));
                const int items = st.Win_FileCount(w, p, screen);
                for (int k = 0; k < items; ++k) {
                    const QString label = Files_PlaceLabel(screen, p, w, k);
                    const int slot = itemSlot(k, w);
                    if (!rec.FilePic(slot).isEmpty())
                        QM_ProPlay_Files_List_Add(1, rec.FilePic(slot), label);
                    // The item's picture above is listed for every kind; the kind decides only
                    // whether the path field names a file as well.
                    const QString kind = columns(rec.FileInfo(slot), 1, 2);
                    static const QStringList noFile = {
                        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("10"),
                        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                        QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("17")};
                    if (kind.trimmed().isEmpty() || noFile.contains(kind))
                        continue;
                    QString field = rec.FilePath(slot);
                    if (field.isEmpty())
                        continue;
                    // For these two kinds only the part before the first character 1 is the file
                    // name.
                    if (kind == QLatin1String("18") || kind == QLatin1String("19")) {
                        const qsizetype cut = field.indexOf(QChar(1));
                        if (cut >= 0)
                            field = field.left(cut);
                        QM_ProPlay_Files_List_Add(0, field, label);
                    } else if (Files_IsCountedList(field)) {
                        QM_ProPlay_Files_List_Add(1, field, label);
                    } else {
                        QM_ProPlay_Files_List_Add(0, field, label);
                    }
                }
            }
        }
        if (!inMemory) {
            QString doc = document;
            if (copyMode == 0 || copyMode == 2) {
                // The bare copy is the document as it is stored, not the
                // layout in memory, which its display may have changed
                // since the read.
                const QString temp = mainwin::startup().Sys_AppPath + QStringLiteral("temp/");
                QDir().mkpath(temp);
                doc = temp + path::fileName(document);
                // A failed copy is reported, yet the copy's path still goes on to the list, where
                // a file that is not there counts as missing.
                QString error;
                if (!QMF_Copy_File(document, doc, screen, true, &error))
                    mainwin::QM_Net_Info(0, 2, QM_ProPlay_Lang_Text(2808) + error + QStringLiteral(" ") + doc + u'\n');
            }
            // Kind 2 puts "2" at the front of the mark, which sets the document apart from the
            // files it uses.
            QM_ProPlay_Files_List_Add(2, doc, QString());
        }
    } catch (const std::exception &e) {
        mainwin::QM_Net_Info(0, 2, QM_ProPlay_Lang_Text(2808) + QString::fromUtf8(e.what()) + u'\n');
    }
    st.Doc_ExportMode = 0;
    // Restored after the try block, so a failed read or walk does not leave later bare names
    // resolving against this screen.
    fl.Files_Screen = before;
}
