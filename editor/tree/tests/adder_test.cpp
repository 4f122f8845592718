// The item adder on a small layout with fake dialogs and editors: the limit
// before any dialog, a multiple selection that reaches the limit, several
// files into an empty window, Cancel, a page without windows, the blank slot
// of the item paste, and what each kind opens.
#include "editor/tree/adder.h"

#include "editor/tree/clipboard.h"
#include "editor/tree/defaults.h"
#include "editor/tree/treemodel.h"
#include "engine/playstate.h"
#include "layout/attrcols.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "render/controls.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

struct Draw {
    int16_t s, p, w, f;
    bool operator==(const Draw &) const = default;
};

// What the adder showed, asked and opened, in order.
struct Seen {
    std::vector<std::string> log;  // "template", "dialog", "chooser", "hide", "editor", "draw", "message"
    std::vector<QString> messages; // text | title
    std::vector<AddFileDialog> dialogs;
    std::vector<EditorOpen> editors;
    std::vector<Draw> draws;
    std::vector<QString> chooser; // filter | title | file name
    std::optional<QStringList> files;
    QString pictures;
    QString textAtEditor; // the new item's FileText when its editor opened
    void install()
    {
        mainwin::fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            log.push_back("message");
            messages.push_back(t + s("|") + title);
        };
        msgBox().show = [this](const QString &t, const QString &title, int32_t) {
            log.push_back("programbox");
            messages.push_back(t + s("|") + title);
        };
        AdderHooks &h = adder().hooks;
        h.Files_Open = [this](const AddFileDialog &d) {
            log.push_back("dialog");
            dialogs.push_back(d);
            return files;
        };
        h.Template_Close = [this] { log.push_back("template"); };
        h.Editor_Hide = [this] {
            log.push_back("hide");
            mainwin::view().Cur_FileKindShown.clear();
        };
        h.Editor_Open = [this](const EditorOpen &e) {
            log.push_back("editor");
            editors.push_back(e);
            const LayoutState &lay = layout();
            textAtEditor = lay.Page_Rec(lay.Cur_Page, 1).FileText(itemSlot(lay.Cur_File, lay.Cur_Win));
        };
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t sc, int16_t p, int16_t w, int16_t f) {
            log.push_back("draw");
            draws.push_back({sc, p, w, f});
        };
        mainwin::menuCmdHooks().QM_FileChoose = [this](const QString &filter, const QString &title,
                                                       const QString &name) {
            log.push_back("chooser");
            chooser.push_back(filter + s("|") + title + s("|") + name);
            return pictures;
        };
    }
};

// Screen 1 of 1920 x 1080 with two play pages and the four function pages.
// Page 1: window 0 (300 x 200) holding `items` video items, window 1
// (800 x 600) empty. Page 2 has no window.
void makeLayout(int items, int32_t win0Width = 300, int32_t win0Height = 200)
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    mainwin::cfg().Cur_ScreenWidth = 1920;
    mainwin::cfg().Cur_ScreenHeight = 1080;
    lang().Sys_FontName = s("Arial");
    lay.Screen_PageCount(1) = 2;
    blankPage(lay.Page_Rec(0, 1), lay);
    for (int p = 1; p <= 6; ++p)
        blankPage(lay.Page_Rec(p, 1), lay);
    PageRecord &rec = lay.Page_Rec(1, 1);
    lay.Page_WinCount(1, 1) = 2;
    for (int w = 0; w < 2; ++w) {
        blankWindow(rec, w, lay);
        rec.WinLeft(w) = 100 + w;
        rec.WinTop(w) = 10;
    }
    rec.WinWidth(0) = win0Width;
    rec.WinHeight(0) = win0Height;
    rec.WinWidth(1) = 800;
    rec.WinHeight(1) = 600;
    lay.Win_FileCount(0, 1, 1) = int16_t(items);
    for (int k = 0; k < items; ++k) {
        const int slot = itemSlot(k, 0);
        blankItem(rec, slot, lay);
        setColumns(rec.FileInfo(slot), 1, 2, s("07"));
        rec.FilePath(slot) = QStringLiteral("/v/old%1.mp4").arg(k);
        rec.FileTitle(slot) = QStringLiteral("old%1").arg(k);
    }
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = int16_t(items > 0 ? items - 1 : 0);
    Tools_Add_TreePage(1);
    lay.Cur_Win = 0;
    lay.Cur_File = int16_t(items > 0 ? items - 1 : 0);
    lay.Cur_Layer = 1;
}

const ItemTexts &itemAt(int page, int win, int item)
{
    return std::as_const(layout()).Page_Rec(page, 1).peekItem(itemSlot(item, win));
}

QString nodeText(const QString &key)
{
    for (const TreeNode &n : treeModel().pageNodes)
        if (n.key == key)
            return n.text;
    return QString();
}

QStringList paths(const char *stem, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1%2.mp4").arg(s(stem)).arg(i);
    return out;
}

TEST(ItemAdder, FullWindowIsRefusedBeforeAnyDialog)
{
    makeLayout(30);
    Seen seen;
    seen.install();
    seen.files = paths("/v/n", 2);
    const ScreenLayout before = layout().screen(1);
    for (int16_t kind : {1, 3, 7, 0}) {
        SCOPED_TRACE(kind);
        seen.log.clear();
        seen.messages.clear();
        Tools_AddFile(kind);
        EXPECT_EQ(seen.log, (std::vector<std::string>{"message"}));
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_EQ(seen.messages[0], s("The mose files number is 30|Prompt Window"));
    }
    EXPECT_TRUE(layout().screen(1).sameDocument(before));
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

// Twelve videos into a window of 25: the first five become items 26 to 30,
// the other seven are dropped and that is said once; the video editor opens
// on the 30th item.
TEST(ItemAdder, MultipleSelectionStopsAtTheLimitAndSaysSoOnce)
{
    makeLayout(25);
    Seen seen;
    seen.install();
    seen.files = paths("/v/n", 12);
    Tools_AddFile(7);

    const LayoutState &lay = layout();
    ASSERT_EQ(seen.dialogs.size(), 1u);
    EXPECT_EQ(seen.dialogs[0].filter, Tools_AddFile_Filter(7));
    EXPECT_EQ(seen.dialogs[0].title, s("Fold File"));
    EXPECT_TRUE(seen.dialogs[0].initDir.isEmpty());
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 30);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(itemAt(1, 0, 25 + i).FilePath, QStringLiteral("/v/n%1.mp4").arg(i + 1));
        EXPECT_EQ(itemAt(1, 0, 25 + i).FileTitle, QStringLiteral("/v/n%1.mp4").arg(i + 1));
        EXPECT_EQ(columns(itemAt(1, 0, 25 + i).FileInfo, 1, 2), s("07"));
    }
    EXPECT_TRUE(itemAt(1, 0, 30).FilePath.isEmpty());
    EXPECT_EQ(seen.messages, (std::vector<QString>{s("The mose files number is 30|Prompt Window")}));
    EXPECT_EQ(lay.Cur_File, 29);
    EXPECT_EQ(play::Win_CurFile(0, 1, 1), 29);
    EXPECT_EQ(seen.draws, (std::vector<Draw>{{1, 1, 0, 29}}));
    ASSERT_EQ(seen.editors.size(), 1u);
    EXPECT_EQ(seen.editors[0].editor, s("QM_Opt_ToolsAvi"));
    EXPECT_EQ(nodeText(Tree_WinKey(1, 0)), s("01Win(30)"));
    EXPECT_EQ(lay.Screen_Modified[1], 1);
    EXPECT_EQ(screenRender(1).Screen_RtfReload, -1);
    EXPECT_EQ(lay.Cur_FileKind, s("07"));
    EXPECT_EQ(mainwin::view().Cur_FileKindShown, s("07"));
    EXPECT_EQ(treeModel().fileNodes.size(), 30u);
    EXPECT_EQ(treeModel().fileSelected, 30);
    // Message first, then the redraw and the editor.
    EXPECT_EQ(seen.log.back(), "editor");
}

// Three workbooks into the empty 800 x 600 window: the first takes the kind's
// values (and the large-window rule), the second inherits from the first and
// takes the kind's values again, the third inherits from the second.
TEST(ItemAdder, ThreeFilesIntoAnEmptyWindow)
{
    makeLayout(2);
    LayoutState &lay = layout();
    lay.Cur_Win = 1;
    lay.Cur_File = 0;
    Seen seen;
    seen.install();
    seen.files = QStringList{s("/x/a.xlsx"), s("/x/b.xls"), s("/x/c.xla")};
    Tools_AddFile(6);

    ASSERT_EQ(seen.dialogs.size(), 1u);
    const QString qt = mainwin::File_FilterToQt(seen.dialogs[0].filter);
    EXPECT_EQ(qt,
              s("EXCEL file(*.xlsx;*.xls;*.xla;*.xlm;*.xlt;*.xll) (*.xlsx *.xls *.xla *.xlm *.xlt *.xll);;"
                "all files(*.*) (*.*)"));
    EXPECT_EQ(lay.Win_FileCount(1, 1, 1), 3);
    QString info(200, u' ');
    info.replace(0, 11, s("06000FFFFFF"));
    info.replace(34, 10, s("0103000001"));
    info.replace(56, 4, s("1001"));
    QString move(50, u' ');
    move.replace(12, 4, s("0000"));
    move.replace(20, 6, s("000010"));
    move.replace(26, 4, s("0050"));
    move.replace(31, 2, s("00"));
    const QStringList files{s("/x/a.xlsx"), s("/x/b.xls"), s("/x/c.xla")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ItemTexts &it = itemAt(1, 1, i);
        EXPECT_EQ(it.FileInfo, info);
        EXPECT_EQ(it.FileMove, move);
        EXPECT_EQ(it.FileFont.left(23), s("Arial               023"));
        EXPECT_EQ(it.FilePath, files[i]);
    }
    EXPECT_EQ(lay.Cur_File, 2);
    EXPECT_EQ(seen.draws, (std::vector<Draw>{{1, 1, 1, 2}}));
    EXPECT_TRUE(seen.messages.empty());
    ASSERT_EQ(seen.editors.size(), 1u);
    EXPECT_EQ(seen.editors[0].editor, s("QM_Opt_ToolsExcel"));
    EXPECT_EQ(nodeText(Tree_WinKey(1, 1)), s("02Win(3)"));
    // The editor of the first item was hidden before the second and third.
    EXPECT_EQ(std::count(seen.log.begin(), seen.log.end(), "hide"), 2);
}

TEST(ItemAdder, CancelChangesNothing)
{
    struct Case {
        const char *name;
        int16_t kind;
        std::optional<QStringList> files;
        bool noDialog; // no open dialog installed
    };
    const std::vector<Case> cases = {
        {"cancelled", 7, std::nullopt, false},
        {"nothing chosen", 5, QStringList{}, false},
        {"empty names only", 9, QStringList{QString()}, false},
        {"no dialog", 15, QStringList{s("/p/a.ppt")}, true},
        {"picture chooser left empty", 3, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeLayout(3);
        Seen seen;
        seen.install();
        seen.files = c.files;
        if (c.noDialog)
            adder().hooks.Files_Open = nullptr;
        const ScreenLayout before = layout().screen(1);
        Tools_AddFile(c.kind);
        EXPECT_TRUE(layout().screen(1).sameDocument(before));
        EXPECT_EQ(layout().Screen_Modified[1], 0);
        EXPECT_EQ(layout().Cur_File, 2);
        EXPECT_TRUE(seen.messages.empty());
        EXPECT_TRUE(seen.editors.empty());
        EXPECT_TRUE(seen.draws.empty());
        EXPECT_EQ(seen.log.size(), c.noDialog ? 1u : 2u); // the gallery's close, the dialog
    }
}

// A page without windows gets one first; every item of the call goes into it.
TEST(ItemAdder, PageWithoutWindowsGetsOneFirst)
{
    makeLayout(1);
    LayoutState &lay = layout();
    lay.Cur_Page = 2;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    Tools_Add_TreeWin(2);
    Seen seen;
    seen.install();
    seen.files = QStringList{s("/m/a.mp3"), s("/m/b.mp3")};
    Tools_AddFile(9);

    EXPECT_EQ(lay.Page_WinCount(2, 1), 1);
    EXPECT_EQ(lay.Win_FileCount(0, 2, 1), 2);
    EXPECT_EQ(lay.Cur_Page, 2);
    EXPECT_EQ(lay.Cur_Win, 0);
    EXPECT_EQ(lay.Cur_File, 1);
    const PageRecord &rec = std::as_const(lay).Page_Rec(2, 1);
    EXPECT_EQ(QRect(rec.WinLeft(0), rec.WinTop(0), rec.WinWidth(0), rec.WinHeight(0)),
              QRect(20, 20, 960, 540));
    EXPECT_EQ(itemAt(2, 0, 0).FilePath, s("/m/a.mp3"));
    EXPECT_EQ(itemAt(2, 0, 1).FilePath, s("/m/b.mp3"));
    EXPECT_EQ(treeModel().pageSelected, Tree_WinKey(2, 0));
    EXPECT_EQ(nodeText(Tree_WinKey(2, 0)), s("01Win(2)"));
    EXPECT_EQ(seen.draws, (std::vector<Draw>{{1, 2, 0, 1}}));
    ASSERT_EQ(seen.editors.size(), 1u);
    EXPECT_EQ(seen.editors[0].editor, s("QM_Opt_ToolsAvi"));
}

// The item paste: kind 0 makes a blank slot without a dialog or an editor,
// which the paste then overwrites from the item clipboard.
TEST(ItemAdder, KindZeroGivesTheItemPasteABlankSlot)
{
    makeLayout(3, 800, 600);
    LayoutState &lay = layout();
    PageRecord &rec = lay.Page_Rec(1, 1);
    rec.FileText(itemSlot(1, 0)) = s("copied");
    setColumns(rec.FileMove(itemSlot(1, 0)), 1, 4, s("0305"));
    UseFile_Copy(1, 1, 0, 1);
    Seen seen;
    seen.install();
    Tools_AddFile(0);

    EXPECT_TRUE(seen.dialogs.empty());
    EXPECT_TRUE(seen.chooser.empty());
    EXPECT_TRUE(seen.editors.empty());
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 4);
    EXPECT_EQ(lay.Cur_File, 3);
    const ItemTexts &slot = itemAt(1, 0, 3);
    EXPECT_EQ(columns(slot.FileInfo, 1, 11), s("01000000001")); // the item tree's "01" over "00"
    EXPECT_EQ(lay.Cur_FileKind, s("00"));
    EXPECT_EQ(mainwin::view().Cur_FileKindShown, s("00"));
    // The previous kind (07) is not 0: the large-window rule, no stay time.
    EXPECT_EQ(columns(slot.FileMove, 13, 4), s("0000"));
    EXPECT_EQ(columns(slot.FileMove, 27, 4), s("0050"));
    EXPECT_EQ(columns(slot.FileMove, 21, 6), s("      "));
    EXPECT_EQ(seen.draws, (std::vector<Draw>{{1, 1, 0, 3}}));

    UseFile_Paste(1, 1, 0, 3);
    EXPECT_EQ(itemAt(1, 0, 3).FileText, s("copied"));
    EXPECT_EQ(columns(itemAt(1, 0, 3).FileMove, 1, 4), s("0305"));
}

// What each kind asks for and opens, on the adder's own run.
TEST(ItemAdder, EveryKindOpensItsEditor)
{
    struct Case {
        int16_t kind;
        bool dialog;
        const char *editor;
    };
    const std::vector<Case> cases = {
        {1, false, "QM_Edit_Font"},
        {2, false, "QM_Opt_ToolsRtf"},
        {3, false, "QM_Opt_ToolsRtf"},
        {5, true, "QM_Opt_ToolsWord"},
        {6, true, "QM_Opt_ToolsExcel"},
        {7, true, "QM_Opt_ToolsAvi"},
        {8, true, "QM_Opt_ToolsAvi"},
        {9, true, "QM_Opt_ToolsAvi"},
        {10, false, "QM_Opt_ToolsTime"},
        {11, false, ""},
        {12, false, "QM_Opt_ToolsCapture"},
        {13, false, "QM_Opt_ToolsIEWeb"},
        {14, false, "QM_Opt_ToolsTable"},
        {15, true, "QM_Opt_ToolsPoint"},
        {16, false, "QM_Opt_ToolsAccess"},
        {17, false, "QM_Opt_ToolsOrder"},
        {18, false, "QM_Edit_Font"},
        {19, false, "QM_Opt_ToolsTable"},
        {20, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        makeLayout(1);
        Seen seen;
        seen.install();
        seen.files = QStringList{s("/f/one")};
        seen.pictures = s("001/p/a.jpg");
        mainwin::view().Cur_FileKindShown = s("01");
        Tools_AddFile(c.kind);
        EXPECT_EQ(seen.dialogs.size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 2);
        EXPECT_EQ(mainwin::view().Cur_FileKindShown, Item_KindText(c.kind));
        EXPECT_EQ(seen.draws.size(), 1u);
        if (*c.editor) {
            ASSERT_EQ(seen.editors.size(), 1u);
            EXPECT_EQ(seen.editors[0], Tools_AddFile_Editor(c.kind, 200));
            EXPECT_EQ(seen.editors[0].editor, s(c.editor));
        } else {
            EXPECT_TRUE(seen.editors.empty());
        }
        // The editor shown before was hidden first.
        ASSERT_FALSE(seen.log.empty());
        EXPECT_EQ(std::count(seen.log.begin(), seen.log.end(), "hide"), 1);
        if (c.kind == 12) {
            EXPECT_EQ(itemAt(1, 0, 1).FilePath, s("TV/Video"));
            EXPECT_EQ(itemAt(1, 0, 1).FileTitle, s("TV/Video"));
        }
    }
}

TEST(ItemAdder, EditorExtraSteps)
{
    struct Case {
        int16_t kind;
        int32_t height;
        EditorExtra extra;
        const char *text;
        int16_t size;
        int32_t colour;
    };
    const std::vector<Case> cases = {
        {1, 200, EditorExtra::SelectAllText, "", 0, 0},
        {2, 32, EditorExtra::RichEnterWord, "Enter the word", 23, 16777215},
        {2, 31, EditorExtra::RichEnterWord, "Enter the word", 12, 16777215},
        {3, 32, EditorExtra::RichEmpty, "", 23, 255},
        {3, 31, EditorExtra::RichEmpty, "", 12, 255},
        {4, 200, EditorExtra::None, "", 0, 0},
        {13, 200, EditorExtra::SelectAddress, "", 0, 0},
        {16, 200, EditorExtra::DatabaseSourceTab, "", 0, 0},
        {17, 200, EditorExtra::FocusProgramPath, "", 0, 0},
        {18, 200, EditorExtra::TextFieldPanel, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.height));
        const EditorOpen e = Tools_AddFile_Editor(c.kind, c.height);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.extra, c.extra);
        EXPECT_EQ(e.text, s(c.text));
        EXPECT_EQ(e.fontSize, c.size);
        EXPECT_EQ(e.colour, c.colour);
    }
    for (int16_t k : {0, 11, 20, 21})
        EXPECT_TRUE(Tools_AddFile_Editor(k, 100).editor.isEmpty()) << k;
}

// A text file's content becomes the item's text, also when the editor opens;
// a file that cannot be read is reported by its loader and the item stays.
TEST(ItemAdder, TextFileItemsLoadTheirFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(s("a.txt"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first line\r\nsecond");
    }
    const QString missing = dir.filePath(s("gone.txt"));
    makeLayout(1);
    Seen seen;
    seen.install();
    seen.files = QStringList{missing, good};
    Tools_AddFile(4);

    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 3);
    EXPECT_TRUE(itemAt(1, 0, 1).FileText.isEmpty());
    EXPECT_EQ(itemAt(1, 0, 2).FileText, s("first line\r\nsecond"));
    EXPECT_EQ(seen.textAtEditor, s("first line\r\nsecond"));
    ASSERT_EQ(seen.messages.size(), 1u); // the loader's report of the missing file
    EXPECT_TRUE(seen.messages[0].contains(missing));
    ASSERT_EQ(seen.editors.size(), 1u);
    EXPECT_EQ(seen.editors[0].editor, s("QM_Edit_Font"));
}

TEST(ItemAdder, PicturesComeFromTheFileChooser)
{
    makeLayout(1);
    Seen seen;
    seen.install();
    seen.pictures = s("002/p/a.jpg\x01/p/b.gif");
    Tools_AddFile(3);
    ASSERT_EQ(seen.chooser.size(), 1u);
    EXPECT_EQ(seen.chooser[0], Tools_AddFile_Filter(3) + s("|Fold File|"));
    EXPECT_TRUE(seen.dialogs.empty());
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 2);
    EXPECT_EQ(itemAt(1, 0, 1).FilePic, s("002/p/a.jpg\x01/p/b.gif"));
    EXPECT_TRUE(itemAt(1, 0, 1).FilePath.isEmpty());
}

// The page template gallery ends its editing before any dialog opens.
TEST(ItemAdder, TemplateGalleryClosesBeforeTheDialog)
{
    makeLayout(1);
    Seen seen;
    seen.install();
    seen.files = QStringList{s("/a.swf")};
    Tools_AddFile(8);
    ASSERT_GE(seen.log.size(), 2u);
    EXPECT_EQ(seen.log[0], "template");
    EXPECT_EQ(seen.log[1], "dialog");
}

TEST(ItemAdder, FiltersOfTheDialogKinds)
{
    for (int16_t k : {3, 4, 5, 6, 7, 8, 9, 15}) {
        SCOPED_TRACE(k);
        const QString f = Tools_AddFile_Filter(k);
        EXPECT_TRUE(f.endsWith(s("all files(*.*)|*.*|")));
        EXPECT_TRUE(mainwin::File_FilterToQt(f).endsWith(s(";;all files(*.*) (*.*)")));
        EXPECT_FALSE(f.contains(s("*.*.")));
    }
    for (int16_t k : {0, 1, 2, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20})
        EXPECT_TRUE(Tools_AddFile_Filter(k).isEmpty()) << k;
    EXPECT_EQ(Tools_AddFile_Filter(4), s("text file(*.txt)|*.txt|all files(*.*)|*.*|"));
    EXPECT_EQ(mainwin::File_FilterToQt(Tools_AddFile_Filter(9)).split(s(";;")).size(), 5);
    EXPECT_TRUE(mainwin::File_FilterToQt(Tools_AddFile_Filter(7))
                    .startsWith(s("multimedia file (*.dat *.vob *.avi *.rm *.rmvb")));
}

// A selection that names no window of the page, or a damaged count: said,
// nothing changed, no dialog.
TEST(ItemAdder, BadSelectionsChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void()> damage;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"window beyond the page's", [] { layout().Cur_Win = 2; },
         "The selected window does not exist on this page; nothing was changed.|Error Prompt"},
        {"negative window", [] { layout().Cur_Win = -1; },
         "The selected window does not exist on this page; nothing was changed.|Error Prompt"},
        {"item count beyond the slots", [] { layout().Win_FileCount(0, 1, 1) = 40; },
         "The layout of this screen holds a page, window or item count beyond its limits; nothing was "
         "changed.|Error Prompt"},
        {"window count beyond the slots", [] { layout().Page_WinCount(1, 1) = 31; },
         "The layout of this screen holds a page, window or item count beyond its limits; nothing was "
         "changed.|Error Prompt"},
        {"no such screen", [] { layout().Cur_Screen = 2; },
         "The current screen does not exist; nothing was changed.|Error Prompt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeLayout(2);
        Seen seen;
        seen.install();
        seen.files = QStringList{s("/a.mp4")};
        c.damage();
        const ScreenLayout before = layout().screen(1);
        Tools_AddFile(7);
        EXPECT_EQ(seen.messages, (std::vector<QString>{s(c.message)}));
        EXPECT_TRUE(seen.dialogs.empty());
        EXPECT_TRUE(layout().screen(1).sameDocument(before));
        EXPECT_EQ(layout().Screen_Modified[1], 0);
    }
}

// A failure inside the call: what was written before stays (the first item
// complete, the second slot appended), neither the redraw nor the editor
// follows, and the error is said with text 1 as title.
TEST(ItemAdder, AFailureKeepsWhatWasWrittenAndSaysSo)
{
    makeLayout(1);
    Seen seen;
    seen.install();
    seen.files = paths("/v/f", 3);
    int hides = 0;
    adder().hooks.Editor_Hide = [&] {
        if (++hides == 2)
            throw std::runtime_error("the editor would not close");
        mainwin::view().Cur_FileKindShown.clear();
    };
    mainwin::view().Cur_FileKindShown = s("01");
    Tools_AddFile(7);

    const LayoutState &lay = layout();
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 3);
    EXPECT_EQ(itemAt(1, 0, 1).FileTitle, s("/v/f1.mp4"));
    EXPECT_EQ(columns(itemAt(1, 0, 1).FileInfo, 31, 24), QString(24, u'0'));
    EXPECT_EQ(itemAt(1, 0, 2).FilePath, s("/v/f2.mp4"));
    EXPECT_TRUE(itemAt(1, 0, 3).FilePath.isEmpty());
    EXPECT_EQ(seen.messages, (std::vector<QString>{s("the editor would not close|Error Prompt")}));
    EXPECT_TRUE(seen.draws.empty());
    EXPECT_TRUE(seen.editors.empty());
}

// One item of every kind, written as a document and read back: the same layout.
TEST(ItemAdder, ItemsOfEveryKindSurviveADocumentWriteAndRead)
{
    makeLayout(0);
    LayoutState &lay = layout();
    lay.Cur_Win = 1;
    lay.Cur_File = 0;
    Seen seen;
    seen.install();
    seen.pictures = s("001/p/a.jpg");
    for (int16_t kind = 0; kind <= 20; ++kind) {
        seen.files = QStringList{QStringLiteral("/f/kind%1.bin").arg(kind)};
        Tools_AddFile(kind);
    }
    ASSERT_EQ(lay.Win_FileCount(1, 1, 1), 21);
    EXPECT_TRUE(itemAt(1, 1, 16).FileFont.isEmpty()); // the database item
    DocScreenFields fields = lay.doc;
    doc::putScreenSize(fields.Doc_ScreenText, QSize(1920, 1080));
    const QByteArray bytes = doc::writeDocument(lay.screen(1), fields, doc::WriteOptions());
    ScreenLayout back;
    const doc::ReadResult r = doc::readDocument(bytes, doc::ReadOptions(), back, fields);
    ASSERT_TRUE(r.ok()) << r.errText.toStdString();
    // The reader has Word and Excel pages rendered again (FileInfo 56 "0").
    for (int i : {5, 6}) {
        QString &info = back.page(1).FileInfo(itemSlot(i, 1));
        EXPECT_EQ(columns(info, 56, 1), s("0"));
        setColumns(info, 56, 1, s(" "));
    }
    // It pads the database item's empty font block to its width.
    QString &dbFont = back.page(1).FileFont(itemSlot(16, 1));
    EXPECT_EQ(dbFont, QString(100, u' '));
    dbFont.clear();
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        const ItemTexts &a = itemAt(1, 1, i);
        const ItemTexts &b = back.page(1).peekItem(itemSlot(i, 1));
        EXPECT_EQ(a.FileInfo, b.FileInfo);
        EXPECT_EQ(a.FileMove, b.FileMove);
        EXPECT_EQ(a.FilePath, b.FilePath);
        EXPECT_EQ(a.FileText, b.FileText);
        EXPECT_EQ(a.FilePic, b.FilePic);
        EXPECT_EQ(a.FileFont, b.FileFont);
        EXPECT_EQ(a.FileTitle, b.FileTitle);
    }
    EXPECT_TRUE(back.sameDocument(lay.screen(1)));
}

} // namespace
