/*
 * Cuts the source text of a table-text item into a shared working copy, loads the data file it
 * names, and turns each edit of the source tab into a change of fixed columns in that copy. When
 * an item is drawn, TableText_Read splits the text first and loads second, because the load takes
 * the file name from the split. An edit runs through change(), which shapes the working copy,
 * applies the edit and stores the result. The file name, the parts and the data belong to the
 * table tags' state, while this module's own state adds only the loaded flag and the fill widths.
 */
#include "tables/tabletext.h"

#include "layout/layoutmodel.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/tabletags.h"
#include "services/textproc.h"
#include "tables/tablemodel.h"

#include <algorithm>
#include <exception>

namespace qm {

namespace {

constexpr int kSeparatorWidth = 5; // the editor keeps the separator part at least this wide

// Columns of the record settings (1-based).
constexpr int kColLength = 14, kColCount = 18, kColFirstField = 21;

// Field i has its three digits from column 21 + 3 x (i - 1). With 4 fields the last one ends at
// column 32 and the width is 33, so one column stays over behind it.
int32_t settingsWidth(int32_t count)
{
    return kColFirstField + 3 * count;
}

// The leading number of a box's text, rounded, within lo .. hi.
int32_t boxNumber(const QString &text, int32_t lo, int32_t hi)
{
    const double v = roundHalfEven(textValue(text));
    // The clamp works on the double, before the conversion, so a huge typed number cannot overflow
    // int32_t: 12000 within 0 .. 9999 gives 9999.
    return int32_t(std::clamp<double>(v, lo, hi));
}

// The field count of the record settings as the tab uses it: 1 .. 999.
int32_t fieldCountOf(const QString &settings)
{
    // A stored count below 1 is taken as one field, so the settings have room for at least one
    // length and the field list is not empty.
    return std::clamp<int32_t>(TableTag_FieldCount(settings), 1, TableTag_MaxFields);
}

// Brings the working copy into the tab's shape: a separator part of at least
// 5 columns, record settings of exactly 21 + 3 x count columns.
void shapeWorkingCopy()
{
    std::array<QString, 4> &set = TableText_Set();
    fillTo(set[0], kSeparatorWidth);
    // The count must be read before the width is set, since it decides that width: 2 fields give
    // 27 columns. It sits in columns 18-20, which even the narrowest width of 24 keeps.
    const int32_t count = fieldCountOf(set[1]);
    set[1] = fixedWidth(set[1], settingsWidth(count));
}

QStringList fieldEntries(const QString &settings)
{
    QStringList list;
    const int32_t count = fieldCountOf(settings);
    for (int32_t i = 1; i <= count; ++i)
        list << TableText_FieldEntry(i, TableTag_FieldWidth(settings, i));
    return list;
}

bool windowFilling()
{
    return sys().Sys_Loading == 0;
}

// Runs one change of the tab: nothing while a window fills its controls; a
// failure is reported and stores nothing.
template <class F> bool change(F &&f)
{
    // Filling a control by code can raise the same change events as typing; without this test,
    // half-loaded values would be written back into the item.
    if (windowFilling())
        return false;
    try {
        // The edits write at fixed columns, so the parts need their full width before f runs.
        shapeWorkingCopy();
        f();
        TableText_Store();
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
        return false;
    }
}

// The lines of a text file joined by CR LF, none after the last: a line
// ends with CR LF or with a CR alone; an LF alone belongs to its line.
QString joinLines(const QString &raw)
{
    // "a", CR LF, "b", CR, "c", CR LF becomes "a", CR LF, "b", CR LF, "c".
    QString out;
    out.reserve(raw.size());
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = raw.at(i);
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            // The LF of a pair is passed over here; otherwise it would be added a second time as
            // an ordinary character.
            if (i + 1 < n && raw.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    // Only one line end is taken off, so a text that closes with an empty line keeps the break
    // before it.
    if (out.endsWith(QStringLiteral("\r\n")))
        out.chop(2);
    return out;
}

} // namespace

TableTextState &tableText()
{
    return ctx().get<TableTextState>();
}

QString &TableText_File()
{
    return tableTags().TableTag_File;
}

std::array<QString, 4> &TableText_Set()
{
    return tableTags().TableTag_Part;
}

QString &TableText_Data()
{
    return tableTags().TableTag_Data;
}

bool TableText_Split(const QString &filePath)
{
    QString &file = TableText_File();
    std::array<QString, 4> &set = TableText_Set();
    // The working copy is emptied before filePath is read, so filePath must not be a reference to
    // one of these strings.
    file.clear();
    for (QString &s : set)
        s.clear();
    const qsizetype endFile = filePath.indexOf(QChar(TableTag_EndFile));
    if (endFile < 0)
        return false;
    // Each piece runs to its closing character, or to the end when it has none.
    auto piece = [&](qsizetype from, char16_t end, qsizetype &next) {
        qsizetype to = filePath.indexOf(QChar(end), from);
        if (to < 0)
            to = filePath.size();
        // The cap at the text's size makes the pieces after a missing mark empty. In "data.txt",
        // char 1, ";", char 2, "rec" the settings run to the end at 14, and next stays 14 instead
        // of 15.
        next = std::min(to + 1, filePath.size());
        return filePath.mid(from, to - from);
    };
    file = filePath.left(endFile);
    qsizetype next = endFile + 1;
    set[0] = piece(next, TableTag_EndPart0, next);
    set[1] = piece(next, TableTag_EndPart1, next);
    const TableTextState &st = tableText();
    for (size_t k = 0; k < 3; ++k)
        fillTo(set[k], st.TableText_SetWidth[k]);
    return true;
}

QString TableText_Path(int16_t screen, const QString &file)
{
    if (file.isEmpty())
        return QString();
    const LayoutState &lay = layout();
    QStringList folders;
    if (screen >= 0 && size_t(screen) < lay.Screen_Path.size() && !lay.Screen_Path[size_t(screen)].isEmpty())
        folders << lay.Screen_Path[size_t(screen)];
    else
        folders << path::appPath();
    // A bare name lies in the data folder, whether or not it exists there.
    const QString native = path::toNative(file);
    // The colon test keeps a name such as "C:list.txt" out of this branch: it has no separator,
    // yet it names a drive and must not be put behind the folder.
    if (path::lastSeparator(native) < 0 && !path::isAbsolute(native) &&
        !(native.size() >= 2 && native.at(1) == u':')) {
        QString folder = path::toNative(folders.front());
        if (!folder.endsWith(u'/'))
            folder += u'/';
        return folder + native;
    }
    return path::resolve(file, folders);
}

TableTextLoad TableText_LoadData(int16_t screen)
{
    TableTextState &st = tableText();
    QString &data = TableText_Data();
    // Flag and text are reset before the read, so each early return below leaves them in the
    // not-loaded state.
    st.TableText_Loaded = 0;
    data.clear();
    const QString path = TableText_Path(screen, TableText_File());
    // Only a regular file is read (a folder or a pipe counts as missing).
    QByteArray bytes;
    switch (file::readRegular(path, TableText_MaxDataBytes, bytes).status) {
    case file::Status::Ok:
        break;
    case file::Status::Missing:
    case file::Status::NotRegular:
        return TableTextLoad::Missing;
    case file::Status::TooLarge:
        return TableTextLoad::TooLarge;
    case file::Status::Unreadable:
        return TableTextLoad::Unreadable;
    }
    data = joinLines(cp::fromAnsi(bytes));
    st.TableText_Loaded = 1;
    return TableTextLoad::Loaded;
}

TableTextLoad TableText_Read(int16_t screen, const QString &filePath)
{
    if (!TableText_Split(filePath)) {
        // TableText_LoadData is not reached without a source, so the reset it would do is done
        // here; otherwise the previous item's data would stay current.
        tableText().TableText_Loaded = 0;
        TableText_Data().clear();
        return TableTextLoad::NoSource;
    }
    return TableText_LoadData(screen);
}

void TableText_Close()
{
    // Only the flag drops; the text itself stays in TableText_Data until the next read replaces or
    // clears it.
    tableText().TableText_Loaded = 0;
}

// ---- The editor's source tab --------------------------------------------

TableTextTab TableText_TabLoad()
{
    TableTextTab tab;
    const std::array<QString, 4> &set = TableText_Set();
    tab.file = TableText_File();
    // Taken before the shaping, which fills an empty part with blanks; afterwards a new item would
    // show a blank as its separator instead of nothing.
    tab.separator = set[0].left(1);
    shapeWorkingCopy();
    const QString &settings = set[1];
    tab.recordLength = QString::number(std::max<int32_t>(TableTag_RecordLength(settings), 0));
    tab.fieldCount = QString::number(fieldCountOf(settings));
    tab.fieldLength = QString::number(TableTag_FieldWidth(settings, 1));
    tab.fields = fieldEntries(settings);
    // The first entry is chosen to match the length box, which was filled from field 1 above.
    tab.chosenField = tab.fields.isEmpty() ? -1 : 0;
    tab.recordMark = TableTag_RecordMark(settings);
    return tab;
}

bool TableText_ShowsFixedControls(int16_t recordMark)
{
    return recordMark == TableText_MarkFixed;
}

int32_t TableText_SeparatorLabel(int16_t recordMark)
{
    return TableText_ShowsFixedControls(recordMark) ? 1479 : 1471;
}

QString TableText_FieldEntry(int32_t field, int32_t length)
{
    // The padding only widens: field 7 of length 12 gives "07. 12", while field 100 keeps its
    // three digits.
    return QString::number(field).rightJustified(2, u'0') + u'.' + u' ' + QString::number(length);
}

void TableText_SetRecordMark(int16_t index)
{
    change([&] {
        // An index outside the list, such as -1 for no choice, is stored as 0, the CR LF mark.
        const int16_t mark = index >= TableText_MarkCrLf && index <= TableText_MarkFixed ? index : 0;
        setColumns(TableText_Set()[1], 1, 1, QString::number(mark));
    });
}

void TableText_SetSeparator(const QString &comboText)
{
    change([&] {
        if (!comboText.isEmpty())
            setColumns(TableText_Set()[0], 1, 1, comboText.left(1));
    });
}

void TableText_SetFile(const QString &boxText)
{
    change([&] { TableText_File() = boxText; });
}

void TableText_SetRecordLength(const QString &boxText)
{
    change(
        [&] { setColumns(TableText_Set()[1], kColLength, 4, zeroPadded(boxNumber(boxText, 0, 9999), 4)); });
}

std::optional<QStringList> TableText_SetFieldCount(const QString &boxText)
{
    QStringList list;
    const bool done = change([&] {
        const int32_t count = boxNumber(boxText, 1, TableTag_MaxFields);
        QString &settings = TableText_Set()[1];
        // The width is set before the count is written, and the list is built last because it
        // reads the count back. Going from 2 to 4 fields widens 27 columns to 33; going down cuts
        // off the lengths of the dropped fields.
        settings = fixedWidth(settings, settingsWidth(count));
        setColumns(settings, kColCount, 3, zeroPadded(count, 3));
        list = fieldEntries(settings);
    });
    if (!done)
        return std::nullopt;
    return list;
}

std::optional<QString> TableText_SetFieldLength(int32_t chosenField, const QString &boxText)
{
    // The index is checked against the current count because it picks the columns written below:
    // index 2 writes columns 27-29, the third field.
    if (windowFilling() || chosenField < 0 || chosenField >= fieldCountOf(TableText_Set()[1]))
        return std::nullopt;
    QString entry;
    const bool done = change([&] {
        const int32_t length = boxNumber(boxText, 0, 999);
        setColumns(TableText_Set()[1], kColFirstField + 3 * chosenField, 3, zeroPadded(length, 3));
        entry = TableText_FieldEntry(chosenField + 1, length);
    });
    if (!done)
        return std::nullopt;
    return entry;
}

QString TableText_ChosenLength(int32_t chosenField)
{
    return QString::number(TableTag_FieldWidth(TableText_Set()[1], chosenField + 1));
}

void TableText_Store()
{
    LayoutState &lay = layout();
    const int16_t screen = lay.Cur_Screen;
    // The screen number is checked before it serves as an index into Screen_Modified.
    checkScreen(screen);
    QString unused;
    QM_ProPlay_Text_TagJob_Deal(screen, 0, unused);
    lay.Screen_Modified[size_t(screen)] = 1;
}

TableTextFileChoice TableText_FileChoice()
{
    const LayoutState &lay = layout();
    TableTextFileChoice c;
    c.title = QM_ProPlay_Lang_Text(726);
    c.filter = QM_ProPlay_Lang_Text(728) + QStringLiteral("|*.txt;*.ini");
    // For an item of another kind the working copy may still hold an earlier item's file, so no
    // name is proposed.
    if (lay.Cur_FileKind == u"19")
        c.fileName = TableText_File();
    QString document = lay.Sys_FileName;
    if (!document.isEmpty())
        c.folder = QM_Program_Path_Folder(document);
    return c;
}

QString TableText_ViewPath(int16_t screen, const QString &boxText)
{
    return TableText_Path(screen, boxText);
}

void TableText_Preview()
{
    TableModel &m = tableModel();
    // Set before the redraw, so that this very drawing refreshes the editor's grid; with no redraw
    // installed the mark waits for the next drawing.
    m.Table_Changed = -1;
    if (m.Redraw_Current)
        m.Redraw_Current();
}

} // namespace qm
