#include "render/dbdraw.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/textfields.h"
#include "tables/dbsource.h"
#include "tables/tablemodel.h"

#include <algorithm>
#include <exception>

namespace qm {

namespace {

constexpr int DataValues = 100; // data values a screen takes from the first record

using db::ado;
using ItemKey = std::tuple<int16_t, int16_t, int16_t, int16_t>;

ItemKey keyOf(const TableDrawCall &c)
{
    return {c.screen, c.page, c.window, c.item};
}

using ItemNotes = std::map<ItemKey, QString>;

// A source failure or a cut: written to the run log when it is new for the
// item, and kept for the editor.
void reportOnce(ItemNotes &notes, const TableDrawCall &c, const QString &message)
{
    QString &last = notes[keyOf(c)];
    if (last == message)
        return;
    last = message;
    QM_RunLog_Write(Item_ErrorTitle(c.window) + QStringLiteral(": ") + message);
}

void reportFailure(const TableDrawCall &c, const QString &message)
{
    reportOnce(dbDraw().Db_ItemError, c, message);
}

void clearFailure(const TableDrawCall &c)
{
    dbDraw().Db_ItemError.erase(keyOf(c));
}

// The cut of the record set just read, reported once while it lasts.
void noteCut(const TableDrawCall &c, const DbDrawState &st)
{
    const db::Recordset *rs = st.Table_DbRecordset.get();
    if (rs && rs->isOpen() && rs->truncated())
        reportOnce(dbDraw().Db_ItemCutNote, c, QM_ProPlay_Lang_Text(30060).arg(st.Table_DbRecords - 1));
    else
        dbDraw().Db_ItemCutNote.erase(keyOf(c));
}

// The source variables of the editors follow the renderer's split.
void shareSource(const DbDrawState &st)
{
    DbSourceState &src = dbSource();
    src.Db_Connect = st.Table_DbConnect;
    src.Db_Sql = st.Table_DbSql;
    src.Db_File = st.Table_DbFile;
    src.Db_Table = st.Table_DbTable;
    src.Db_Option = st.Table_DbKind;
    src.Db_Rows = st.Table_DbRecords;
}

// Splits the item's DbSource into the variables; false when it holds none.
bool splitSource(DbDrawState &st, const QString &path)
{
    DbSourceParts p{st.Table_DbConnect, st.Table_DbSql, st.Table_DbFile, st.Table_DbTable};
    const bool has = DbSource_Split(path, p);
    st.Table_DbConnect = p.connect;
    if (path.contains(QChar(1)))
        st.Table_DbSql = p.sql;
    st.Table_DbFile = p.file;
    st.Table_DbTable = p.table;
    return has;
}

// Opens the connection and the query; a record count the cursor cannot
// tell is taken again with the client-side cursor. Throws db::DbError.
void openRecords(DbDrawState &st, int16_t screen)
{
    // A database file named by a Windows path is looked for in the screen's
    // data folder (and the program folder).
    const LayoutState &lay = layout();
    ado().Db_SearchFolders.clear();
    if (screen >= 0 && size_t(screen) < lay.Screen_Path.size() && !lay.Screen_Path[size_t(screen)].isEmpty())
        ado().Db_SearchFolders << lay.Screen_Path[size_t(screen)];
    st.Table_DbRecordset.reset();
    st.Table_DbConnection = std::make_unique<db::Connection>();
    st.Table_DbConnection->Open(st.Table_DbConnect);
    st.Table_DbRecordset = std::make_unique<db::Recordset>();
    st.Table_DbRecordset->Open(st.Table_DbSql, *st.Table_DbConnection);
    st.Table_DbOpen = 1;
    st.Table_DbFields = st.Table_DbRecordset->FieldCount();
    st.Table_DbRecords = st.Table_DbRecordset->RecordCount() + 1;
    if (st.Table_DbRecords == 0) {
        st.Table_DbRecordset = std::make_unique<db::Recordset>();
        st.Table_DbRecordset->CursorLocation = db::adUseClient;
        st.Table_DbRecordset->Open(st.Table_DbSql, *st.Table_DbConnection);
        st.Table_DbRecords = st.Table_DbRecordset->RecordCount() + 1;
    }
}

// The first record's fields 1 to 100 into the screen's data values.
void takeDataValues(DbDrawState &st, int16_t screen)
{
    db::Recordset *rs = st.Table_DbRecordset.get();
    if (!rs || st.Table_DbRecords - 1 <= 0)
        return;
    rs->MoveFirst();
    const int32_t n = std::min(rs->FieldCount(), DataValues);
    for (int32_t i = 1; i <= n; ++i)
        textFields().Counter_Text(i, screen) = rs->Text(i - 1);
}

void closeRecords(DbDrawState &st)
{
    if (st.Table_DbOpen > 0 && st.Table_DbConnection) {
        try {
            st.Table_DbConnection->Close();
        } catch (...) {
            // errors of the close are ignored
        }
    }
    st.Table_DbOpen = 0;
}

// The database item's source (kind "16"): read whatever content column 30
// holds; failures end the opening with the values reached. Returns the
// failure's text (empty when the source opened or there is none).
QString readSource(TableDrawCall &c)
{
    DbDrawState &st = dbDraw();
    if (!splitSource(st, c.path)) {
        st.Table_DbFields = 0;
        st.Table_DbOpen = 0;
        st.Table_DbRecordset.reset();
        shareSource(st);
        return {};
    }
    st.Table_DbOpen = 0;
    st.Table_DbRecords = 10;
    st.Table_DbFields = 0;
    st.Table_DbKind = int16_t(textValue(columns(c.fileInfo, 39, 1)));
    QString failure;
    try {
        openRecords(st, c.screen);
        if (columns(c.content, 30, 1) == u"1")
            takeDataValues(st, c.screen);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("?");
    }
    shareSource(st);
    return failure;
}

// The grid of the records: columns, rows, the four row heights, the three
// rows of formats, the names row's texts and the records' values.
void dbHeader(TableDrawCall &c, bool failed)
{
    DbDrawState &st = dbDraw();
    TableModel &m = tableModel();
    const int32_t C = st.Table_DbFields > 0 ? st.Table_DbFields : 4;
    // The widths in the content are positional: as many as the query has fields.
    fillTo(c.content, Table_HeaderWidth);
    setColumns(c.content, 4, 3, zeroPadded(std::min<int32_t>(C, 999), 3));
    Table_Step_Header(c);
    c.C = C;
    m.Table_Cols = int16_t(std::min<int32_t>(C, 32767));
    const db::Recordset *rs = st.Table_DbRecordset.get();
    const bool records = rs && rs->isOpen() && st.Table_DbRecords >= 1;
    const int32_t FR = std::max<int32_t>(m.Table_FixedRows, 0);
    // A source that failed keeps the rows it had before the records were
    // asked: the names row and nine empty rows (the failure is drawn over
    // them in the editor).
    int32_t R;
    if (c.preview)
        R = 3;
    else if (records && !failed)
        R = std::max<int32_t>(st.Table_DbRecords - 1 + FR, 1);
    else
        R = st.Table_DbRecords >= 1 ? st.Table_DbRecords : 10;
    c.R = R;
    m.Table_Rows = int16_t(std::min<int32_t>(R, 32767));
    c.FR = std::min(FR, c.R);
    c.FC = std::clamp<int32_t>(m.Table_FixedCols, 0, c.C);
    // A fixed row has the height of its own entry (rows 1 to 3), and one
    // behind the four heights the default, as a table row behind its list;
    // a record row that of the first, even or odd rows.
    c.rowHeight = [&m, &c](int32_t r) { return m.height(r <= 1 || r <= c.FR ? r : (r % 2 == 0 ? 2 : 3)); };
    c.cellFormat = [&c](int32_t r, int32_t col) {
        const int32_t formatRow = r <= 1 ? 1 : (r % 2 == 0 ? 2 : 3);
        return CellFormat_Read(c.formats, CellFormat_Pos(formatRow, col, c.C));
    };
    c.texts = Table_CellTexts(c.content, c.parts.texts, c.FR, c.C);
    c.cellText = [&c](int32_t r, int32_t col) -> QString {
        if (r <= c.FR) {
            const int64_t i = int64_t(r - 1) * c.C + (col - 1);
            return i >= 0 && size_t(i) < c.texts.size() ? c.texts[size_t(i)] : QString();
        }
        DbDrawState &s = dbDraw();
        db::Recordset *set = s.Table_DbRecordset.get();
        if (s.Table_DbOpen < 1 || !set || !set->isOpen())
            return {};
        // Body row r shows record r - FR, placed by its absolute position.
        const int32_t n = r - c.FR;
        if (n < 1 || n > s.Table_DbRecords - 1)
            return {};
        set->setAbsolutePosition(n);
        return set->Text(col - 1);
    };
}

// The editor's notes on the item: the source's failure under the fixed
// rows, in the first body row's font, and the cut of the record set on a
// band at the foot of the item. A screen that plays shows neither (the run
// log has both).
void noteFont(PictureBox &p, const CellFormat &f, double zoom)
{
    p.setFontName(f.fontName.isEmpty() ? lang().Sys_FontName : f.fontName);
    p.setFontSize(double(f.size > 0 ? f.size : 12) * zoom);
    p.setFontBold(false);
    p.setFontItalic(false);
    p.setFontUnderline(false);
    p.setFontStrikethru(false);
}

void drawFailure(TableDrawCall &c, const QString &message)
{
    PictureBox &p = *c.target;
    const CellFormat f = c.cellFormat(2, 1);
    noteFont(p, f, c.Z);
    p.setForeColor(f.textColor == f.backColor ? ColorRef(0xFFFFFF) : f.textColor);
    p.setCurrentX(c.X + 2);
    p.setCurrentY(c.Y + c.FRH + 2);
    p.print(message);
}

void drawCut(TableDrawCall &c, const QString &message)
{
    constexpr ColorRef Band = 0x99FFFF, Ink = 0x000000; // light yellow, black
    PictureBox &p = *c.target;
    CellFormat f = c.cellFormat(2, 1);
    f.size = 9;
    noteFont(p, f, 1.0);
    const int h = p.textHeight(message) + 4;
    const int top = c.T0 + std::max(c.H - h, 0);
    p.fillRect(c.L0, top, c.W, std::min(h, c.H), Band);
    p.setForeColor(Ink);
    p.setCurrentX(c.L0 + 3);
    p.setCurrentY(top + 2);
    p.print(message);
}

} // namespace

DbDrawState &dbDraw()
{
    return ctx().get<DbDrawState>();
}

QString Db_ItemFailure(int16_t screen, int16_t page, int16_t window, int16_t item)
{
    const auto &errors = dbDraw().Db_ItemError;
    const auto it = errors.find({screen, page, window, item});
    return it == errors.end() ? QString() : it->second;
}

QString Db_ItemCut(int16_t screen, int16_t page, int16_t window, int16_t item)
{
    const auto &notes = dbDraw().Db_ItemCutNote;
    const auto it = notes.find({screen, page, window, item});
    return it == notes.end() ? QString() : it->second;
}

void Table_DbSource(TableDrawCall &c)
{
    DbDrawState &st = dbDraw();
    const bool has = splitSource(st, c.path);
    if (!has || st.Table_DbConnect.isEmpty() || columns(c.content, 30, 1) != u"1")
        return;
    st.Table_DbOpen = 0;
    st.Table_DbKind = int16_t(textValue(columns(c.fileInfo, 39, 1)));
    try {
        openRecords(st, c.screen);
        takeDataValues(st, c.screen);
        clearFailure(c);
        shareSource(st);
    } catch (const std::exception &e) {
        shareSource(st);
        reportFailure(c, QString::fromUtf8(e.what()));
        throw;
    }
}

} // namespace qm

using namespace qm;

void QM_Program_Item_Database(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                              int16_t &mode)
{
    DbDrawState &st = dbDraw();
    if (mode == -1) {
        try {
            checkWin(window);
            Win_Play(window, layer, screen).Win_FileState = -1;
        } catch (...) {
        }
        closeRecords(st);
        return;
    }
    bool sourceNeeded = true;
    if ((mode == 0 || mode == 3) && tableModel().Table_Changed == -1) {
        // The editor's grid first; its record set serves this draw.
        int16_t preview = 10;
        QM_Program_Item_Database(screen, layer, page, window, item, preview);
        sourceNeeded = false;
    }
    bool preview = mode == 10;
    try {
        TableDrawCall c;
        c.screen = screen;
        c.layer = layer;
        c.page = page;
        c.window = window;
        c.item = item;
        c.mode = mode;
        c.readSource = false;
        c.mergeAgainOnPage = false;
        c.expandLeftTitle = true;
        c.rulerRowBase = 1;
        Table_Step_Start(c);
        c.kind = TableKind::Database;
        preview = c.preview;
        if (c.preview)
            c.target = tableDraw().PicTable ? tableDraw().PicTable(TableKind::Database) : nullptr;
        if (c.target && Table_Step_ItemStrings(c)) {
            QString failure;
            if (sourceNeeded) {
                failure = readSource(c);
                if (failure.isEmpty())
                    clearFailure(c);
                else
                    reportFailure(c, failure);
                noteCut(c, st);
            } else {
                failure = Db_ItemFailure(screen, page, window, item);
            }
            dbHeader(c, !failure.isEmpty());
            Table_Step_PictureSetup(c);
            Table_Step_RequestedPages(c);
            Table_Step_FixedParts(c);
            Table_Step_ColumnPages(c);
            Table_Step_Blocks(c);
            Table_Step_RowPages(c);
            Table_Step_Placement(c);
            bool more;
            do {
                Table_Step_DrawingPass(c);
                Table_Step_Rows(c);
                if (!failure.isEmpty() && c.b == 0 && !c.playing)
                    drawFailure(c, failure);
                more = Table_Step_BlockEnd(c);
            } while (more);
            if (const QString cut = Db_ItemCut(screen, page, window, item);
                !cut.isEmpty() && failure.isEmpty() && !c.playing)
                drawCut(c, cut);
            // Where this page's records begin and where the next page's begin.
            db::Recordset *rs = st.Table_DbRecordset.get();
            if (st.Table_DbOpen > 0 && rs && rs->isOpen() && !c.preview) {
                WinPlay &wp = Win_Play(window, layer, screen);
                const int32_t count = st.Table_DbRecords - 1;
                wp.Win_PartNo = std::max<int32_t>(c.Fr - c.FR, 0);
                const int32_t lastRow = c.stopRow > 0 ? c.stopRow - 1 : c.R;
                const int32_t last = lastRow - c.FR;
                if (last + 1 <= count)
                    wp.Win_PartNext = last + 1;
                st.Table_DbOpen = last >= count ? 2 : 1;
            }
            Table_Step_PageState(c);
        }
    } catch (const std::exception &e) {
        itemDraw().Item_DrawError = 1;
        QString title = Item_ErrorTitle(window);
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, title);
    }
    if (!preview)
        closeRecords(st);
}
