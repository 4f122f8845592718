/*
 * Translates between the fixed-column strings of a clock item (FileInfo, FileFont) and the values
 * its editor shows. Clock_Show reads the columns into a ClockShow; the handlers go the other way,
 * each storing its control's value and then calling Item_Written. Handlers for controls that
 * loading fills return early while Editor_Loading is true, so showing an item does not write it
 * back. A column or code changed in a handler has to change in Clock_Show as well, since the two
 * are tied only by these numbers. Colour picking, questions, file dialogs and help can be supplied
 * through TimeEditHooks.
 */
#include "editor/text/timeedit.h"

#include "editor/frame/itemframe.h"
#include "editor/frame/sizes.h"
#include "editor/text/clocktokens.h"
#include "editor/text/colorpick.h"
#include "layout/attrcols.h"
#include "mainwin/tablemenus.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QFileInfo>

namespace qm::editor::clock {

namespace {

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// A field's leading number for the controls, rounded halves to even. A
// number that does not fit 32 bits (a document's junk: "-9D20" reads as
// -9 x 10^20) is held at the nearest 32-bit value, so that loading always
// runs to its end.
int32_t loadNumber(const QString &s, int col, int width)
{
    const double r = roundHalfEven(textValue(columns(s, col, width)));
    // Written as a negated "greater than" so that a NaN, for which each comparison is false, also
    // ends here instead of reaching the cast, where its result would be undefined.
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return int32_t(r);
}

// The number a field shows: its leading number, written plainly.
QString shownNumber(const QString &s, int col, int width)
{
    return QString::number(loadNumber(s, col, width));
}

// A time field; below `lowest` (a blank field is) or no time: midnight.
QTime shownTime(const QString &s, int col, int width, const QString &lowest, const QString &format)
{
    const QString text = columns(s, col, width);
    if (text < lowest)
        return QTime(0, 0);
    const QTime t = QTime::fromString(text, format);
    return t.isValid() ? t : QTime(0, 0);
}

// Reads a one-column list index; a digit outside the list shows the first row, so with three rows
// a stored 5 gives row 0.
int listRow(const QString &s, int col, int rows)
{
    const int32_t n = loadNumber(s, col, 1);
    return n >= 0 && n < rows ? n : 0;
}

// Returned by value, so the caller's copy stays alive even if the hook is replaced while the
// dialog is open.
ColourPick picker()
{
    if (const ColourPick &p = timeEdit().hooks.Color_Pick)
        return p;
    return [](int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag) {
        return color::QM_Edit_Color_Pick(value, mode, show, check, flag);
    };
}

// The day offset as stored: decimal digits, left-aligned in eight columns,
// held within what eight characters can say.
QString dayOffsetText(int32_t v)
{
    // The lower bound is a sign and seven digits, the upper one eight digits; 5 becomes "5" and
    // seven spaces.
    const int64_t held = std::clamp<int64_t>(v, -9999999, 99999999);
    return QString::number(held).leftJustified(8, u' ');
}

} // namespace

TimeEditState &timeEdit()
{
    return ctx().get<TimeEditState>();
}

// ---- loading ---------------------------------------------------------------------

ClockShow Clock_Show(const ItemTexts &item, const QDate &today)
{
    const QString &fi = item.FileInfo;
    const QString &ff = item.FileFont;
    ClockShow v;
    v.fontName = columns(ff, 1, 20);
    // The name is padded to twenty columns; with the padding left on, it would not equal the
    // font's real name.
    while (v.fontName.endsWith(u' '))
        v.fontName.chop(1);
    const int32_t size = loadNumber(ff, 21, 3);
    v.sizeRow = Size_StoredRow(size);
    // The number is shown without its leading zeros: a stored "036" reads 36.
    v.sizeText = QString::number(size);

    v.templateText = Template_ToBox(item.FileText);
    v.title = item.FileTitle;
    v.outline = columns(ff, 44, 1) == u"1";
    v.pictureTip = mainwin::SSCmdPic_ToolTip(item.FilePic);
    v.faceShape = listRow(fi, ClockCol::FaceShape, Face_ShapeRows);
    v.faceStyle = listRow(fi, ClockCol::FaceStyle, Face_StyleRows);
    v.bold = loadNumber(ff, 24, 1) == 1;
    v.italic = loadNumber(ff, 25, 1) == 1;
    v.underline = loadNumber(ff, 26, 1) == 1;
    const int32_t align = loadNumber(ff, 45, 1);
    v.align = align >= 0 && align <= 2 ? align : 0;

    v.zoneMinus = columns(fi, ClockCol::ZoneSign, 1) == u"1";
    v.zoneDays = shownNumber(fi, ClockCol::ZoneDays, 2);
    v.zoneTime = shownTime(fi, ClockCol::ZoneTime, 5, QStringLiteral("00:00"), QStringLiteral("HH:mm"));

    v.countDown = columns(fi, ClockCol::CountDown, 1) == u"1";
    // Without the flag targetDate stays unset, even if the date columns still hold an older date.
    // With the flag but an unreadable date, today is shown.
    if (columns(fi, ClockCol::HasDate, 1) == u"1") {
        const QString text = columns(fi, ClockCol::TargetDate, 10);
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        v.targetDate = text >= QStringLiteral("0000-00-00") && d.isValid() ? d : today;
    }
    v.targetTime =
        shownTime(fi, ClockCol::TargetTime, 8, QStringLiteral("00:00:00"), QStringLiteral("HH:mm:ss"));
    v.dayOffset = shownNumber(fi, ClockCol::DayOffset, 8);

    for (int i = 0; i < 6; ++i)
        v.colours[size_t(i)] = Read_Colour(fi, ClockCol::Colours + 8 * i);
    const int32_t hand = loadNumber(fi, ClockCol::HandLength, 3);
    const int32_t ring = loadNumber(fi, ClockCol::DotRing, 3);
    // Zero stands for the full 100 in both fields: "050" shows 50, "000" shows 100. The
    // substitution is for display only and leaves the columns alone.
    v.handLength = QString::number(hand == 0 ? 100 : hand);
    v.dotRing = QString::number(ring == 0 ? 100 : ring);
    v.lineSpacing = shownNumber(ff, 47, 4);
    v.charSpacing = shownNumber(ff, 51, 4);

    const QString dir = columns(fi, ClockCol::Direction, 1);
    // Anything but the three known codes, a blank included, counts as direction 0.
    v.direction = dir == u"1" ? 1 : dir == u"2" ? 2 : dir == u"3" ? 3 : 0;
    const QString va = columns(ff, 46, 1);
    // The stored codes and the option buttons run in different orders: 0, 1 and 2 select buttons
    // 4, 6 and 5. OptMode_Click holds the inverse and must be kept in step.
    v.vAlignOption = va == u"1" ? 6 : va == u"2" ? 5 : 4;
    return v;
}

// ---- handlers --------------------------------------------------------------------

void ComboWordFont_Commit(const QString &text)
{
    if (Editor_Loading())
        return;
    // The name owns columns 1 to 20 exactly; the size starts at column 21, so a longer name must
    // not run on.
    Write_Text(Current_Item().FileFont, 1, 20, fixedWidth(text, 20));
    Item_Written();
}

void ComboWordSize_Commit(const QString &text)
{
    if (Editor_Loading())
        return;
    Size_Store(Current_Item().FileFont, Size_Pick(text).points);
    Item_Written();
}

void Style_Set(int16_t button, bool pressed)
{
    if (button < 5 || button > 7)
        return;
    // Buttons 5, 6 and 7 map to columns 24, 25 and 26 (bold, italic, underline); button 6, for
    // instance, writes column 25.
    Write_Flag(Current_Item().FileFont, 24 + (button - 5), pressed);
    Item_Written();
}

int Align_Set(int16_t button)
{
    // Button 8 stores 0, button 9 stores 2 and any other button 1, which keeps the code within the
    // 0 to 2 that Clock_Show accepts. The code is also returned to the caller.
    const int code = button == 8 ? 0 : button == 9 ? 2 : 1;
    Write_Number(Current_Item().FileFont, 45, 1, code);
    Item_Written();
    return code;
}

void Toolbar_Other()
{
    // No column is written here; the item is only reported as written.
    Item_Written();
}

void OptMode_Click(int16_t index)
{
    if (Editor_Loading() || index < 0 || index > 6)
        return;
    ItemTexts &it = Current_Item();
    // The seven buttons form two groups in different strings: 0 to 3 are the direction in
    // FileInfo, 4 to 6 the vertical alignment in FileFont, stored as 0, 2 and 1.
    if (index <= 3)
        Write_Number(it.FileInfo, ClockCol::Direction, 1, index);
    else
        Write_Number(it.FileFont, 46, 1, index == 4 ? 0 : index == 5 ? 2 : 1);
    Item_Written();
}

void ComboMode_Change()
{
    // Typing in a spacing box only raises this flag; the value is stored by ComboMode_Commit.
    if (!Editor_Loading())
        timeEdit().Spacing_Changed = true;
}

bool ComboMode_Commit(int16_t which, const QString &text)
{
    TimeEditState &st = timeEdit();
    if (Editor_Loading() || !st.Spacing_Changed)
        return false;
    // Lowered before the write, so a second commit without a new edit in between returns false and
    // does not mark the item again.
    st.Spacing_Changed = false;
    const int32_t v = Read_Number(text);
    // Box 0 owns columns 47 to 50 (line spacing), the other box columns 51 to 54 (character
    // spacing).
    Write_Number(Current_Item().FileFont, which == 0 ? 47 : 51, 4, v);
    Item_Written();
    return true;
}

void ComboWin_Click(int16_t which, int row)
{
    if (Editor_Loading())
        return;
    // The row number itself is the stored code and has a single column, so the lists must keep
    // their order and stay below ten rows.
    Write_Number(Current_Item().FileInfo, which == 0 ? ClockCol::FaceShape : ClockCol::FaceStyle, 1, row);
    Item_Written();
}

void ComboNo_Change(int16_t which, const QString &text)
{
    if (Editor_Loading())
        return;
    // Stored on each change, without the separate commit of the spacing boxes. Typing 50 gives
    // "050"; a stored 0 is shown as 100 at the next load.
    const int32_t v = Read_Number(text);
    Write_Number(Current_Item().FileInfo, which == 0 ? ClockCol::HandLength : ClockCol::DotRing, 3, v);
    Item_Written();
}

bool SSCmdColor_Click(int16_t i, int32_t *chosen)
{
    if (i < 0 || i > 5)
        return false;
    // The six colours lie side by side, eight columns each, so colour 2 starts 16 columns after
    // the first.
    const int col = ClockCol::Colours + 8 * i;
    const color::EditColorState &c = color::editColor();
    int32_t value = Read_Colour(Current_Item().FileInfo, col);
    // Copies, because the picker takes them by reference: what it does to them is dropped, as
    // these colours have no gradient columns, and editColor() keeps its values.
    int32_t mode = c.Color_Mode, show = c.Color_Show, check = c.Color_Check;
    if (!picker()(value, mode, show, check, 1))
        return false;
    // The item is looked up again after the picker returns, rather than through a reference held
    // while it was open.
    Write_Colour(Current_Item().FileInfo, col, value);
    if (chosen)
        *chosen = value;
    Item_Written();
    return true;
}

// Lets the user pick one of three colours: mode 0 is the one at FileFont column 28, mode 1 the one
// at column 36, mode 2 the background in FileInfo. Modes 0 and 2 carry gradient settings that are
// read first and stored with the colour; mode 1 has none. Returns false, with nothing written,
// when the mode is out of range or the picker is cancelled.
bool Color_Do(int16_t mode)
{
    if (mode < 0 || mode > 2)
        return false;
    const color::EditColorState &c = color::editColor();
    int32_t value = 0, gMode = c.Color_Mode, gShow = c.Color_Show, gCheck = c.Color_Check, flag = 0;
    {
        // Confined to this block so that the reference cannot be used after the picker has run;
        // the item is fetched anew for writing.
        const ItemTexts &it = Current_Item();
        if (mode == 0) {
            value = Read_Colour(it.FileFont, 28);
            gMode = Read_Number(it.FileFont, 55, 2);
            gShow = Read_Number(it.FileFont, 57, 2);
            gCheck = Read_Number(it.FileFont, 59, 1);
        } else if (mode == 1) {
            value = Read_Colour(it.FileFont, 36);
            flag = 1;
        } else {
            value = Read_Colour(it.FileInfo, ClockCol::BackColour);
            gMode = Read_Number(it.FileInfo, 13, 2);
            gShow = Read_Number(it.FileInfo, 15, 2);
            gCheck = Read_Number(it.FileInfo, 17, 1);
        }
    }
    if (!picker()(value, gMode, gShow, gCheck, flag))
        return false;
    ItemTexts &it = Current_Item();
    if (mode == 1) {
        Write_Colour(it.FileFont, 36, value);
    } else {
        QString &s = mode == 0 ? it.FileFont : it.FileInfo;
        const int base = mode == 0 ? 28 : ClockCol::BackColour;
        // The gradient fields sit at this column, two on and four on: 55, 57, 59 or 13, 15, 17,
        // the same columns as in the reads above.
        const int grad = mode == 0 ? 55 : 13;
        Write_Colour(s, base, value);
        Write_Number(s, grad, 2, gMode);
        Write_Number(s, grad + 2, 2, gShow);
        Write_Number(s, grad + 4, 1, gCheck);
    }
    Item_Written();
    return true;
}

void Shadow_Set(int16_t value)
{
    if (Editor_Loading())
        return;
    // Clock_Show reads this column back as the outline setting, where only 1 means on.
    Write_Number(Current_Item().FileFont, 44, 1, value);
    Item_Written();
}

void OptNo_Click(int16_t index)
{
    if (Editor_Loading() || index < 0 || index > 3)
        return;
    ItemTexts &it = Current_Item();
    // Two pairs share the index: 0 and 1 store the zone sign, with 1 for minus; 2 and 3 store 0
    // and 1 in the count-down column.
    if (index <= 1)
        Write_Number(it.FileInfo, ClockCol::ZoneSign, 1, index);
    else
        Write_Number(it.FileInfo, ClockCol::CountDown, 1, index - 2);
    Item_Written();
}

void TextNo_Change(int16_t index, const QString &text)
{
    if (Editor_Loading() || index < 0 || index > 1)
        return;
    const int32_t v = Read_Number(text);
    ItemTexts &it = Current_Item();
    // The zone days have their sign in a column of its own, whereas the day offset carries its
    // sign in the text and is therefore written as text.
    if (index == 0)
        Write_Number(it.FileInfo, ClockCol::ZoneDays, 2, v);
    else
        Write_Text(it.FileInfo, ClockCol::DayOffset, 8, dayOffsetText(v));
    Item_Written();
}

void ZoneTime_Change(const QTime &t)
{
    if (Editor_Loading())
        return;
    Write_Text(Current_Item().FileInfo, ClockCol::ZoneTime, 5,
               t.isValid() ? t.toString(u"HH:mm") : QString());
    Item_Written();
}

void TargetDate_Change(const std::optional<QDate> &d)
{
    if (Editor_Loading())
        return;
    ItemTexts &it = Current_Item();
    // No date, or an invalid one, clears only the flag; the date columns keep their old value, so
    // the former date is not lost.
    const bool has = d && d->isValid();
    Write_Flag(it.FileInfo, ClockCol::HasDate, has);
    if (has)
        Write_Text(it.FileInfo, ClockCol::TargetDate, 10, d->toString(u"yyyy-MM-dd"));
    Item_Written();
}

void TargetTime_Change(const std::optional<QTime> &t)
{
    if (Editor_Loading())
        return;
    ItemTexts &it = Current_Item();
    const bool has = t && t->isValid();
    // As with the date, only the flag is cleared when there is no time, and the stored time stays
    // in its columns.
    Write_Flag(it.FileInfo, ClockCol::HasTime, has);
    if (has)
        Write_Text(it.FileInfo, ClockCol::TargetTime, 8, t->toString(u"HH:mm:ss"));
    Item_Written();
}

void TextWord_Change(const QString &boxText)
{
    if (Editor_Loading())
        return;
    // The box and the item break lines differently: the item holds CR LF, and Clock_Show converts
    // back with Template_ToBox.
    Current_Item().FileText = Template_FromBox(boxText);
    Item_Written();
}

void TextWordFile_Change(const QString &text)
{
    if (Editor_Loading())
        return;
    Current_Item().FileTitle = text;
    // Lets the item tree show the new name. The name is not drawn on the canvas, hence the false
    // passed to Item_Written below.
    if (const auto &renamed = timeEdit().hooks.Item_Renamed)
        renamed(text);
    Item_Written(false);
}

void Insert_Format(int16_t button, int16_t entry,
                   const std::function<void(const QString &)> &replaceSelection)
{
    // Any button other than Token_Button yields an empty string, which replaces the selection with
    // nothing. FileText is not written here; the callback only gets the text to insert.
    const QString text = button == Token_Button ? Token_Insert(entry) : QString();
    if (replaceSelection)
        replaceSelection(text);
    Item_Written();
}

void Help_Show()
{
    if (const auto &help = timeEdit().hooks.Help_Info)
        help(Text_HelpClock);
}

// Returns true only when FileText has really changed, by clearing or importing; an export, a
// cancelled dialog or an unchanged text gives false.
bool OpenFile_Do(int16_t mark)
{
    TimeEditHooks &h = timeEdit().hooks;
    if (mark == 1) {
        // A missing question hook counts as No, so the text is never cleared unasked.
        if (!h.Ask_YesNo || !h.Ask_YesNo(T(Text_ClearAsk), T(Text_PromptTitle)))
            return false;
        ItemTexts &it = Current_Item();
        // Noted before the clearing, so that emptying an already empty template does not mark the
        // item as written.
        const bool changed = !it.FileText.isEmpty();
        it.FileText.clear();
        if (changed)
            Item_Written();
        return changed;
    }
    if (mark != 2 && mark != 3)
        return false;
    const bool save = mark == 3;
    const QString filter = T(Text_TextFile) + QStringLiteral("(*.txt)|*.txt");
    const QString title = T(save ? Text_ExportTitle : Text_ImportTitle);
    const QString docName = layout().Sys_FileName;
    // A document without a name has no folder to offer, so the dialog gets an empty one.
    const QString folder = docName.isEmpty() ? QString() : QFileInfo(docName).absolutePath();
    if (!h.File_Dialog)
        return false;
    const std::optional<QString> path = h.File_Dialog(save, filter, title, Current_Item().FilePath, folder);
    if (!path || path->isEmpty())
        return false;
    if (save) {
        // Characters the code page cannot hold would be written as "?":
        // the user is told which and may keep the file as it was.
        const QString lost = Template_Unwritable(Current_Item().FileText);
        // Without a question hook an export that would lose characters is refused, while one that
        // loses none goes ahead unasked.
        if (!lost.isEmpty() &&
            (!h.Ask_YesNo || !h.Ask_YesNo(T(Text_ExportLoses).arg(lost), T(Text_PromptTitle))))
            return false;
        Template_Export(*path, Current_Item().FileText);
        // Set only after the export has returned, so an exception on the way leaves the former
        // path in place.
        Current_Item().FilePath = *path;
        return false;
    }
    const QString text = Template_Import(*path);
    ItemTexts &it = Current_Item();
    // Compared before the assignment below, which would make the two equal.
    const bool changed = text != it.FileText;
    it.FileText = text;
    it.FilePath = *path;
    if (changed)
        Item_Written();
    return changed;
}

} // namespace qm::editor::clock
