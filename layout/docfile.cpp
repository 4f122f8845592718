/*
 * Loads a screen's layout from a document file, saves it back, and rewrites a document into
 * another file without touching the screen's layout. A read parses into a fresh layout, which
 * replaces the screen's only on success. A path whose read was refused or failed is kept in
 * Doc_Unread, and saving to it is turned down until a later read succeeds or the name is released.
 * Everything works on the layout state of the context, and windows and dialogs are reached through
 * hooks that may be unset, so each is tested before its call.
 */
#include "layout/docfile.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace qm {

LayoutHooks &layoutHooks()
{
    return ctx().get<LayoutHooks>();
}

// Folds the work modes 0, 1, 7, 8 and 9 into 1 and passes the others through: mode 8 gives 1, mode
// 4 stays 4. QMF_Read_File uses the result to choose between a new document and an error when the
// file is missing.
int32_t Sys_EditMode()
{
    const int32_t m = sys().Sys_WorkMode;
    return (m == 0 || m == 1 || m == 7 || m == 8 || m == 9) ? 1 : m;
}

namespace doc {

// Opens the file under the size limit and parses it from a memory mapping where that works, else
// from a buffer. A file that cannot be opened comes back as an error number with its text: 53 when
// missing, 7 when too large, 75 for the rest. No message is shown here; that is left to the
// caller.
ReadResult readDocumentFile(const QString &path, const ReadOptions &opt, ScreenLayout &out,
                            DocScreenFields &fields)
{
    constexpr qint64 kMaxDocument = MaxDocumentBytes;
    ReadResult res;
    QFile f;
    const file::Result opened = file::openRegular(path, kMaxDocument, f);
    if (!opened.ok()) {
        res.errNumber = opened.status == file::Status::Missing    ? 53
                        : opened.status == file::Status::TooLarge ? 7
                                                                  : 75;
        res.errText = QM_File_ErrorText(opened, kMaxDocument);
        return res;
    }
    const qint64 size = f.size();
    if (size > 0) {
        if (uchar *mapped = f.map(0, size)) {
            // The view does not own the bytes, so the mapping has to last until readDocument has
            // returned; unmapping comes after it.
            res =
                readDocument(QByteArrayView(reinterpret_cast<const char *>(mapped), size), opt, out, fields);
            f.unmap(mapped);
            return res;
        }
    }
    // Not mappable (or reported empty): read it, but never more than the limit.
    const QByteArray bytes = f.read(kMaxDocument + 1);
    // The read asks for one byte more than the limit, which tells a file of exactly the limit from
    // a longer one. This also catches a file whose reported size was 0 but which delivers more.
    if (bytes.size() > kMaxDocument) {
        res.errNumber = 7;
        res.errText = QM_File_ErrorText(file::Result{file::Status::TooLarge, {}}, kMaxDocument);
        return res;
    }
    return readDocument(bytes, opt, out, fields);
}

} // namespace doc

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// A bare file name lies in the program folder.
QString documentPath(const QString &fileName)
{
    // With no separator, "a.zpp" becomes the program folder followed by "a.zpp"; a name with any
    // folder part only has its form converted.
    if (path::lastSeparator(fileName) < 0)
        return path::appPath() + fileName;
    return path::toNative(fileName);
}

// The key of a document in Doc_Unread: its full path, links resolved.
QString unreadKey(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // The canonical path is empty when the file does not exist, so the absolute path stands in.
    // Two names that lead to one existing file through links give the same key.
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// A new empty document where no main window is there to make one.
void newDocumentHere(int16_t s)
{
    LayoutState &st = layout();
    LayoutHooks &h = layoutHooks();
    st.Sys_FileName = QStringLiteral("Noname") + QM_Layout_FileExt(s);
    if (h.Caption_Set)
        h.Caption_Set(st.Sys_FileName);
    QM_Layout_Blank(s);
    st.Screen_PageCount(s) = 1;
    st.Cur_Page = 1;
    st.Screen_CurPage[s] = st.Cur_Page;
    // Cleared after the steps above, so that the new document starts out as unchanged whatever
    // they did to the flag.
    st.Screen_Modified[s] = 0;
}

// What a read of a document for screen s is told: the screen's size, the
// product title, the widths of the layout's texts, and whether a document
// of an unknown version is taken (the question; none while a command from
// elsewhere is carried out).
doc::ReadOptions readOptions(int16_t s)
{
    const LayoutState &st = layout();
    const LayoutHooks &h = layoutHooks();
    doc::ReadOptions opt;
    if (h.Screen_Size)
        opt.screenSize = h.Screen_Size(s);
    opt.productTitle = text(3);
    // Called during the parse, not here. It captures the hooks object itself rather than a local.
    // While Play_CmdSource is not 0 it accepts without asking; otherwise a missing Ask_YesNo hook
    // counts as no.
    opt.acceptUnrecognised = [&h]() {
        if (sys().Play_CmdSource != 0)
            return true;
        return h.Ask_YesNo && h.Ask_YesNo(text(234), text(235));
    };
    opt.pageInfoWidth = st.Page_InfoWidth;
    opt.winInfoWidth = st.Win_InfoWidth[0];
    opt.fileInfoWidth = st.File_InfoWidth;
    return opt;
}

// A screen's layout as the document's bytes: the screen line with the
// screen's size (or the design size it holds), written now.
QByteArray documentBytes(const ScreenLayout &sl, DocScreenFields &fields, int16_t s, bool exportMode)
{
    const LayoutState &st = layout();
    const LayoutHooks &h = layoutHooks();
    // This changes the caller's fields: QMF_Write_File passes the state's own screen line,
    // QMF_Copy_File a private copy. The line is filled to 50 columns before anything is put into
    // it.
    fillTo(fields.Doc_ScreenText, 50);
    if (h.Screen_Size)
        doc::putScreenSize(fields.Doc_ScreenText, h.Screen_Size(s));
    else
        setColumns(fields.Doc_ScreenText, 9, 2, QStringLiteral("04"));
    doc::WriteOptions opt;
    opt.productLine = st.Sys_ProductLine;
    opt.versionText = st.Sys_VersionText;
    opt.when = h.Now ? h.Now() : QDateTime::currentDateTime();
    opt.exportMode = exportMode;
    return doc::writeDocument(sl, fields, opt);
}

// The steps after every outcome of a read: selection, flags and views.
void afterLoad(int16_t s, const QString &path, bool clearModified)
{
    LayoutState &st = layout();
    LayoutHooks &h = layoutHooks();
    // Exceptions from the hooks end here, so a failing view does not undo a layout already put in
    // place; it sets Sys_LoadError and shows a message instead.
    try {
        st.Cur_Page = 1;
        st.Screen_CurPage[s] = 1;
        st.Cur_File = 0;
        // Window slots count from 0: with two or more windows on page 1 the second one is
        // selected, with one or none slot 0.
        st.Cur_Win = std::as_const(st).Page_WinCount(1, s) >= 2 ? 1 : 0;
        if (clearModified)
            st.Screen_Modified[s] = 0;
        st.Cur_PageShown = -1;
        // Depends on the page, file and window chosen above, so it has to follow them. The kind is
        // the first two columns of the item's FileInfo.
        st.Cur_FileKind =
            std::as_const(st).Page_Rec(st.Cur_Page, s).FileInfo(itemSlot(st.Cur_File, st.Cur_Win)).left(2);
        if (h.Text_PagesAnew)
            h.Text_PagesAnew();
        if (h.Win_PageList)
            h.Win_PageList(s);
        // The caption, tree and status bar are touched only when Sys_LoadShow is -1; the selection
        // and flags above are set regardless.
        if (st.Sys_LoadShow == -1) {
            if (h.Caption_Set)
                h.Caption_Set(st.Sys_FileName);
            if (sys().Play_State == 0 && h.Tools_Add_TreePage)
                h.Tools_Add_TreePage(s);
            if (h.TreeViewPage_NodeClick)
                h.TreeViewPage_NodeClick();
            const int32_t mode = sys().Sys_WorkMode;
            if ((mode == 3 || mode == 4) && s == st.Cur_Screen && h.StatusBar_Document)
                h.StatusBar_Document(path);
            if (mode == 9 && h.LIST_UpDn_Refresh)
                h.LIST_UpDn_Refresh();
        }
    } catch (const std::exception &e) {
        st.Sys_LoadError = 1;
        QM_ProPlay_MsgBox_Info(text(235) + path + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                               MB_Warning, text(237));
    }
}

} // namespace

} // namespace qm

using namespace qm;

// Reads a document into screen s, and reports through Doc_LastRead, Sys_ErrNumber and
// Sys_LoadError rather than a return value. Sys_ErrNumber starts at 0 on each call, but
// Sys_LoadError is only ever set to 1 here, so a caller that tests it must clear it beforehand.
void QMF_Read_File(const QString &fileName, int16_t s)
{
    LayoutState &st = layout();
    LayoutHooks &h = layoutHooks();
    // The read runs the window's events at no point: a page change, a
    // command or the queue manager reads a document from inside the play.
    st.Sys_ErrNumber = 0;
    st.Doc_LastRead = DocRead::Unread;
    QString path;
    try {
        checkScreen(s);
        path = fileName.isEmpty() ? QString() : documentPath(fileName);

        if (path.isEmpty() || !QFileInfo::exists(path)) {
            const int32_t edit = Sys_EditMode();
            // Work modes 0, 1, 4, 7, 8 and 9 pass this test, as Sys_EditMode folds all but 4 into
            // 1. When nothing is playing, a missing file then means a new document; otherwise it
            // is error 53.
            if ((edit == 1 || edit == 4) && sys().Play_State == 0) {
                st.Screen_Modified[s] = 0;
                st.Doc_LastRead = DocRead::New;
                if (h.File_New)
                    h.File_New(s);
                else
                    newDocumentHere(s);
                return;
            }
            st.Doc_LastRead = DocRead::Missing;
            st.Sys_LoadError = 1;
            st.Sys_ErrNumber = 53;
            QM_ProPlay_MsgBox_Info(text(2813) + path, MB_Warning, text(237));
            afterLoad(s, path, true);
            return;
        }

        const doc::ReadOptions opt = readOptions(s);
        auto fresh = std::make_unique<ScreenLayout>();
        // The parse works on a copy, so st.doc keeps its values unless the read succeeds.
        DocScreenFields fields = st.doc;
        const doc::ReadResult r = doc::readDocumentFile(path, opt, *fresh, fields);
        switch (r.status) {
        case doc::ReadStatus::Ok: {
            // The screen takes ownership of the new layout; fresh must not be used after this.
            st.setScreen(s, std::move(fresh));
            st.doc = fields;
            st.Doc_LastRead = DocRead::Read;
            st.Doc_Unread.remove(unreadKey(path));
            // The folder is taken from a copy, as afterLoad still needs the full path.
            QString p = path;
            st.Screen_Path[s] = QM_Program_Path_Folder(p);
            afterLoad(s, path, true);
            return;
        }
        case doc::ReadStatus::Refused:
            // The layout in memory stays as it was, and it never goes over
            // the file that was not read.
            st.Doc_Unread.insert(unreadKey(path));
            afterLoad(s, path, true);
            return;
        case doc::ReadStatus::Error:
            st.Doc_Unread.insert(unreadKey(path));
            st.Sys_LoadError = 1;
            st.Sys_ErrNumber = r.errNumber;
            QM_ProPlay_MsgBox_Info(text(235) + path + QStringLiteral("\r\n") + r.errText, MB_Warning,
                                   text(237));
            // Unlike the other outcomes that reach afterLoad, an error keeps the modified flag:
            // the layout in memory is still the earlier one, with its unsaved changes.
            afterLoad(s, path, false);
            return;
        }
    } catch (const std::exception &e) {
        st.Sys_LoadError = 1;
        QM_ProPlay_MsgBox_Info(text(235) + path + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                               MB_Warning, text(237));
    }
}

bool qm::Doc_IsUnread(const QString &fileName)
{
    const LayoutState &st = layout();
    // The set is tested for being empty first, which spares the file system lookup of unreadKey in
    // the usual case.
    return !fileName.isEmpty() && !st.Doc_Unread.isEmpty() &&
           st.Doc_Unread.contains(unreadKey(documentPath(fileName)));
}

// Releases a name from Doc_Unread, after which QMF_Write_File will write over that file again.
void qm::Doc_NameAgain(const QString &fileName)
{
    if (!fileName.isEmpty())
        layout().Doc_Unread.remove(unreadKey(documentPath(fileName)));
}

void QMF_Write_File(int16_t index, const QString &fileName, int16_t s)
{
    if (fileName.isEmpty())
        return;
    LayoutState &st = layout();
    LayoutHooks &h = layoutHooks();
    const QString path = documentPath(fileName);
    // Tested before the layout is changed or the file touched, so a refused save has no effect
    // beyond its message.
    if (Doc_IsUnread(path)) {
        QM_ProPlay_MsgBox_Info(text(30025) + path, MB_Stop, text(239));
        return;
    }
    QString error;
    try {
        checkScreen(s);
        ScreenLayout &sl = st.screen(s);
        // The render-cache names of Word and Excel items are dropped, so their
        // pages are rendered again next time.
        const int n = std::clamp<int>(sl.Screen_PageCount, 0, Max_Page);
        // Four records beyond the page count are visited as well: with 3 pages, p runs from 0 to
        // 7. The counts are clamped so that a bad one cannot lead past the tables.
        for (int p = 0; p <= n + 4; ++p) {
            if (!sl.hasPage(p))
                continue;
            PageRecord &rec = sl.page(p);
            const int wins = std::clamp<int>(sl.Page_WinCount[p], 0, Max_Win);
            for (int w = 0; w < wins; ++w) {
                const int items = std::clamp<int>(sl.Win_FileCount[p][w], 0, ItemsPerWin);
                for (int i = 0; i < items; ++i) {
                    const int k = itemSlot(i, w);
                    if (!rec.hasItem(k))
                        continue;
                    const QString kind = rec.FileInfo(k).left(2);
                    // The title is cleared in the screen's own layout, not in a copy, so it stays
                    // cleared even if the save then fails.
                    if (kind == u"05" || kind == u"06")
                        rec.FileTitle(k).clear();
                }
            }
        }
        const QByteArray bytes = documentBytes(sl, st.doc, s, st.Doc_ExportMode > 0);

        // Written beside the document and put in its place only when whole;
        // in place where the folder refuses that (the run log says so).
        const file::SaveResult saved = file::saveWhole(path, bytes);
        if (!saved.ok)
            error = saved.error;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // A null text means that nothing failed. An empty but non-null one still counts as a failure
    // and gets the fallback words.
    if (!error.isNull()) {
        if (error.isEmpty())
            error = QStringLiteral("Unknown error");
        QM_ProPlay_MsgBox_Info(text(217) + path + QStringLiteral("\r\n") + error, MB_Stop, text(239));
        return;
    }
    // With index 10 or 11 the file is written, but the modified flag and the caption stay as they
    // were.
    if (index != 10 && index != 11) {
        st.Screen_Modified[s] = 0;
        if (h.Caption_Set)
            h.Caption_Set(path);
    }
}

// Reads one document and writes it to another name with screen s's size in its screen line. Layout
// and fields are locals, so the screen's own document is not affected. Failures show no message
// box here: the function returns false and puts the reason into error, which may be null and is
// left alone on success.
bool QMF_Copy_File(const QString &from, const QString &to, int16_t s, bool exportMode, QString *error)
{
    QString why;
    try {
        checkScreen(s);
        ScreenLayout copy;
        DocScreenFields fields = layout().doc;
        const doc::ReadResult r = doc::readDocumentFile(documentPath(from), readOptions(s), copy, fields);
        if (r.status == doc::ReadStatus::Ok) {
            const file::SaveResult saved = file::saveWhole(documentPath(to), documentBytes(copy, fields, s, exportMode));
            if (saved.ok)
                return true;
            why = saved.error;
        } else {
            why = r.status == doc::ReadStatus::Refused ? text(234) : r.errText;
        }
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    if (error)
        *error = why.isEmpty() ? QStringLiteral("Unknown error") : why;
    return false;
}
