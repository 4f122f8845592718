/*
 * Turns editor events into writes at fixed columns of the current item's FileFont and FileInfo
 * strings and keeps FontEditView in step, so that the window only has to copy the view. Loading
 * runs the other way: itemShow reads the columns into the view. A typical handler changes the
 * item, updates the view and ends in writtenPreview, which marks the item, notes how far the pages
 * must be counted again and calls LIST_UpDn_Print. That function hands the page to the renderer,
 * draws and reads the page count back. The handlers share one FontEditState, so the pending reflow
 * level and the spacing flag last from one event to the next.
 */
#include "editor/text/fontedit.h"

#include "editor/frame/itemframe.h"
#include "editor/frame/sizes.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "platform/context.h"
#include "render/textdraw.h"
#include "services/lang.h"
#include "services/textfields.h"

#include <algorithm>

namespace qm::editor {

namespace {

// The first three are language text numbers that lt looks up for the caption; Text_Help goes to
// the Help_Info hook as a bare number.
enum : int32_t {
    Text_TextWindow = 701,
    Text_TextFile = 203,
    Text_TextField = 730,
    Text_Help = 10006,
};

QString lt(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The item's font block and FileInfo about to be written: a short one (a
// document's junk, an item of a kind that keeps no font block) is first
// filled with blanks to its full width, so that a write leaves whole strings.
QString &fileFont(ItemTexts &it)
{
    // The width comes from the layout's table, entry 2 for the font block and entry 0 for
    // FileInfo. The returned reference is the item's own string, so what the caller writes lands
    // in the item.
    fillTo(it.FileFont, layout().File_InfoWidth[2]);
    return it.FileFont;
}

QString &fileInfo(ItemTexts &it)
{
    fillTo(it.FileInfo, layout().File_InfoWidth[0]);
    return it.FileInfo;
}

// The item's text field source split into the field slot (element 0), as
// the renderer's field read leaves it for the item it draws.
void fieldSlotFromItem(const QString &source)
{
    TextFieldState &f = textFields();
    // All three parts are cleared first, because the early returns below would otherwise leave
    // another item's section and key in the slot.
    f.IniDef_File[0].clear();
    f.IniDef_Section[0].clear();
    f.IniDef_Key[0].clear();
    // The source is file, char 1, section, char 2, key, char 3. With file "a.ini", section "Sec"
    // and key "Key" the marks stand at 5, 9 and 13, so the section is mid(6, 3) and the key
    // mid(10, 3). A source without char 1 is a file name alone.
    const qsizetype a = source.indexOf(QChar(1));
    if (a < 0) {
        f.IniDef_File[0] = source;
        return;
    }
    f.IniDef_File[0] = source.left(a);
    const qsizetype b = source.indexOf(QChar(2), a + 1);
    if (b < 0)
        return;
    // Section and key are taken only together: without the closing char 3 both stay empty, even
    // though the section's end is known.
    const qsizetype c = source.indexOf(QChar(3), b + 1);
    if (c < 0)
        return;
    f.IniDef_Section[0] = source.mid(a + 1, b - a - 1);
    f.IniDef_Key[0] = source.mid(b + 1, c - b - 1);
}

void showPage()
{
    FontEditState &st = fontEdit();
    st.view.pageText = QString::number(st.Preview_Page) + u'/' + QString::number(st.Preview_PageCount);
}

// Mark modified, ask for a layout and preview.
void writtenPreview(int16_t reflow)
{
    Item_Written(false);
    // This must be set before the draw below, which acts on the level and resets it to 0. A
    // negative level leaves an earlier request standing.
    if (reflow >= 0)
        fontEdit().Preview_Reflow = reflow;
    LIST_UpDn_Print();
}

// Not the same as passing 0, which would cancel a count that is still pending.
constexpr int16_t Reflow_Keep = -1; // leaves Preview_Reflow as it is

} // namespace

FontEditState &fontEdit()
{
    return ctx().get<FontEditState>();
}

QString FontEdit_Caption(const QString &kind, const QString &path)
{
    // The kinds "04" and "18" use the path; any other kind ignores it and gets the plain caption.
    if (kind == u"04")
        return lt(Text_TextFile) + u' ' + path;
    if (kind == u"18")
        return lt(Text_TextField) + u' ' + path;
    return lt(Text_TextWindow);
}

QString FontEdit_CrLf(const QString &boxText)
{
    QString t = boxText;
    // CR LF pairs must go first, or the next step would turn each pair into two breaks. Once every
    // break is a single line feed, the last step widens them: "a\r\nb\rc" becomes "a\nb\nc" and
    // then "a\r\nb\r\nc". Running the result through again changes nothing, so texts can be
    // compared in this form.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QChar(QChar::ParagraphSeparator), u'\n');
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t;
}

QString FontEdit_SpacingText(const QString &fileFont, int col)
{
    return QString::number(Read_Number(fileFont, col, FontCol::GapWidth));
}

// ---- loading ---------------------------------------------------------------------

namespace {

// Fills the view from the item and leaves the item's strings unwritten. What the kind decides
// (caption, icon, locking, field button) comes first, then the texts, then the font and layout
// columns.
void itemShow()
{
    FontEditState &st = fontEdit();
    FontEditView &v = st.view;
    const QString kind = layout().Cur_FileKind;
    ItemTexts &it = Current_Item();

    if (kind == u"04") {
        v.readOnly = true;
        v.caption = FontEdit_Caption(kind, it.FilePath);
        v.icon = Icon_TextFile;
        v.fieldButton = false;
        // A source panel left open by a field item must not stay over an item without a field
        // source. The "18" branch does not touch this flag, so the panel stays open when moving
        // between field items.
        v.frame[1] = false;
    } else if (kind == u"18") {
        // The boxes show the item's own source, not what the last drawing
        // of some other field item left in the slot.
        fieldSlotFromItem(it.FilePath);
        v.readOnly = false;
        // The caption takes only the file part of the source, so the slot has to be split before
        // this line.
        v.caption = FontEdit_Caption(kind, textFields().IniDef_File[0]);
        v.icon = Icon_TextField;
        v.fieldButton = true;
    } else {
        v.readOnly = false;
        v.caption = FontEdit_Caption(kind, QString());
        v.icon = Icon_Text;
        v.fieldButton = false;
        v.frame[1] = false;
    }

    const QString &ff = it.FileFont;
    Editor_Ignore([&] {
        QString name = columns(ff, FontCol::Name, FontCol::NameWidth);
        // The stored name is blank padded; without this the view's name would differ from the
        // plain name in the font list. Blanks inside the name stay.
        while (name.endsWith(u' '))
            name.chop(1);
        v.fontName = name;
    });
    Editor_Ignore([&] {
        const int32_t size = Read_Number(ff, FontCol::Size, FontCol::SizeWidth);
        // Either the row or the text carries the size: a size that is a list row leaves the text
        // empty, any other gives row -1 and its number as text.
        v.sizeRow = Size_StoredRow(size);
        v.sizeText = v.sizeRow >= 0 ? QString() : QString::number(size);
    });

    v.text = it.FileText;
    v.title = it.FileTitle;
    // For other kinds the slot may hold some other item's field, so the view's field texts are
    // left as they were.
    if (kind == u"18") {
        const TextFieldState &f = textFields();
        v.field = {f.IniDef_File[0], f.IniDef_Section[0], f.IniDef_Key[0]};
    }
    v.shadowPicture = Read_Flag(ff, FontCol::Outline) ? Picture_Outline : Picture_Shadow;
    v.pictureTip = mainwin::SSCmdPic_ToolTip(it.FilePic);
    if (st.hooks.SSCmdPic_ModeShow)
        st.hooks.SSCmdPic_ModeShow();

    v.bold = Read_Number(ff, FontCol::Bold, 1) == 1;
    v.italic = Read_Number(ff, FontCol::Italic, 1) == 1;
    v.underline = Read_Number(ff, FontCol::Underline, 1) == 1;
    int32_t a = Read_Number(ff, FontCol::Align, 1);
    // An unknown code is shown as left, which keeps view.align within 0 to 2. The item itself
    // keeps its stored value.
    if (a < 0 || a > 2)
        a = 0;
    v.align = int16_t(a);

    v.lineSpacing = FontEdit_SpacingText(ff, FontCol::LineGap);
    v.charSpacing = FontEdit_SpacingText(ff, FontCol::CharGap);

    const QString dir = columns(it.FileInfo, InfoCol::Direction, 1);
    // Compared as text, so a blank or any unknown character gives direction 0, while "2" gives 2.
    v.direction =
        (dir == u"1" || dir == u"2" || dir == u"3") ? int16_t(dir.at(0).unicode() - u'0') : int16_t(0);
    const QString va = columns(ff, FontCol::VAlign, 1);
    // Stored codes run top, bottom, middle, but the option buttons run top, middle, bottom. So "1"
    // selects button 6 and "2" button 5; FontEdit_Option maps back the same way.
    v.vOption = va == u"1" ? 6 : va == u"2" ? 5 : 4;

    st.Preview_Page = 1;
    // A stored count of "0000" means not counted yet and is shown as one page.
    st.Preview_PageCount = std::max(1, Read_Number(it.FileInfo, InfoCol::PageCount, InfoCol::PageCountWidth));
    showPage();
}

} // namespace

void FontEdit_ItemShow()
{
    itemShow();
}

void FontEdit_Load()
{
    // Declared outside the trap, so that the loading state covers the whole read and ends only
    // after the trap is done.
    Editor_LoadingScope loading;
    Editor_Trap([] { itemShow(); });
}

// ---- handlers --------------------------------------------------------------------

void FontEdit_FontCommit(const QString &name)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        // The name is brought to the full 20 columns, so that no letters of a longer old name
        // remain behind a shorter one.
        Write_Text(fileFont(it), FontCol::Name, FontCol::NameWidth, fixedWidth(name, FontCol::NameWidth));
        fontEdit().view.fontName = name.left(FontCol::NameWidth);
        // Another font breaks the lines differently, so the old page number means nothing and the
        // count restarts at page 1.
        writtenPreview(2);
    });
}

void FontEdit_SizeCommit(const QString &text)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        FontEditView &v = fontEdit().view;
        const SizePick pick = Size_Pick(text);
        ItemTexts &it = Current_Item();
        Size_Store(fileFont(it), pick.points);
        if (pick.defaulted) {
            v.sizeRow = -1;
            v.sizeText = QStringLiteral("12");
        } else {
            // The row is found by exact text. A typed size that matches no row gives -1 and stays
            // in the box as typed.
            v.sizeRow = int(Size_Rows().indexOf(text));
            v.sizeText = v.sizeRow >= 0 ? QString() : text;
        }
        writtenPreview(2);
    });
}

void FontEdit_Style(int column, bool on)
{
    Editor_Trap([&] {
        // The column is used directly as the write position, so any other value would overwrite a
        // neighbouring field such as the colour.
        if (column != FontCol::Bold && column != FontCol::Italic && column != FontCol::Underline)
            return;
        ItemTexts &it = Current_Item();
        Write_Flag(fileFont(it), column, on);
        FontEditView &v = fontEdit().view;
        (column == FontCol::Bold ? v.bold : column == FontCol::Italic ? v.italic : v.underline) = on;
        // Only bold asks for a new page count; italic and underline are redrawn with the pages as
        // they are.
        writtenPreview(column == FontCol::Bold ? 2 : Reflow_Keep);
    });
}

void FontEdit_Align(int16_t code)
{
    Editor_Trap([&] {
        if (code < 0 || code > 2)
            return;
        ItemTexts &it = Current_Item();
        Write_Number(fileFont(it), FontCol::Align, 1, code);
        fontEdit().view.align = code;
        writtenPreview(Reflow_Keep);
    });
}

void FontEdit_Option(int16_t n)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        FontEditView &v = fontEdit().view;
        if (n >= 0 && n <= 3) {
            Write_Number(fileInfo(it), InfoCol::Direction, 1, n);
            v.direction = n;
            // Level 1 counts the pages again but stays on the page being viewed.
            writtenPreview(1);
        } else if (n >= 4 && n <= 6) {
            // Button to stored code: 4 gives 0, 5 gives 2 and 6 gives 1, the reverse of the
            // mapping in itemShow.
            Write_Number(fileFont(it), FontCol::VAlign, 1, n == 4 ? 0 : n == 5 ? 2 : 1);
            v.vOption = n;
            writtenPreview(Reflow_Keep);
        }
    });
}

void FontEdit_SpacingChanged()
{
    if (!Editor_Loading())
        fontEdit().Spacing_Changed = true;
}

void FontEdit_SpacingCommit(int16_t list, const QString &text)
{
    FontEditState &st = fontEdit();
    // Leaving a spacing list also commits. Without the flag, merely passing through the box would
    // mark the screen modified and redraw it.
    if (Editor_Loading() || !st.Spacing_Changed)
        return;
    Editor_Trap([&] {
        // Cleared before the write, so that the loss of focus following an Enter finds nothing
        // left to commit.
        st.Spacing_Changed = false;
        const int32_t value = Read_Number(text);
        ItemTexts &it = Current_Item();
        const int col = list == 0 ? FontCol::LineGap : FontCol::CharGap;
        // The view is read back from the columns instead of taking the typed text, so the list
        // shows what was really stored: -2000 comes back as -999.
        Write_Number(fileFont(it), col, FontCol::GapWidth, value);
        (list == 0 ? st.view.lineSpacing : st.view.charSpacing) = FontEdit_SpacingText(it.FileFont, col);
        writtenPreview(2);
    });
}

void FontEdit_Colour(int16_t mode)
{
    Editor_Trap([&] {
        FontEditState &st = fontEdit();
        ItemTexts &it = Current_Item();
        FontEditColour &c = st.colour;
        if (mode == 0) {
            c.Color_Value = Read_Colour(it.FileFont, FontCol::Colour);
            c.Color_Mode = Read_Number(it.FileFont, FontCol::GradShape, 2);
            c.Color_Show = Read_Number(it.FileFont, FontCol::GradColours, 2);
            c.Color_Check = Read_Number(it.FileFont, FontCol::GradReverse, 1);
            c.Color_Flag = 0;
        } else if (mode == 1) {
            c.Color_Value = Read_Colour(it.FileFont, FontCol::Second);
            // Only the colour is loaded here, and flag 1 tells this pick apart from the other two
            // modes. The gradient values keep what the last pick left.
            c.Color_Flag = 1;
        } else if (mode == 2) {
            c.Color_Value = Read_Colour(it.FileInfo, InfoCol::BackColour);
            c.Color_Mode = Read_Number(it.FileInfo, InfoCol::GradShape, 2);
            c.Color_Show = Read_Number(it.FileInfo, InfoCol::GradColours, 2);
            c.Color_Check = Read_Number(it.FileInfo, InfoCol::GradReverse, 1);
            c.Color_Flag = 0;
        } else {
            return;
        }
        // With no picker, or when the pick is cancelled, the item is neither written nor marked.
        if (!st.hooks.Color_Pick || !st.hooks.Color_Pick(c))
            return;
        c.Color_Flag = 0;
        // The picker ran the event loop: address the item again.
        ItemTexts &item = Current_Item();
        if (mode == 0) {
            Write_Colour(fileFont(item), FontCol::Colour, c.Color_Value);
            Write_Number(fileFont(item), FontCol::GradShape, 2, c.Color_Mode);
            Write_Number(fileFont(item), FontCol::GradColours, 2, c.Color_Show);
            Write_Number(fileFont(item), FontCol::GradReverse, 1, c.Color_Check);
        } else if (mode == 1) {
            Write_Colour(fileFont(item), FontCol::Second, c.Color_Value);
        } else {
            // Other modes have already returned, so this branch is mode 2, whose colours live in
            // FileInfo and not in the font block.
            Write_Colour(fileInfo(item), InfoCol::BackColour, c.Color_Value);
            Write_Number(fileInfo(item), InfoCol::GradShape, 2, c.Color_Mode);
            Write_Number(fileInfo(item), InfoCol::GradColours, 2, c.Color_Show);
            Write_Number(fileInfo(item), InfoCol::GradReverse, 1, c.Color_Check);
        }
        writtenPreview(Reflow_Keep);
    });
}

void FontEdit_ShadowToggle()
{
    FontEditView &v = fontEdit().view;
    const bool outline = v.shadowPicture == Picture_Shadow;
    // The face flips from what the view shows, even while loading; only the write below is held
    // back then. From face 17 the button goes to 18 and column 44 takes "1".
    v.shadowPicture = outline ? Picture_Outline : Picture_Shadow;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        Write_Number(fileFont(Current_Item()), FontCol::Outline, 1, outline ? 1 : 0);
        Item_Written(true); // drawn directly, without the preview's page handling
    });
}

void FontEdit_Sign()
{
    Editor_Trap([] { writtenPreview(Reflow_Keep); });
}

void FontEdit_TextChanged(const QString &boxText)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        it.FileText = FontEdit_CrLf(boxText);
        fontEdit().view.text = it.FileText;
        // Typing can change the number of pages, so they are counted again, but level 1 keeps the
        // preview on the page being edited.
        writtenPreview(1);
    });
}

void FontEdit_TitleChanged(const QString &title)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        Current_Item().FileTitle = title;
        fontEdit().view.title = title;
        Item_Written(false);
        if (auto &h = fontEdit().hooks.Tree_FileNodeText)
            h(title);
    });
}

void SSCmdNo_Click(int16_t n)
{
    Editor_Trap([n] {
        // Only 0 and 1 are valid, since 1 - n is used as the index of the other frame.
        if (n < 0 || n > 1)
            return;
        FontEditView &v = fontEdit().view;
        v.frame[size_t(n)] = !v.frame[size_t(n)];
        v.frame[size_t(1 - n)] = false;
        QString &opt = mainwin::cfg().OptionString;
        // The string is padded up to the column first, so that there is a position to overwrite.
        fillTo(opt, Opt_FrameColumn);
        // The state of frame 0 is stored whichever button was used: opening frame 1 closes frame 0
        // and therefore stores "0".
        setColumns(opt, Opt_FrameColumn, 1, v.frame[0] ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void LIST_UpDn_Print()
{
    Editor_Trap([] {
        FontEditState &st = fontEdit();
        LayoutState &lay = layout();
        ItemTexts &it = Current_Item();
        QString &ws = screenTables()
                          .Win_State.at(size_t(lay.Cur_Screen))
                          .at(size_t(lay.Cur_Layer))
                          .at(size_t(lay.Cur_Win));
        fillTo(ws, 100);
        if (st.Preview_Reflow > 0) {
            // Zeroing the stored count makes the renderer count the pages again during the draw
            // below.
            Write_Text(fileInfo(it), InfoCol::PageCount, InfoCol::PageCountWidth, QStringLiteral("0000"));
            if (st.Preview_Reflow != 1)
                st.Preview_Page = 1;
            Write_Number(ws, 1, 4, st.Preview_Page);
            if (lay.Cur_Page > 0 && lay.Cur_Win == 0)
                textDraw().Text_PageTableState = 2;
            // The request is used up before drawing, so a later draw, such as a page button's,
            // does not count again.
            st.Preview_Reflow = 0;
        }
        Write_Number(ws, 1, 4, st.Preview_Page);
        Write_Number(ws, 9, 3, st.Preview_Page);
        // The draw has to come between writing the page and reading the count, because the
        // renderer leaves the new count in FileInfo. The item is then addressed afresh.
        mainwin::MenuCmd_DrawCurrent();
        st.Preview_PageCount =
            std::max(1, Read_Number(Current_Item().FileInfo, InfoCol::PageCount, InfoCol::PageCountWidth));
        showPage();
    });
}

void FontEdit_PagePrev()
{
    FontEditState &st = fontEdit();
    // After a recount the page may lie beyond the last one. On page 5 of 2, min(4, 2) leads to
    // page 2; from page 1 the step wraps to the last page.
    if (st.Preview_Page > 1)
        st.Preview_Page = std::min(st.Preview_Page - 1, st.Preview_PageCount);
    else
        st.Preview_Page = st.Preview_PageCount;
    LIST_UpDn_Print();
}

void FontEdit_PageNext()
{
    FontEditState &st = fontEdit();
    // A page at or beyond the count goes to page 1, so page 5 of 2 also comes back into range.
    if (st.Preview_Page < st.Preview_PageCount)
        ++st.Preview_Page;
    else
        st.Preview_Page = 1;
    LIST_UpDn_Print();
}

void FontEdit_Picture()
{
    Editor_Trap([] {
        FontEditState &st = fontEdit();
        if (st.hooks.SSCmdPic_Click)
            st.hooks.SSCmdPic_Click();
        // Read after the hook has run, since the choice may have changed the item's picture.
        st.view.pictureTip = mainwin::SSCmdPic_ToolTip(Current_Item().FilePic);
    });
}

void FontEdit_Help()
{
    Editor_Trap([] {
        if (auto &h = fontEdit().hooks.Help_Info)
            h(Text_Help);
    });
}

} // namespace qm::editor
