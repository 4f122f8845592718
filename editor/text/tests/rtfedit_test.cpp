// The rich-text item editor's presenter on the real renderer: loading,
// storing, the line spacing, the selection's format, the layout width,
// paging, colours, pictures, import and export.
#include "editor/text/tests/rtfedit_fixture.h"

#include "editor/frame/sizes.h"
#include "editor/text/rtfedit_ui.h"
#include "hosted/hoststate.h"
#include "platform/codepage.h"
#include "screens/itemchooser.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>

#include <random>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

// Qt keeps one object replacement character (U+FFFC) in the plain text for an inline object, so a
// document with two pictures counts 2, whatever text stands around them.
int pictureCount(const QTextDocument &d)
{
    return int(d.toPlainText().count(QChar::ObjectReplacementCharacter));
}

// The editor's commands take no cursor argument; they work on the one handed over through
// Rtf_SetCursor. A selection made on a local QTextCursor alone would therefore not reach them.
// Tests that look at the pressed buttons afterwards call Rtf_SelChange themselves.
QTextCursor selectAll()
{
    QTextCursor c(&Rtf_Document());
    c.select(QTextCursor::Document);
    Rtf_SetCursor(c);
    return c;
}

} // namespace

// ---- loading and storing -----------------------------------------------------------------

TEST_F(RtfEditTest, TheRendererLoadsTheBoxWithoutStoringAndWithoutUndoHistory)
{
    // Filling the box changes the document just as typing does. The test therefore checks that a
    // load leaves the store count at 0, the screen unmodified and nothing to undo; otherwise
    // opening an item would already count as editing it.
    open();
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2"));
    EXPECT_FALSE(doc().isUndoAvailable());
    EXPECT_EQ(st().stores, 0);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    // -1 is the idle value of Sys_Loading. The loading scope in open() has closed by now and must
    // have put it back, because changes made while loading do not count as the operator's.
    EXPECT_EQ(sys().Sys_Loading, -1);
    // The caret at the start, page 1 of the renderer's count.
    EXPECT_EQ(Rtf_Cursor().position(), 0);
    EXPECT_EQ(st().Rtf_PageNo, 1);
    // The window's state keeps the page shown in columns 1 to 4 as four digits, so page 1 reads
    // 0001.
    EXPECT_EQ(columns(winState(), 1, 4), QStringLiteral("0001"));
    EXPECT_EQ(st().shown.caption, QM_ProPlay_Lang_Text(750));
}

// Edits are made through plain QTextCursors on the document, with no editor command in between.
// This shows that the store hangs on the document's own change, so typing, a format merge and an
// undo all take the same path.
TEST_F(RtfEditTest, EveryChangeStoresTheDocumentAsRtfMarksTheScreenAndRedraws)
{
    open();
    // Opening draws the item, so the redraw count and the modified flag are cleared here. The
    // store count is not touched by settle(), but a load leaves it at 0, so the totals below start
    // from there.
    settle();
    const QString before = item().FileText;
    QTextCursor c = Rtf_Cursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" more"));
    EXPECT_EQ(st().stores, 1);
    EXPECT_NE(item().FileText, before);
    EXPECT_TRUE(item().FileText.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("Line 2 more")));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_EQ(draws, 1);
    EXPECT_GE(pages(), 1);
    // The store redraws the item, and the renderer writes the page count into columns 31 to 34 of
    // FileInfo. The panel must show that fresh count, not the one from before the edit.
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("1/%1").arg(pages()));
    // A format alone is a change too; undo is one as well.
    QTextCursor all(&doc());
    all.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    all.mergeCharFormat(bold);
    EXPECT_EQ(st().stores, 2);
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\b")));
    const QString boldText = item().FileText;
    // The undo takes back the bold step alone. The stored text differs from the bold one but still
    // holds the earlier insert, and the undo counts as the third store.
    doc().undo();
    EXPECT_EQ(st().stores, 3);
    EXPECT_NE(item().FileText, boldText);
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("Line 2 more")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A load replaces the document and clears its undo history. If the redraw that a store asks for
// obeyed a raised reload flag, each keystroke at that moment would cost the operator the whole
// undo stack.
TEST_F(RtfEditTest, ARedrawInsideAStoreKeepsTheBoxAndItsUndo)
{
    open();
    // The canvas raised the reload flag; the store's own redraw comes first.
    screenRender(1).Screen_RtfReload = -1;
    QTextCursor c = Rtf_Cursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("!"));
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2!"));
    EXPECT_TRUE(doc().isUndoAvailable());
    // The flag is used up although the box was not reloaded; left raised, it would make the next
    // ordinary draw load the box after all.
    EXPECT_EQ(screenRender(1).Screen_RtfReload, 0);
    doc().undo();
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2"));
    EXPECT_FALSE(item().FileText.contains(QStringLiteral("Line 2!")));
}

// A QTextCursor edits the document past any read-only setting of a widget. The insert below
// therefore tests the store itself: with Play_State at 1 it must leave both the item and the
// modified flag alone.
TEST_F(RtfEditTest, WhileTheSystemPlaysTheBoxIsReadOnlyAndNothingIsStored)
{
    open();
    settle();
    sys().Play_State = 1;
    EXPECT_TRUE(Rtf_ReadOnly());
    const QString before = item().FileText;
    QTextCursor c = Rtf_Cursor();
    c.insertText(QStringLiteral("x"));
    EXPECT_EQ(item().FileText, before);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    {
        // Rtf_LIST_UpDn runs inside a loading scope here as it does in open(), so that filling the
        // controls is not taken for input. The braces end the scope before the checks.
        Editor_LoadingScope loading;
        Rtf_LIST_UpDn();
    }
    EXPECT_TRUE(st().shown.readOnly);
    // The play state is global and outlives this test, so it is set back by hand.
    sys().Play_State = 0;
}

TEST_F(RtfEditTest, APictureItemLoadsWithItsCaptionAndAPageCountNotWrittenYet)
{
    // Columns 1 and 2 of FileInfo hold the item's kind. select() has to run again after this
    // write, because it copies the kind into Cur_FileKind, and the old value would stay there
    // otherwise.
    setColumns(item().FileInfo, 1, 2, QStringLiteral("03"));
    select(1, 0);
    // Not drawn yet: the box keeps what it has, the panel shows 1/0.
    {
        // open() is avoided on purpose: it would draw the item and so write its page count.
        // Columns 31 to 34 still hold the 0000 from SetUp, which gives the 0 in the panel's 1/0.
        Editor_LoadingScope loading;
        Rtf_LIST_UpDn();
    }
    EXPECT_EQ(st().shown.caption, QM_ProPlay_Lang_Text(749));
    EXPECT_TRUE(st().shown.pictureIcon);
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("1/0"));
    // Any other kind is rich text.
    setColumns(item().FileInfo, 1, 2, QStringLiteral("77"));
    select(1, 0);
    open();
    EXPECT_EQ(st().shown.caption, QM_ProPlay_Lang_Text(750));
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("1/1"));
}

TEST_F(RtfEditTest, LoadingShowsTheItemsColumns)
{
    struct Case {
        const char *name;
        QString place, spacing, shadow;
        int16_t option;
        QString spacingShown;
        bool shadowOn;
    };
    // The place comes from column 46 of FileFont, the spacing from columns 47 to 50 and the shadow
    // from column 44. A spacing that is not wholly a number counts as 0: ab12 shows 0, not 12,
    // while -005 shows -5. A place other than 1 or 2 falls back to top, and the shadow is on for 1
    // alone among the values tried.
    const Case cases[] = {
        {"blank place is top", QStringLiteral(" "), QStringLiteral("0005"), QStringLiteral("1"), OptNo_Top,
         QStringLiteral("5"), true},
        {"2 is middle", QStringLiteral("2"), QStringLiteral("-005"), QStringLiteral("0"), OptNo_Middle,
         QStringLiteral("-5"), false},
        {"1 is bottom", QStringLiteral("1"), QStringLiteral("    "), QStringLiteral(" "), OptNo_Bottom,
         QStringLiteral("0"), false},
        {"junk is top", QStringLiteral("x"), QStringLiteral("ab12"), QStringLiteral("Y"), OptNo_Top,
         QStringLiteral("0"), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        setColumns(item().FileFont, 46, 1, k.place);
        setColumns(item().FileFont, 47, 4, k.spacing);
        setColumns(item().FileFont, 44, 1, k.shadow);
        item().FileTitle = QStringLiteral("name ") + QString::fromLatin1(k.name);
        // The box is opened anew for every row, so the values shown come from the columns just
        // written and not from the row before.
        open();
        EXPECT_EQ(st().shown.vPlace, k.option);
        EXPECT_EQ(st().shown.spacingText, k.spacingShown);
        EXPECT_EQ(st().shown.shadowOn, k.shadowOn);
        EXPECT_EQ(st().shown.title, item().FileTitle);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RtfEditTest, BackgroundPictureTipFollowsTheList)
{
    item().FilePic.clear();
    open();
    EXPECT_EQ(st().shown.picturesTip, QM_ProPlay_Lang_Text(722));
    // FilePic holds a three-digit count followed by the paths, with character 1 between them. With
    // a count of 001 the tip is the path itself, without the digits.
    item().FilePic = QStringLiteral("001/tmp/a.png");
    open();
    EXPECT_EQ(st().shown.picturesTip, QStringLiteral("/tmp/a.png"));
    // With several pictures the tip gives the general caption and the count: 003 becomes a plain
    // 3.
    item().FilePic =
        QStringLiteral("003/a") + QChar(1) + QStringLiteral("/b") + QChar(1) + QStringLiteral("/c");
    open();
    EXPECT_EQ(st().shown.picturesTip, QM_ProPlay_Lang_Text(722) + QStringLiteral(" 3"));
}

// Window 31 does not belong to the fixture's page, which has two windows. Loading such a selection
// throws to its caller, while the edit afterwards must not let an exception out through the
// document's change; by the end an error text has been collected and the screen is still
// unmodified.
TEST_F(RtfEditTest, ASelectionOutsideTheLayoutIsReportedAndWritesNothing)
{
    open();
    layout().Cur_Win = 31;
    {
        Editor_LoadingScope loading;
        EXPECT_ANY_THROW(Rtf_LIST_UpDn());
    }
    QTextCursor c = Rtf_Cursor();
    c.insertText(QStringLiteral("x"));
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    // The failed load must not leave the editor in its loading state, since later edits would then
    // be taken for part of a load and not be stored.
    EXPECT_EQ(sys().Sys_Loading, -1);
}

// ---- the line-spacing box ------------------------------------------------------------------

TEST_F(RtfEditTest, LineSpacingIsStoredRoundedHalfEvenAndHeldWithinTheField)
{
    struct Case {
        const char *typed, *stored, *shown;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The field is four
    // characters wide and the minus sign takes one of them, which makes the range -999 to 9999.
    // Text that is no number, and an empty box, store 0.
    const Case cases[] = {
        {"2.5", "0002", "2"},      {"3.5", "0004", "4"}, {"abc", "0000", "0"}, {"-2000", "-999", "-999"},
        {"10000", "9999", "9999"}, {"-5", "-005", "-5"}, {"50", "0050", "50"}, {"", "0000", "0"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typed);
        open();
        settle();
        // Rtf_ComboNo_Change stands for the keystrokes. It marks the box as changed, and without
        // that mark Rtf_ComboNo_Store does nothing.
        Rtf_ComboNo_Change();
        Rtf_ComboNo_Store(QString::fromLatin1(k.typed));
        EXPECT_EQ(columns(item().FileFont, 47, 4), QString::fromLatin1(k.stored));
        EXPECT_EQ(st().shown.spacingText, QString::fromLatin1(k.shown));
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        EXPECT_EQ(draws, 1);
        // Both requests must be used up by the store: a leftover change mark would store again
        // when the box is left, and a leftover relayout would send a later redraw back through the
        // layout.
        EXPECT_EQ(st().Rtf_NoChanged, 0);
        EXPECT_EQ(st().Rtf_Relayout, 0);
    }
    // The value is written in place, so the font block keeps its fixed length of 100; a shift by
    // one character would move every column behind it.
    EXPECT_EQ(item().FileFont.size(), 100);
    EXPECT_TRUE(errors.isEmpty());
}

// Enter and leaving the box can both ask for a store. The change mark decides between them: the
// first call clears it, so the second neither redraws nor marks the screen.
TEST_F(RtfEditTest, EnterTwiceStoresOnceAndNothingWithoutATypedChange)
{
    open();
    settle();
    Rtf_ComboNo_Store(QStringLiteral("7")); // nothing typed
    EXPECT_EQ(draws, 0);
    Rtf_ComboNo_Change();
    Rtf_ComboNo_Store(QStringLiteral("7"));
    EXPECT_EQ(columns(item().FileFont, 47, 4), QStringLiteral("0007"));
    EXPECT_EQ(draws, 1);
    settle();
    Rtf_ComboNo_Store(QStringLiteral("7"));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    // Filling the box while loading is no typed change.
    {
        // Loading an item fills the spacing box too, which reports a change. Inside the loading
        // scope that must not set the mark, or merely selecting an item would later write to it.
        Editor_LoadingScope loading;
        Rtf_ComboNo_Change();
    }
    Rtf_ComboNo_Store(QStringLiteral("9"));
    EXPECT_EQ(columns(item().FileFont, 47, 4), QStringLiteral("0007"));
    // A chosen entry stores at once.
    Rtf_ComboNo_Click(QStringLiteral("12"));
    EXPECT_EQ(columns(item().FileFont, 47, 4), QStringLiteral("0012"));
}

// ---- the selection's format --------------------------------------------------------------------

TEST_F(RtfEditTest, TheSelectionShowsMixedBoldAsBoldAndAlignmentsOnlyWhenAllAgree)
{
    open();
    // "Line 1" bold in its first half only.
    QTextCursor half(&doc());
    // The bold is merged through a cursor of its own over positions 0 to 3, that is "Lin", so the
    // editor's caret does not move.
    half.setPosition(0);
    half.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    half.mergeCharFormat(bold);
    QTextCursor line1(&doc());
    line1.select(QTextCursor::BlockUnderCursor);
    line1.setPosition(0);
    line1.setPosition(6, QTextCursor::KeepAnchor);
    Rtf_SetCursor(line1);
    Rtf_SelChange();
    EXPECT_TRUE(st().shown.pressed[Opt_Bold]);
    EXPECT_FALSE(st().shown.pressed[Opt_Italic]);
    EXPECT_TRUE(st().shown.pressed[Opt_Left]);
    // The second paragraph centred: across both no alignment is pressed.
    QTextCursor second(doc().findBlockByNumber(1));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    second.mergeBlockFormat(centred);
    selectAll();
    Rtf_SelChange();
    EXPECT_FALSE(st().shown.pressed[Opt_Left]);
    EXPECT_FALSE(st().shown.pressed[Opt_Centre]);
    EXPECT_FALSE(st().shown.pressed[Opt_Right]);
    // A bare caret in the second paragraph selects nothing, so the buttons follow that paragraph
    // and that place alone: centred, and not bold.
    QTextCursor in2(doc().findBlockByNumber(1));
    Rtf_SetCursor(in2);
    Rtf_SelChange();
    EXPECT_TRUE(st().shown.pressed[Opt_Centre]);
    EXPECT_FALSE(st().shown.pressed[Opt_Bold]);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(RtfEditTest, BulletsShowOnlyWhenEverySelectedParagraphHasOne)
{
    open();
    // A caret without a selection still stands for its paragraph: the bullet goes to the first one
    // and the second stays plain.
    QTextCursor first(doc().findBlockByNumber(0));
    Rtf_SetCursor(first);
    Rtf_ToolbarOpt(Opt_Bullet, true);
    EXPECT_TRUE(doc().findBlockByNumber(0).textList());
    EXPECT_FALSE(doc().findBlockByNumber(1).textList());
    Rtf_SelChange();
    EXPECT_TRUE(st().shown.pressed[Opt_Bullet]);
    selectAll();
    Rtf_SelChange();
    EXPECT_FALSE(st().shown.pressed[Opt_Bullet]);
    // One of the two selected paragraphs already has a bullet. Pressing the button again with the
    // state on gives both one and does not turn the first one off; the second argument decides,
    // not what the paragraphs had.
    Rtf_ToolbarOpt(Opt_Bullet, true);
    Rtf_SelChange();
    EXPECT_TRUE(st().shown.pressed[Opt_Bullet]);
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\pntext")) ||
                item().FileText.contains(QStringLiteral("\\pn")));
    Rtf_ToolbarOpt(Opt_Bullet, false);
    EXPECT_FALSE(doc().findBlockByNumber(0).textList());
    EXPECT_FALSE(doc().findBlockByNumber(1).textList());
}

TEST_F(RtfEditTest, AlignmentButtonsSetTheParagraphsAndReleaseTheOthers)
{
    open();
    selectAll();
    Rtf_ToolbarOpt(Opt_Right, true);
    EXPECT_TRUE(st().shown.pressed[Opt_Right]);
    EXPECT_FALSE(st().shown.pressed[Opt_Left]);
    for (int b = 0; b < 2; ++b)
        EXPECT_TRUE(doc().findBlockByNumber(b).blockFormat().alignment().testFlag(Qt::AlignRight));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\qr")));
    // Indent: more and less by 16 pixels; below 0 is refused.
    Rtf_ToolbarOpt(Opt_IndentMore, false);
    EXPECT_DOUBLE_EQ(doc().findBlockByNumber(0).blockFormat().leftMargin(), 16);
    Rtf_ToolbarOpt(Opt_IndentLess, false);
    EXPECT_DOUBLE_EQ(doc().findBlockByNumber(0).blockFormat().leftMargin(), 0);
    EXPECT_TRUE(errors.isEmpty());
    Rtf_ToolbarOpt(Opt_IndentLess, false);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_DOUBLE_EQ(doc().findBlockByNumber(0).blockFormat().leftMargin(), 0);
}

TEST_F(RtfEditTest, SizesApplyTheirPointsAndChineseRowsReflectTheStoredSize)
{
    open();
    selectAll();
    struct Case {
        QString typed;
        double points;
    };
    // The result is in points. An entry with a unit or a named size is converted (the first row
    // turns 32 into 23 points, the named size is 10.5), a plain number is taken as points, and
    // text that is no number gives 12.
    const Case cases[] = {
        {QStringLiteral("32") + QM_ProPlay_Lang_Text(731), 23},
        {QM_ProPlay_Lang_Text(742), 10.5}, // "No.5" in English
        {QStringLiteral("14"), 14},
        {QStringLiteral("abc"), 12},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        Rtf_FontSize(k.typed);
        // This is the first run of text in the first paragraph; with everything selected it must
        // carry the new size.
        EXPECT_DOUBLE_EQ(doc().begin().begin().fragment().charFormat().fontPointSize(), k.points);
    }
    // After the last row the box shows 12, the size applied, and not the "abc" that was typed.
    EXPECT_EQ(st().shown.sizeText, QStringLiteral("12"));
    // English: the selection's size as text.
    Rtf_FontSize(QStringLiteral("10.5"));
    // In English the size is shown as text, so no row of the list is chosen and sizeRow stays at
    // -1.
    Rtf_SelChange();
    EXPECT_EQ(st().shown.sizeRow, -1);
    EXPECT_EQ(st().shown.sizeText, QStringLiteral("10.5"));
    // Chinese: the stored size 12 shows row 0 whatever the caret's size.
    lang().Sys_Lang[0] = 2052;
    // Changing the language value does not refill the lists; Rtf_Texts does, and only then does
    // the size list have its Chinese rows.
    Rtf_Texts();
    EXPECT_EQ(st().shown.sizeRows.size(), Size_RowsChinese);
    // Two sources now disagree: the font block's columns 21 to 23 say 12 while the text itself is
    // at 10.5 points. Opening follows the stored column and shows row 0; the later Rtf_SelChange
    // follows the selection and shows row 17.
    setColumns(item().FileFont, 21, 3, QStringLiteral("012"));
    open();
    EXPECT_EQ(st().shown.sizeRow, 0);
    selectAll();
    Rtf_SelChange(); // 10.5 points: row 17
    EXPECT_EQ(st().shown.sizeRow, 17);
    // The language is global, so it goes back to English (1033) for whatever runs next.
    lang().Sys_Lang[0] = 1033;
}

TEST_F(RtfEditTest, AFontNameIsDrawnInItsStandInAndStoredUnderItsOwnName)
{
    open();
    selectAll();
    Rtf_FontName(QStringLiteral("Arial"));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("Arial;")));
    Rtf_SelChange();
    EXPECT_EQ(st().shown.fontText, QStringLiteral("Arial"));
}

// ---- layout width, redraw and paging ---------------------------------------------------------

TEST_F(RtfEditTest, TheBoxWrapsAtTheWindowsDrawingWidthPlusTwoOverTheZoom)
{
    open();
    play::Win_DrawWidth(0, 1, 1) = 300;
    sys().Play_Zoom = 1;
    Rtf_CheckPage_Click();
    EXPECT_DOUBLE_EQ(st().shown.wrapWidth, 302);
    EXPECT_DOUBLE_EQ(doc().textWidth(), 302);
    sys().Play_Zoom = 2;
    Rtf_CheckPage_Click();
    EXPECT_DOUBLE_EQ(st().shown.wrapWidth, 151);
    // Page 0 uses layer 0.
    play::Win_DrawWidth(0, 0, 1) = 98;
    select(0, 0);
    sys().Play_Zoom = 1;
    Rtf_CheckPage_Click();
    EXPECT_DOUBLE_EQ(st().shown.wrapWidth, 100);
    // The box lays out at the renderer's 96 pixels per inch.
    EXPECT_EQ(doc().documentLayout()->paintDevice()->logicalDpiX(), 96);
    // Qt gives a document a margin of its own by default. It has to be 0 here, or the lines would
    // have less room than the wrap width and break elsewhere than on the canvas.
    EXPECT_EQ(doc().documentMargin(), 0);
    sys().Play_Zoom = 0;
    // A zoom of 0 must be refused with an exception; the division would otherwise hand the
    // document an unusable width.
    EXPECT_THROW(Rtf_CheckPage_Click(), std::overflow_error);
    sys().Play_Zoom = 1;
}

TEST_F(RtfEditTest, PagesWrapAroundAndShowTheirBackgroundPicture)
{
    item().FileText = rtfLines(30);
    open();
    const int n = pages();
    // With fewer than three pages, page 2 would be the first or the last one, and the steps below
    // could not tell a plain turn from one that wraps around.
    ASSERT_GE(n, 3);
    EXPECT_EQ(st().Rtf_PageSum, n);
    settle();
    // From page 1 back leads to the last page, and from there next leads to page 1 again. The new
    // page goes into the window's play state and not into the item's own text.
    Rtf_Page_Back();
    EXPECT_EQ(st().Rtf_PageNo, n);
    EXPECT_EQ(columns(winState(), 1, 4), zeroPadded(n, 4));
    EXPECT_EQ(columns(winState(), 9, 3), zeroPadded(n, 3));
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("%1/%2").arg(n).arg(n));
    Rtf_Page_Next();
    EXPECT_EQ(st().Rtf_PageNo, 1);
    Rtf_Page_Next();
    EXPECT_EQ(st().Rtf_PageNo, 2);
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("2/%1").arg(n));
    // Paging is play state only.
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    // Three page turns, three redraws, and the modified flag is still clear because a page turn
    // saves nothing.
    EXPECT_EQ(draws, 3);
    // A change of the spacing lays out again from page 1.
    Rtf_ComboNo_Change();
    Rtf_ComboNo_Store(QStringLiteral("3"));
    EXPECT_EQ(st().Rtf_PageNo, 1);
    EXPECT_EQ(columns(winState(), 1, 4), QStringLiteral("0001"));
    // The wider spacing leaves room for no more lines on a page than before, so the count can grow
    // but not shrink.
    EXPECT_GE(pages(), n);
}

TEST_F(RtfEditTest, OnePageStaysOnPageOneAndAnUncountedItemGoesToPageZero)
{
    open();
    ASSERT_EQ(pages(), 1);
    // With a single page the wrap leads back to the same page in both directions.
    Rtf_Page_Back();
    EXPECT_EQ(st().Rtf_PageNo, 1);
    Rtf_Page_Next();
    EXPECT_EQ(st().Rtf_PageNo, 1);
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("1/1"));
    // A count never written: page 0; the renderer shows page 1.
    st().Rtf_PageSum = 0;
    st().Rtf_PageNo = 1;
    Rtf_Page_Back();
    EXPECT_EQ(st().Rtf_PageNo, 0);
    EXPECT_EQ(st().shown.pagePanel, QStringLiteral("0/1"));
}

TEST_F(RtfEditTest, ARelayoutAsksForTheStagePageTableOnlyForWindowZeroOfAPlayPage)
{
    struct Case {
        const char *name;
        int16_t page, window, relayout;
        int16_t want;
    };
    // Page 0 gets the same two windows.
    rec(0) = rec(1);
    // The numbers of windows and items are kept apart from the page record, so copying the record
    // does not bring them along and they are set here for page 0.
    layout().Page_WinCount(0, 1) = 2;
    layout().Win_FileCount(0, 0, 1) = 1;
    layout().Win_FileCount(1, 0, 1) = 1;
    const Case cases[] = {
        {"window 0 of a play page", 1, 0, 2, 2},
        {"keeping the page", 1, 0, 1, 2},
        {"window 1", 1, 1, 2, 0},
        {"page 0", 0, 0, 2, 0},
        {"no request", 1, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        select(k.page, k.window);
        open();
        // open() has drawn the item already, which may touch this state. Clearing it afterwards
        // makes sure that what is read below comes from Rtf_LIST_UpDn_Print.
        textDraw().Text_PageTableState = 0;
        st().Rtf_Relayout = k.relayout;
        Rtf_LIST_UpDn_Print();
        EXPECT_EQ(textDraw().Text_PageTableState, k.want);
        // The request is used up in every case, also where no page table was asked for; otherwise
        // it would carry over to the next item selected.
        EXPECT_EQ(st().Rtf_Relayout, 0);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// ---- colours, shadow, place, name --------------------------------------------------------------

TEST_F(RtfEditTest, TheSecondColourGoesTo36To43AndHighlightsTheSelection)
{
    open();
    selectAll();
    settle();
    color::EditColorState &cs = color::editColor();
    int asked = 0;
    st().hooks.Color_Show = [&] {
        // The hook stands in for the colour picker. The editor fills the shared picker state
        // before the call and reads the choice from it afterwards; the return value tells whether
        // a choice was made.
        ++asked;
        EXPECT_EQ(cs.Color_Flag, 1);
        cs.Color_Value = 0x00FF00;
        return true;
    };
    Rtf_Color_Do(1);
    EXPECT_EQ(asked, 1);
    // The colour is written in hexadecimal without leading zeros and padded with blanks to eight
    // columns, so 0x00FF00 is stored as FF00 and four blanks.
    EXPECT_EQ(columns(item().FileFont, 36, 8), QStringLiteral("FF00    "));
    EXPECT_EQ(doc().begin().begin().fragment().charFormat().background().color(), QColor(0, 255, 0));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\highlight")) ||
                item().FileText.contains(QStringLiteral("\\cb")));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_GE(draws, 1);
    // Closed without a choice: nothing changes.
    settle();
    const QString font = item().FileFont, text = item().FileText;
    // The picker changes its value and still returns false. The editor must go by the return
    // value, or a cancelled dialog would colour the item; all three targets are tried.
    st().hooks.Color_Show = [&] {
        cs.Color_Value = 0x0000FF;
        return false;
    };
    Rtf_Color_Do(1);
    Rtf_Color_Do(2);
    Rtf_Color_Do(0);
    EXPECT_EQ(item().FileFont, font);
    EXPECT_EQ(item().FileText, text);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

TEST_F(RtfEditTest, TheBackgroundColourWritesItsGradientColumnsAndTheBoxColour)
{
    open();
    color::EditColorState &cs = color::editColor();
    st().hooks.Color_Show = [&] {
        EXPECT_EQ(cs.Color_Value, 0);
        cs.Color_Value = 0x123456;
        cs.Color_Mode = 3;
        cs.Color_Show = 4;
        cs.Color_Check = 1;
        return true;
    };
    Rtf_Color_Do(2);
    // From column 4 on: eight columns of colour, a blank, then mode 3 as 03, show 4 as 04 and
    // check 1 as 1.
    EXPECT_EQ(columns(item().FileInfo, 4, 14), QStringLiteral("123456  ") + QStringLiteral(" 03041"));
    EXPECT_EQ(st().shown.boxBack, 0x123456);
    // The text colour of a one-coloured selection goes in; the choice colours it.
    selectAll();
    st().hooks.Color_Show = [&] {
        // Colour values keep red in the lowest byte, so the text's red is 0x0000FF here, and the
        // 0xFF0000 chosen below comes out as blue in Qt's order of red, green, blue.
        EXPECT_EQ(cs.Color_Value, 0x0000FF); // the red of the text
        EXPECT_EQ(cs.Color_Flag, 1);
        cs.Color_Value = 0xFF0000;
        return true;
    };
    Rtf_Color_Do(0);
    EXPECT_EQ(doc().begin().begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
    // A selection of two colours opens the picker on the colour of its last use.
    QTextCursor second(doc().findBlockByNumber(1));
    second.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat green;
    green.setForeground(QColor(0, 255, 0));
    second.mergeCharFormat(green);
    selectAll();
    // Two colours in the selection give no single value to start from. The marker value set here
    // must still be there when the picker opens, which shows that the editor left it alone.
    cs.Color_Value = 0x445566;
    st().hooks.Color_Show = [&] {
        EXPECT_EQ(cs.Color_Value, 0x445566);
        return false;
    };
    Rtf_Color_Do(0);
}

TEST_F(RtfEditTest, ShadowPlaceAndNameWriteTheirColumns)
{
    open();
    settle();
    // The shadow button is a toggle that reads its state from column 44, so two presses give 1 and
    // then 0.
    Rtf_ToolbarNext(Next_Shadow);
    EXPECT_EQ(columns(item().FileFont, 44, 1), QStringLiteral("1"));
    EXPECT_TRUE(st().shown.shadowOn);
    Rtf_ToolbarNext(Next_Shadow);
    EXPECT_EQ(columns(item().FileFont, 44, 1), QStringLiteral("0"));
    EXPECT_FALSE(st().shown.shadowOn);
    Rtf_VPlace(OptNo_Middle);
    EXPECT_EQ(columns(item().FileFont, 46, 1), QStringLiteral("2"));
    Rtf_VPlace(OptNo_Bottom);
    EXPECT_EQ(columns(item().FileFont, 46, 1), QStringLiteral("1"));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    settle();
    int renamed = 0;
    st().hooks.Item_Renamed = [&] { ++renamed; };
    // Besides writing FileTitle, a rename has to call the hook once so that the item's name can be
    // refreshed elsewhere.
    Rtf_Title(QStringLiteral("Welcome"));
    EXPECT_EQ(item().FileTitle, QStringLiteral("Welcome"));
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_EQ(draws, 0); // renaming does not redraw
    EXPECT_EQ(item().FileFont.size(), 100);
}

// ---- pictures, import, export, clear -------------------------------------------------------------

TEST_F(RtfEditTest, IconsGoInThroughTheDocumentStoredOnceAnUnreadableOneSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto picture = [&](const QString &name, QColor c) {
        QImage img(12, 10, QImage::Format_RGB32);
        img.fill(c);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    };
    const QString a = picture(QStringLiteral("a.bmp"), Qt::red),
                  c = picture(QStringLiteral("c.jpg"), Qt::blue);
    // The name promises a picture but the bytes are plain text, so reading it fails only when the
    // file is decoded. It stands between two good ones to show that the rest of the list is still
    // inserted.
    const QString bad = dir.filePath(QStringLiteral("b.gif"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QClipboard *clip = QGuiApplication::clipboard();
    // A known text on the clipboard reveals an insert that goes by way of copy and paste: the
    // operator's own clipboard content would be gone afterwards.
    clip->setText(QStringLiteral("keep me"));
    open();
    settle();
    QString filter, title;
    st().hooks.File_Choose = [&](const QString &f, const QString &t, const QString &) {
        filter = f;
        title = t;
        // The chooser answers in the same form as FilePic: a three-digit count, then the paths
        // with character 1 between them.
        return QStringLiteral("003") + a + QChar(1) + bad + QChar(1) + c;
    };
    Rtf_SSCmdPic_Click_Icon();
    EXPECT_EQ(title, QM_ProPlay_Lang_Text(557));
    EXPECT_TRUE(filter.startsWith(QM_ProPlay_Lang_Text(548) + QStringLiteral("(*.bmp;")));
    EXPECT_EQ(pictureCount(doc()), 2);
    // All pictures of one choice go in as one edit. Inserted one by one, they would bring a store
    // and a redraw for each, and as many undo steps.
    EXPECT_EQ(st().stores, 1);
    EXPECT_EQ(item().FileText.count(QStringLiteral("\\pict")), 2);
    EXPECT_EQ(clip->text(), QStringLiteral("keep me"));
    EXPECT_TRUE(errors.isEmpty());
    // The pictures stand in list order at the caret (the start).
    QTextCursor at(&doc());
    // A cursor reports the format of the character before it, so position 1 describes the first
    // character of the document.
    at.setPosition(1);
    EXPECT_TRUE(at.charFormat().isImageFormat());
    // The chooser cancelled: nothing happens.
    st().hooks.File_Choose = [](const QString &, const QString &, const QString &) { return QString(); };
    Rtf_SSCmdPic_Click_Icon();
    EXPECT_EQ(st().stores, 1);
    // One undo takes both out again.
    doc().undo();
    EXPECT_EQ(pictureCount(doc()), 0);
}

// Encoding a picture as PNG is costly, and every keystroke writes the whole document. The cache
// therefore keeps the encoded bytes under the picture's name and must notice when the image behind
// that name changes.
TEST_F(RtfEditTest, StoresEncodeAPictureOnceUntilItsImageChanges)
{
    open();
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::green);
    doc().addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtficon:1")), img);
    QTextImageFormat f;
    f.setName(QStringLiteral("rtficon:1"));
    QTextCursor c(&doc());
    c.insertImage(f);
    ASSERT_EQ(st().pictures.entries.size(), 1);
    // This copy shares its buffer with the cache entry and keeps it alive. The address compared
    // below can thus not be reused by a new encoding, so equal addresses mean that the picture was
    // not encoded again.
    const QByteArray kept = st().pictures.entries.value(QStringLiteral("rtficon:1")).png;
    EXPECT_FALSE(kept.isEmpty());
    // The same picture again: the same encoding, the same text as an uncached write.
    c.insertText(QStringLiteral("x"));
    EXPECT_EQ(st().pictures.entries.value(QStringLiteral("rtficon:1")).png.constData(), kept.constData());
    // The cache must not show in the result: the stored text has to equal what rtf::write gives
    // without it.
    EXPECT_EQ(cp::toAnsi(item().FileText), rtf::write(doc()));
    // A new image under the same name is encoded anew.
    img.fill(Qt::red);
    doc().addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtficon:1")), img);
    // The name is the same as before, so a cache that went by name alone would go on storing the
    // green picture. This insert brings the store in which the change has to be noticed.
    c.insertText(QStringLiteral("y"));
    EXPECT_NE(st().pictures.entries.value(QStringLiteral("rtficon:1")).png, kept);
    EXPECT_EQ(cp::toAnsi(item().FileText), rtf::write(doc()));
    // A picture no longer in the text leaves the cache.
    c.setPosition(0);
    // The picture is the first character, since it was inserted at the start, so the range from 0
    // to 1 removes just that.
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_EQ(st().pictures.entries.size(), 0);
}

TEST_F(RtfEditTest, AnExportNamedTxtIsRichTextAndAnImportReadsRtfOrText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    open();
    const QString out = dir.filePath(QStringLiteral("export.txt"));
    RtfFileAsk seen;
    st().hooks.File_Dialog = [&](const RtfFileAsk &a) -> std::optional<QString> {
        seen = a;
        return out;
    };
    Rtf_OpenFile_Do(3);
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.title, QM_ProPlay_Lang_Text(727));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // The format does not follow the file name: the .txt file begins with an RTF header.
    EXPECT_TRUE(written.startsWith("{\\rtf1"));
    EXPECT_TRUE(written.contains("Line 2"));
    f.close();
    // Importing it back: one store.
    settle();
    const int stores = st().stores;
    QTextCursor c(&doc());
    c.insertText(QStringLiteral("changed "));
    Rtf_OpenFile_Do(2);
    EXPECT_EQ(seen.title, QM_ProPlay_Lang_Text(726));
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2"));
    // One store for the inserted text and one for the import as a whole, however many steps
    // filling the document takes.
    EXPECT_EQ(st().stores, stores + 2);
    // A text file with a UTF-8 byte-order mark.
    const QString txt = dir.filePath(QStringLiteral("plain.txt"));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("\xEF\xBB\xBF"
            "\xE4\xBD\xA0\xE5\xA5\xBD text");
    t.close();
    st().hooks.File_Dialog = [&](const RtfFileAsk &) -> std::optional<QString> { return txt; };
    Rtf_OpenFile_Do(2);
    // The byte-order mark decides the encoding and is not part of the text; the box starts with
    // the first real character.
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("你好 text"));
    EXPECT_TRUE(errors.isEmpty());
    // Cancelled: nothing.
    st().hooks.File_Dialog = [&](const RtfFileAsk &) -> std::optional<QString> { return std::nullopt; };
    const int before = st().stores;
    Rtf_OpenFile_Do(2);
    Rtf_OpenFile_Do(3);
    // No answer from the file dialog means cancelled, and neither import nor export may then touch
    // the document or complain.
    EXPECT_EQ(st().stores, before);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RtfEditTest, AnImportBeyond64MiBOrMissingIsReportedAndLeavesTheText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.rtf"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing gives the file its length without writing any data. One byte above
        // Rtf_ImportMax is the smallest size that must be refused.
        ASSERT_TRUE(f.resize(Rtf_ImportMax + 1));
    }
    open();
    const QString before = item().FileText;
    // Three ways to fail: too large, not there, and a folder in place of a file. Each has to bring
    // exactly one message, which is why the list of errors is emptied in every round, and the
    // document must not be cleared before the file has been read.
    for (const QString &path : {big, dir.filePath(QStringLiteral("missing.rtf")), dir.path()}) {
        errors.clear();
        st().hooks.File_Dialog = [&](const RtfFileAsk &) -> std::optional<QString> { return path; };
        Rtf_OpenFile_Do(2);
        EXPECT_EQ(errors.size(), 1) << path.toStdString();
        EXPECT_EQ(item().FileText, before);
        EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2"));
    }
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(RtfEditTest, ClearAsksAndNoLeavesTheText)
{
    open();
    QString asked;
    st().hooks.Ask_YesNo = [&](const QString &t, const QString &title) {
        asked = title + u'|' + t;
        // Answering No must come before anything is removed; the test checks the text right after
        // it.
        return false;
    };
    Rtf_OpenFile_Do(1);
    EXPECT_EQ(asked, QM_ProPlay_Lang_Text(7) + u'|' + QM_ProPlay_Lang_Text(725));
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2"));
    st().hooks.Ask_YesNo = [](const QString &, const QString &) { return true; };
    Rtf_OpenFile_Do(1);
    EXPECT_TRUE(doc().isEmpty());
    EXPECT_FALSE(item().FileText.contains(QStringLiteral("Line")));
    // Numbers outside the known commands are ignored without a message.
    Rtf_OpenFile_Do(4); // no such command
    Rtf_OpenFile_Do(0);
    EXPECT_TRUE(errors.isEmpty());
}

// ---- the item adder's steps ---------------------------------------------------------------------

TEST_F(RtfEditTest, TheAddersStepsPutTheFirstWordsWithSizeAndColour)
{
    open();
    Rtf_Added(2, QM_ProPlay_Lang_Text(1007), 23, 16777215);
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Enter the word"));
    const QTextCharFormat f = doc().begin().begin().fragment().charFormat();
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 23);
    EXPECT_EQ(f.foreground().color(), QColor(255, 255, 255));
    // The first words stay selected so that the operator's first keystroke replaces them.
    EXPECT_TRUE(Rtf_Cursor().hasSelection());
    // RTF counts font sizes in half points, so 23 points are written as 46.
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\fs46")));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\red255\\green255\\blue255")));
    // A picture item: empty, the caret's format set for what comes.
    Rtf_Added(3, QString(), 12, 255);
    EXPECT_TRUE(doc().isEmpty());
    QTextCursor c = Rtf_Cursor();
    EXPECT_EQ(c.position(), 0);
    // An empty document has no text to carry a format, so size and colour wait at the caret and
    // show on the first text inserted there. The 255 passed above is red, as red sits in the
    // lowest byte.
    c.insertText(QStringLiteral("p"));
    const QTextCharFormat g = doc().begin().begin().fragment().charFormat();
    EXPECT_DOUBLE_EQ(g.fontPointSize(), 12);
    EXPECT_EQ(g.foreground().color(), QColor(255, 0, 0));
}

// ---- hooks and junk -------------------------------------------------------------------------------

TEST_F(RtfEditTest, TheInstallFillsTheRenderersAndTheMediaHelpersHooks)
{
    // SetUp has filled both hooks by hand. They are emptied first so that the checks below see
    // what RtfEdit_Install itself puts in.
    richDraw().Editor_Load = nullptr;
    richDraw().Editor_PageShown = nullptr;
    RtfEdit_Install();
    ASSERT_TRUE(richDraw().Editor_Load);
    ASSERT_TRUE(richDraw().Editor_PageShown);
    ASSERT_TRUE(hosted::hostedState().Rtf_CheckPage);
    EXPECT_TRUE(screens::ItemEditor_Entry(screens::ItemEditor::Rtf).exists());
    EXPECT_TRUE(screens::ItemEditor_Entry(screens::ItemEditor::Rtf).added);
    play::Win_DrawWidth(0, 1, 1) = 120;
    // Calling through the hook has to reach the real layout code: a drawing width of 120 plus 2
    // gives 122.
    hosted::hostedState().Rtf_CheckPage();
    EXPECT_DOUBLE_EQ(st().shown.wrapWidth, 122);
    // The renderer loads the box through its hook.
    item().FileText = rtfLines(3);
    open();
    EXPECT_EQ(doc().toPlainText(), QStringLiteral("Line 1\nLine 2\nLine 3"));
}

TEST_F(RtfEditTest, JunkColumnsAndTextLoadAndStoreWithoutACrash)
{
    // The fixed seed gives the same junk on every run, so a failing round can be repeated.
    std::mt19937 rng(19);
    const auto junk = [&](int maxLength) {
        QString s;
        const int n = int(rng() % uint32_t(maxLength + 1));
        for (int i = 0; i < n; ++i) {
            const uint32_t k = rng() % 10;
            // Of ten characters about six are printable ASCII, two are control characters (NUL
            // included) and two are Chinese, so the columns hold digits, separators and wide
            // characters in any order. A string may also be empty.
            s += k < 6   ? QChar(char16_t(0x20 + rng() % 0x5F))
                 : k < 8 ? QChar(char16_t(rng() % 0x20))
                         : QChar(char16_t(0x4E00 + rng() % 0x500));
        }
        return s;
    };
    const QString rtfStart = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\pict\\pngblip ");
    for (int round = 0; round < 150; ++round) {
        // A proper item has 200 and 100 columns here. With at most 60 and 70, fields near the end
        // are cut off or absent, and both reading and writing them must cope.
        item().FileInfo = junk(60);
        item().FileFont = junk(70);
        item().FileTitle = junk(10);
        item().FilePic = junk(12).remove(QChar(0)); // a path never holds NUL
        // Every third text starts as RTF with a picture group that is left open, so the junk lands
        // inside the reader's picture data; the other texts do not start with that header.
        item().FileText = round % 3 == 0 ? rtfStart + junk(200) : junk(300);
        // The kind is now junk as well, so the selection is made again to take it over before the
        // item is opened.
        select(1, 0);
        open();
        QTextCursor c = Rtf_Cursor();
        c.insertText(QStringLiteral("k"));
        Rtf_ComboNo_Change();
        Rtf_ComboNo_Store(junk(6));
        Rtf_Page_Next();
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
    // The last round is 149, which leaves 2 when divided by 3, so its text started as plain junk.
    // The RTF header found here can therefore only come from the store after the insert.
    EXPECT_TRUE(item().FileText.startsWith(QStringLiteral("{\\rtf1")));
}
