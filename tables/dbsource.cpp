/*
 * Packs a database source into one string in the current item's FilePath and runs the editors'
 * database tab on it. Text moves from the tab's boxes into the shared DbSourceState, from there
 * into a connection and a record set, and Data_List finally writes the source back to the item and
 * has the table rebuilt. Data_Open leads through Data_ComboClick and Data_Table to Data_List; the
 * run button takes the shorter way through Data_Run. The order matters: the connection is opened
 * from Db_Connect, the query on that connection, and Data_List counts the columns of the record
 * set still open.
 */
#include "tables/dbsource.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "services/lang.h"
#include "tables/tablemodel.h"

#include <algorithm>
#include <exception>

namespace qm {

namespace {

constexpr QChar C1(1), C2(2), C3(3), C4(4);

// The current item's FilePath and FileInfo, through the layout's current slots.
ItemTexts &currentItem()
{
    LayoutState &lay = layout();
    // The indices are checked before Page_Rec and itemSlot use them. The result is a reference
    // into the layout, so a write through it changes the stored item.
    checkScreen(lay.Cur_Screen);
    checkPage(lay.Cur_Page);
    checkWin(lay.Cur_Win);
    checkItem(lay.Cur_File);
    return lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).item(itemSlot(lay.Cur_File, lay.Cur_Win));
}

// Runs a trapping member: a failure is shown and ends it.
template <class F> void trapped(DbTab &tab, F &&f)
{
    // Traps nest: Data_Open reaches Data_Table, which has its own trap, so an inner failure is
    // shown once and the outer member carries on behind the call. What was changed before the
    // throw stays changed.
    try {
        f();
    } catch (const std::exception &e) {
        if (tab.showError)
            tab.showError(QString::fromStdString(e.what()));
    }
}

// Opens Db_Connect on a new connection.
db::Connection &openConnection()
{
    DbSourceState &st = dbSource();
    // The old record set was opened on the old connection, so it goes first. If Open fails, Db_Rs
    // stays null and Data_List keeps the columns the table has.
    st.Db_Rs.reset();
    st.Db_Conn = std::make_unique<db::Connection>();
    st.Db_Conn->Open(st.Db_Connect);
    return *st.Db_Conn;
}

// Opens Db_Sql on the connection as a new record set.
void openQuery()
{
    DbSourceState &st = dbSource();
    st.Db_Rs = std::make_unique<db::Recordset>();
    // Dereferences Db_Conn, so openConnection has to run first.
    st.Db_Rs->Open(st.Db_Sql, *st.Db_Conn);
}

// Gives an empty name when no table is chosen or the index lies outside the list.
QString comboText(const DbTab &tab)
{
    if (tab.ComboIndex >= 0 && tab.ComboIndex < tab.ComboPlay.size())
        return tab.ComboPlay[tab.ComboIndex];
    return {};
}

// The columns of a database item's table (its header holds no counts):
// behind the Chr(2) stand the widths of columns 0 .. n and the heights of
// rows 0 .. 3, three digits each, up to the Chr(3) of the top title. 0 for a
// content without a table.
int16_t itemColumns(const QString &content)
{
    if (content.size() < Table_HeaderWidth)
        return 0;
    const qsizetype sizes = content.indexOf(Table_Sizes, Table_HeaderWidth - 1);
    if (sizes < 0)
        return 0;
    const qsizetype end = content.indexOf(Table_TopMark, sizes + 1);
    if (end < 0)
        return 0;
    // With 4 columns there are 5 widths and 4 heights, so 27 digits make 9 entries and 9 - 1 - 4 =
    // 4. Too few entries would go negative and are clamped to 0, which Data_List takes as "no
    // columns of its own".
    const qsizetype entries = (end - sizes - 1) / 3;
    return int16_t(std::clamp<qsizetype>(entries - 1 - Table_DbHeights, 0, 32767));
}

// The whole-table query of a table.
QString wholeTable(const QString &table)
{
    return QStringLiteral("select * from ") + Db_QuoteName(table);
}

} // namespace

QString DbSource_Compose(const DbSourceParts &p)
{
    // Empty parts keep their marks: connect "A" and table "T" alone give A, 1, 2, 3, T, 4, so a
    // later part never moves into the place of an earlier one.
    return p.connect + C1 + p.sql + C2 + p.file + C3 + p.table + C4;
}

bool DbSource_Split(const QString &filePath, DbSourceParts &p)
{
    const qsizetype a = filePath.indexOf(C1);
    if (a < 0) {
        p.connect = filePath;
        return false;
    }
    p.connect = filePath.left(a);
    const qsizetype b = filePath.indexOf(C2, a + 1);
    if (b < 0) {
        p.sql = filePath.mid(a + 1);
        return false;
    }
    p.sql = filePath.mid(a + 1, b - a - 1);
    const qsizetype c = filePath.indexOf(C3, b + 1);
    // Without character 3 the file part runs to the end of the string, and below the table part
    // does the same without character 4. For "A", 1, "S", 2, "F", 3 the marks stand at 1, 3 and 5,
    // so the file is one character from position 4.
    const QString file = filePath.mid(b + 1, (c < 0 ? filePath.size() : c) - b - 1);
    if (!file.isEmpty())
        p.file = file;
    if (c >= 0) {
        const qsizetype d = filePath.indexOf(C4, c + 1);
        const QString table = filePath.mid(c + 1, (d < 0 ? filePath.size() : d) - c - 1);
        if (!table.isEmpty())
            p.table = table;
    }
    return true;
}

DbSourceState &dbSource()
{
    return ctx().get<DbSourceState>();
}

QString Db_CleanPart(const QString &part, bool lineBreaks)
{
    QString out;
    out.reserve(part.size());
    for (const QChar ch : part) {
        const char16_t u = ch.unicode();
        // Control characters are dropped, not replaced by a blank: a tab between a and b leaves
        // "ab" unless lineBreaks is set.
        const bool control = u < 32 || u == 127;
        if (!control || (lineBreaks && (u == 9 || u == 10 || u == 13)))
            out += ch;
    }
    return out;
}

QString Db_QuoteName(const QString &name)
{
    // An empty name is not plain and comes back as []. The test for it also keeps front() off an
    // empty string.
    bool plain = !name.isEmpty() && !name.front().isDigit();
    // Just the ASCII letters count, so a name with an accented letter goes into brackets too.
    for (const QChar ch : name)
        plain = plain && ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                          (ch >= u'0' && ch <= u'9') || ch == u'_');
    if (plain)
        return name;
    // A closing bracket inside the name would end it early, so it is doubled: a]b becomes [a]]b].
    QString inner = name;
    inner.replace(u']', QStringLiteral("]]"));
    return u'[' + inner + u']';
}

QString Db_JetConnect(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= ") + file +
           QStringLiteral(";Persist Security Info=False");
}

QString Data_ConnectShown(const DbTab &tab)
{
    return db::maskSecrets(tab.TextFilePlay);
}

void Data_ConnectEdited(DbTab &tab, const QString &shown)
{
    // The old text still holds the passwords behind the masks, so it is passed in before the
    // result replaces it.
    tab.TextFilePlay = db::unmaskSecrets(shown, tab.TextFilePlay);
}

void Data_Open(DbTab &tab)
{
    trapped(tab, [&] {
        DbSourceState &st = dbSource();
        // With an empty connection box nothing is opened; Data_List alone stores the source and
        // lays the table out.
        if (tab.TextFilePlay.isEmpty()) {
            Data_List(tab);
            return;
        }
        // openConnection reads Db_Connect and not the box, so the copy comes first.
        st.Db_Connect = tab.TextFilePlay;
        db::Connection &conn = openConnection();
        // Emptied before the schema is read: if that fails, no table of the former database stays
        // on offer, and ComboIndex -1 stops Data_ComboClick and Data_ClearTable.
        tab.ComboPlay.clear();
        tab.ComboIndex = -1;
        tab.ComboPlay = conn.OpenSchemaTables();
        // A database without tables ends here, before Data_List, so the item keeps the source it
        // had.
        if (tab.ComboPlay.isEmpty()) {
            tab.RichTextPlay.clear();
            tab.ListPlay.clear();
            tab.ListTicks.clear();
            return;
        }
        tab.ComboIndex = 0;
        Data_ComboClick(tab, 0);
    });
}

void Data_ComboClick(DbTab &tab, int index)
{
    if (index != 0 || tab.ComboIndex < 0)
        return;
    DbSourceState &st = dbSource();
    st.Db_Table = comboText(tab);
    // Choosing a table replaces whatever query stood in the box; "Order Details" gives select *
    // from [Order Details].
    tab.RichTextPlay = wholeTable(st.Db_Table);
    Data_Table(tab);
}

void Data_Table(DbTab &tab)
{
    trapped(tab, [&] {
        DbSourceState &st = dbSource();
        st.Db_Sql = tab.RichTextPlay;
        // Emptied before the query is opened, so after a failed query the field list is empty and
        // tool bar buttons 1 and 2 do nothing.
        tab.ListPlay.clear();
        tab.ListTicks.clear();
        openConnection();
        openQuery();
        // The field count is a 16-bit number.
        const int32_t n = st.Db_Rs->FieldCount();
        // More fields than this are refused before the lists are filled, whereas Data_List caps
        // its own count at the same limit.
        if (n > 32767)
            throw db::DbError("Overflow");
        // The fields come from the opened query, not from the table's schema. Names and ticks grow
        // together because the tool bar matches them by index.
        for (int32_t i = 0; i < n; ++i) {
            tab.ListPlay << st.Db_Rs->FieldName(i);
            tab.ListTicks.push_back(false);
        }
        Data_List(tab);
    });
}

void Data_Run(DbTab &tab)
{
    // Unlike Data_Table this leaves the field list and its ticks alone, so the operator can change
    // the choice and run again.
    DbSourceState &st = dbSource();
    openConnection();
    st.Db_Sql = tab.RichTextPlay;
    openQuery();
    Data_List(tab);
}

void Data_List(DbTab &tab)
{
    trapped(tab, [&] {
        DbSourceState &st = dbSource();
        TableModel &m = tableModel();
        ItemTexts &item = currentItem();
        // A table that already has the query's columns keeps its layout on
        // the first run too; a confirmed clear table always lays it out anew.
        bool sameColumns = false;
        if (tab.databaseEditor) {
            // The shared model may hold another item's table (timers draw
            // others): the item's own columns are read again.
            const int16_t ownCols = itemColumns(item.FileText);
            m.Table_OldRows = m.Table_Rows;
            // PlayFileTable_Build finds the old cells by these counts; a column count from another
            // item would cut the stored formats at the wrong places.
            m.Table_OldCols = ownCols > 0 ? ownCols : m.Table_Cols;
            m.Table_Cols = m.Table_OldCols;
            // With no query open the columns stay as the table has them.
            if (st.Db_Rs && st.Db_Rs->isOpen())
                m.Table_Cols = int16_t(std::min<int32_t>(st.Db_Rs->FieldCount(), 32767));
            // An item without a table of its own has ownCols 0 and never counts as having the same
            // columns.
            sameColumns = ownCols > 0 && ownCols == m.Table_Cols;
        }
        // No control character reaches a part of the source (characters 1
        // to 4 would cut it); the query keeps its line breaks.
        tab.TextFilePlay = Db_CleanPart(tab.TextFilePlay, false);
        tab.RichTextPlay = Db_CleanPart(tab.RichTextPlay, true);
        st.Db_Connect = tab.TextFilePlay;
        st.Db_Sql = tab.RichTextPlay;
        st.Db_File = Db_CleanPart(st.Db_File, false);
        st.Db_Table = Db_CleanPart(st.Db_Table, false);
        // Stored before the builder below runs, since the drawing it starts splits the source out
        // of FilePath.
        item.FilePath = DbSource_Compose({st.Db_Connect, st.Db_Sql, st.Db_File, st.Db_Table});
        LayoutState &lay = layout();
        lay.Screen_Modified.at(size_t(lay.Cur_Screen)) = 1;
        tab.CurrentPage = 1;
        ScreenTables &t = screenTables();
        // A screen or layer outside the table skips this step without an error, whereas at() above
        // throws and ends the member.
        if (size_t(lay.Cur_Screen) < t.Win_State.size() && lay.Cur_Layer >= 0 && lay.Cur_Layer < LayerCount) {
            QString &ws = t.Win_State[size_t(lay.Cur_Screen)][size_t(lay.Cur_Layer)][size_t(lay.Cur_Win)];
            fillTo(ws, 4);
            setColumns(ws, 1, 4, QStringLiteral("0001"));
        }
        if (tab.databaseEditor) {
            // Keeping (1) gives mode 2 and a clear table (-1) gives 0; from the start value 0 it
            // depends on the columns, so 4 fields on a 4-column table give 2 and 5 fields give 0.
            // It is a variable because the global PlayFileTable_Init takes its mode by reference.
            int16_t mode = st.Db_KeepLayout == 1 || (st.Db_KeepLayout == 0 && sameColumns) ? 2 : 0;
            if (tab.PlayFileTable_Init)
                tab.PlayFileTable_Init(mode);
            else
                PlayFileTable_Init(mode);
            // Later runs keep titles and formats. A builder that throws skips this line and leaves
            // the -1 of a clear table in force.
            st.Db_KeepLayout = 1;
        }
        // Read behind the builder because drawing sets Db_Rows. With 5 records Db_Rows is 6: the
        // total shows 5 and TextNum[0] shows 6.
        const QString total = QString::number(st.Db_Rows - 1);
        tab.SSpPageNo = total;
        tab.LabPageNo = total;
        tab.SspSum = QString::number(tab.CurrentPage) + u'/' +
                     QString::number(qint64(textValue(columns(currentItem().FileInfo, 31, 4))));
        tab.TextNum[0] = QString::number(st.Db_Rows);
        tab.TextNum[1] = QString::number(m.Table_Cols);
    });
}

void Data_ToolbarClick(DbTab &tab, int button)
{
    DbSourceState &st = dbSource();
    switch (button) {
    case 1: {
        if (tab.ListPlay.isEmpty())
            return;
        QStringList fields;
        for (int i = 0; i < tab.ListPlay.size(); ++i) {
            // The tick list may be shorter than the field list; a missing tick counts as not set.
            if (size_t(i) < tab.ListTicks.size() && tab.ListTicks[size_t(i)])
                fields << Db_QuoteName(tab.ListPlay[i]);
        }
        // Ticks on ID and Order Date of table Orders give select ID,[Order Date] from Orders; no
        // tick at all means every field.
        const QString list = fields.isEmpty() ? QStringLiteral("*") : fields.join(u',');
        tab.RichTextPlay =
            QStringLiteral("select ") + list + QStringLiteral(" from ") + Db_QuoteName(comboText(tab));
        trapped(tab, [&] { Data_Run(tab); });
        return;
    }
    case 2: {
        if (tab.ListPlay.isEmpty())
            return;
        tab.ListTicks.resize(size_t(tab.ListPlay.size()), false);
        // The first tick decides for the whole list: if it is set, all are cleared, otherwise all
        // are set.
        const bool tick = !tab.ListTicks.front();
        for (size_t i = 0; i < tab.ListTicks.size(); ++i)
            tab.ListTicks[i] = tick;
        return;
    }
    case 5:
        // The query comes from the box but the connection from the state, so a connection string
        // just typed does not count here until Data_Open or Data_List has taken it over.
        if (tab.RichTextPlay.isEmpty() || st.Db_Connect.isEmpty())
            return;
        trapped(tab, [&] { Data_Run(tab); });
        return;
    case 7:
        if (tab.RichTextPlay.isEmpty() || st.Db_Connect.isEmpty())
            return;
        // Changes the box alone; nothing is queried until the run button.
        tab.RichTextPlay = wholeTable(comboText(tab));
        return;
    default:
        return;
    }
}

void Data_OptionClick(DbTab &tab, int16_t index)
{
    trapped(tab, [&] {
        // Both editors keep the source kind with the item.
        dbSource().Db_Option = index;
        tab.OptPlay = index;
        ItemTexts &item = currentItem();
        fillTo(item.FileInfo, 39);
        // The column is one character wide, so index has to be a single digit. Data_Load reads
        // anything but 1 as 0.
        setColumns(item.FileInfo, 39, 1, QString::number(index));
        LayoutState &lay = layout();
        lay.Screen_Modified.at(size_t(lay.Cur_Screen)) = 1;
    });
}

void Data_ClearTable(DbTab &tab)
{
    if (tab.ComboIndex < 0)
        return;
    // Outweighs matching columns in Data_List, so the table is laid out anew. The table editor
    // must not set it: its Data_List never resets the value, and the database editor's next run
    // would then lose its layout.
    if (tab.databaseEditor)
        dbSource().Db_KeepLayout = -1;
    Data_Table(tab);
}

void Data_Load(DbTab &tab, const ItemTexts &item)
{
    DbSourceState &st = dbSource();
    // An item without a source shows none (not the source split last).
    if (!item.FilePath.contains(C1)) {
        st.Db_Connect.clear();
        st.Db_Sql.clear();
        st.Db_File.clear();
        st.Db_Table.clear();
    }
    const QString kind = columns(item.FileInfo, 39, 1);
    tab.OptPlay = kind == u"1" ? 1 : 0;
    if (tab.databaseEditor)
        st.Db_Option = tab.OptPlay;
    // The table list stays empty until Data_Open reads the schema.
    tab.ComboPlay.clear();
    tab.ComboIndex = -1;
    tab.ListPlay.clear();
    tab.ListTicks.clear();
    tab.TextFilePlay = st.Db_Connect;
    tab.RichTextPlay = st.Db_Sql;
    tab.SSpPageNo = QString::number(st.Db_Rows - 1);
    tab.LabPageNo = tab.SSpPageNo;
    tab.FrameList = QM_ProPlay_Lang_Text(1669) + st.Db_File;
}

} // namespace qm
