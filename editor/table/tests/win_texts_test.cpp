// The texts of the table and database editors in English and Chinese: the
// captions, tool tips and lists each window puts on its controls.
#include "editor/table/texts.h"

#include "services/lang.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::editor::table;

namespace {

// The expected texts include Chinese, which reading the bytes as Latin-1 would garble.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class EditorTextsTest : public ::testing::Test {
protected:
    // The language is global and the tests change it, so each test starts from English (1033)
    // again.
    void SetUp() override { lang().Sys_Lang[0] = 1033; }
};

// A text is looked up by editor, control name, index, button and role. Index -1 is passed for a
// control without an index, and button 0 where no button is meant. The empty rows matter as much
// as the others, because the editors share control names but not texts: ToolbarNext button 4 is
// "Insert row" in the table editor and has no text in the database editor, whose button 5 is
// "Previous Page".
TEST_F(EditorTextsTest, ControlsByNameInEachLanguage)
{
    constexpr TextRole Cap = TextRole::Caption, Tip = TextRole::ToolTip;
    // Texts are compared exactly, so the line breaks at the end and the runs of blanks in the
    // expected values are part of them.
    struct Case {
        const char *name;
        int32_t lang;
        GridWin win;
        const char *control;
        int16_t index, button;
        TextRole role;
        const char *text;
    } cases[] = {
        {"table property button", 1033, GridWin::Table, "ToolbarOpt", -1, 1, Tip, "Table property"},
        {"picture button", 1033, GridWin::Access, "ToolbarOpt", -1, 11, Tip, "background picture"},
        {"back colour caption", 1033, GridWin::Table, "SSCmdWordColor", 1, 0, Cap, "back"},
        {"text colour tip", 1033, GridWin::Table, "SSCmdWordColor", 0, 0, Tip, "font color"},
        {"table editor: insert row", 1033, GridWin::Table, "ToolbarNext", -1, 4, Tip, "Insert row"},
        {"table editor: next page", 1033, GridWin::Table, "ToolbarNext", -1, 12, Tip, "Next Page"},
        {"database editor: previous page", 1033, GridWin::Access, "ToolbarNext", -1, 5, Tip, "Previous Page"},
        {"database editor: no row button", 1033, GridWin::Access, "ToolbarNext", -1, 4, Tip, ""},
        {"table tab 2", 1033, GridWin::Table, "SSTabTable", 2, 0, Cap, "Table Text"},
        {"table tab 3", 1033, GridWin::Table, "SSTabTable", 3, 0, Cap, "Database"},
        {"database tab 2", 1033, GridWin::Access, "SSTabTable", 2, 0, Cap, "Database"},
        {"database tab 0, Chinese", 2052, GridWin::Access, "SSTabTable", 0, 0, Cap, "功能设置"},
        {"table tab 0, Chinese", 2052, GridWin::Table, "SSTabTable", 0, 0, Cap, "功能"},
        {"no names ends with a line break", 1033, GridWin::Table, "CheckNum", 1, 0, Cap, "not name\r\n"},
        {"spacing tip ends with a line break", 1033, GridWin::Access, "ComboNum", 0, 0, Tip, "interval points\r\n"},
        {"rows label", 1033, GridWin::Table, "LabelNum", 0, 0, Cap, "table row:                   line:"},
        {"apply button", 1033, GridWin::Table, "SSCmdOk", 1, 0, Cap, "&Ok"},
        {"database editor has no apply button", 1033, GridWin::Access, "SSCmdOk", 1, 0, Cap, ""},
        {"both title boxes", 1033, GridWin::Table, "CheckHead", 1, 0, Cap, "show"},
        {"record label", 1033, GridWin::Table, "LabNo", 1, 0, Cap, "separator"},
        {"field list tip, Chinese", 2052, GridWin::Table, "ListWork", -1, 0, Tip, "字段.长度"},
        {"database editor has no table-text tab", 1033, GridWin::Access, "LabNo", 0, 0, Cap, ""},
        {"Access option", 1033, GridWin::Access, "OptPlay", 0, 0, Cap, "Access file"},
        {"table editor's Access option", 1033, GridWin::Table, "OptPlay", 0, 0, Cap, "Access file"},
        {"choose fields", 1033, GridWin::Access, "ToolbarData", -1, 1, Tip, "choose fields"},
        {"database frame", 1033, GridWin::Access, "FrameList", -1, 0, Cap, "database: "},
        {"table editor's frame comes with its item", 1033, GridWin::Table, "FrameList", -1, 0, Cap, ""},
        {"table editor's database box", 1033, GridWin::Table, "CheckNum", 3, 0, Cap, "database"},
        {"table editor's database box, Chinese", 2052, GridWin::Table, "CheckNum", 3, 0, Cap, "数据库"},
        {"name box, traditional Chinese", 1028, GridWin::Table, "TextWordFile", -1, 0, Tip, "名稱"},
    };
    for (const Case &c : cases) {
        // Set before the lookup, since the text follows the current language: 2052 is simplified
        // Chinese and 1028 traditional Chinese.
        lang().Sys_Lang[0] = c.lang;
        EXPECT_EQ(Editor_Text(c.win, s(c.control), c.index, c.button, c.role), s(c.text)) << c.name;
    }
}

TEST_F(EditorTextsTest, CaptionsAndLists)
{
    // The Chinese lists have 16 more sizes than the English ones, 49 against 33, yet both begin
    // with a 16 entry and end with 300. Position 7 tells them apart: "5" in English, a named size
    // in Chinese. Record marks belong to the table editor, so the database editor is expected to
    // have none.
    struct Case {
        const char *name;
        int32_t lang;
        GridWin win;
        const char *caption;
        int sizes;
        const char *size7;
        int marks;
    } cases[] = {
        {"table editor, English", 1033, GridWin::Table, "Table", 33, "5", 3},
        {"database editor, English", 1033, GridWin::Access, "Database", 33, "5", 0},
        {"table editor, Chinese", 2052, GridWin::Table, "表格", 49, "初号", 3},
        {"database editor, Chinese", 2052, GridWin::Access, "数据库", 49, "初号", 0},
        {"table editor, Hong Kong", 3076, GridWin::Table, "表格", 49, nullptr, 3},
    };
    for (const Case &c : cases) {
        lang().Sys_Lang[0] = c.lang;
        // Twice: a second switch gives the same lists, never doubled.
        StatusBarList_Info(c.win);
        // The second result is the one checked: lists that were appended to would come out twice
        // as long, 66 entries instead of 33.
        const EditorTexts t = StatusBarList_Info(c.win);
        EXPECT_EQ(t.caption, s(c.caption)) << c.name;
        EXPECT_EQ(t.sizes.size(), c.sizes) << c.name;
        // Null where a case leaves this entry unchecked.
        if (c.size7) {
            EXPECT_EQ(t.sizes.value(7), s(c.size7)) << c.name;
        }
        EXPECT_EQ(t.sizes.value(0).startsWith(u"16"), true) << c.name;
        EXPECT_EQ(t.sizes.last(), s("300")) << c.name;
        EXPECT_EQ(t.recordMarks.size(), c.marks) << c.name;
    }
    // The loop ends in Hong Kong Chinese (3076), so English is set again for the exact lists
    // below.
    lang().Sys_Lang[0] = 1033;
    const EditorTexts t = StatusBarList_Info(GridWin::Table);
    // The comparison covers the order as well as the wording, and the last entry ends with a
    // blank.
    EXPECT_EQ(t.recordMarks, (QStringList{s("enter"), s("newline"), s("field length ")}));
    EXPECT_EQ(t.separators, (QStringList{s("|"), s(","), s(" ")}));
    EXPECT_EQ(t.sizes.at(0), s("16 lattice"));
}

TEST_F(EditorTextsTest, TheLanguageFontGoesOnTheTextControls)
{
    lang().Sys_FontName = s("SimSun");
    const EditorTexts table = StatusBarList_Info(GridWin::Table);
    const EditorTexts db = StatusBarList_Info(GridWin::Access);
    EXPECT_EQ(table.fontName, s("SimSun"));
    // The list is searched for the whole name, index included, so a control that belongs to a
    // numbered set must be listed with its own index.
    for (const char *n : {"ComboWordFont", "TextWordFile", "TextHead(1)", "LabPageNo", "TextNo(3)", "ComboNo(1)"})
        EXPECT_TRUE(table.fontControls.contains(s(n))) << n;
    // The two lists differ by window: RichTextPlay is expected for the database editor alone, and
    // the TextNo boxes for the table editor.
    EXPECT_FALSE(table.fontControls.contains(s("RichTextPlay")));
    EXPECT_TRUE(db.fontControls.contains(s("RichTextPlay")));
    EXPECT_FALSE(db.fontControls.contains(s("TextNo(0)")));
}

} // namespace
