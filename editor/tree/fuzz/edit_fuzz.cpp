// Fuzz target of the layout editor: a document read from any bytes is
// edited as an operator would: the page tree and the item tree of every
// window are built, and a run of steps chosen by the input (tree clicks,
// selections as the canvas makes them, adding pages and windows, deleting,
// moving, copying, cutting and pasting, the property, timing, text and
// rich-text editors loading the selection and taking an edit) runs on it.
// After every step the layout must keep its invariants, and a step on a play
// page must leave the four function pages as they were behind the last play
// page.
#include "editor/frame/itemframe.h"
#include "editor/text/fontedit.h"
#include "editor/text/rtfedit.h"
#include "editor/tree/adder.h"
#include "editor/tree/apply.h"
#include "editor/tree/clipboard.h"
#include "editor/tree/modetime.h"
#include "editor/tree/optmode_model.h"
#include "editor/tree/structure.h"
#include "editor/tree/treemodel.h"
#include "layout/document.h"
#include "layout/fuzz/fuzzdoc.h"
#include "layout/invariants.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "platform/context.h"
#include "screens/canvasgeom.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "tests/support/fuzzcontext.h"

#include <QByteArray>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSize>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace qm;

namespace {

[[noreturn]] void broken(const std::string &step, const QStringList &what)
{
    std::fprintf(stderr, "reader_fuzz: after %s the layout is broken:\n%s\n", step.c_str(),
                 what.join(u'\n').toLocal8Bit().constData());
    std::abort();
}

// The steps' choices, drawn from the input so that every run reproduces.
class Choices {
public:
    explicit Choices(QByteArrayView bytes)
    {
        for (char c : bytes)
            state_ = (state_ ^ uint8_t(c)) * 1099511628211ull;
    }
    // 0 .. n - 1 (0 when n is not positive).
    int below(int n)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return n > 0 ? int((state_ >> 33) % uint64_t(n)) : 0;
    }

private:
    uint64_t state_ = 14695981039346656037ull;
};

ScreenLayout &screen1()
{
    return layout().screen(1);
}

void checkAfter(const std::string &step, const ScreenLayout &before, bool onPlayPage)
{
    const ScreenLayout &now = screen1();
    if (const QStringList bad = Layout_Invariants(now); !bad.isEmpty())
        broken(step, bad);
    if (onPlayPage) {
        if (const QStringList bad = Layout_FunctionPagesKept(before, now); !bad.isEmpty())
            broken(step, bad);
    }
}

// The page tree and the item tree of every window the tree shows.
void buildTrees()
{
    using namespace qm::editor;
    const ScreenLayout &l = screen1();
    Tools_Add_TreePage(1);
    for (int p = 0; p <= l.Screen_PageCount + 3 && p < PageSlots; ++p) {
        const int wins = std::clamp<int>(l.Page_WinCount[size_t(p)], 0, Max_Win);
        for (int w = 0; w < wins; ++w)
            Tree_FileNodes(1, int16_t(p), int16_t(w));
    }
}

// A press, hover and drag on the canvas of the current page at a zoom and
// places chosen by the input (wild ones included), written into the record
// as the canvas writes it.
std::string canvasStep(Choices &c)
{
    using namespace qm::screens;
    LayoutState &lay = layout();
    const double zooms[] = {0.1, 0.5, 1.0, 1.25, 2.0};
    const double zoom = zooms[c.below(5)];
    const int16_t page = lay.Cur_Page;
    if (page < 0 || page >= PageSlots)
        return "a canvas step beyond the pages";
    CanvasPage pg =
        Canvas_PageOf(lay, 1, page, zoom, mainwin::cfg().Cur_ScreenWidth, mainwin::cfg().Cur_ScreenHeight);
    pg.curWin = lay.Cur_Win;
    auto place = [&c]() -> double {
        const double wild[] = {-40000.0, -1.0, 0.0, 1e9, 65535.5};
        return c.below(4) == 0 ? wild[c.below(5)] : double(c.below(2200)) + 0.5 * c.below(2);
    };
    const double x = place(), y = place();
    const int hit = Canvas_PressHit(pg, x, y, c.below(2) == 1);
    if (hit >= 0) {
        Canvas_PressToFront(pg, hit);
        lay.Cur_Win = int16_t(hit);
        pg.curWin = hit;
    }
    const ZoomRect r = pg.rect(pg.curWin);
    const int16_t hover = Canvas_HoverHit(r, x, y);
    Canvas_HoverPointer(hover);
    const CanvasPos to = Canvas_Clamp(place(), place(), pg.G(), pg.K());
    const EdgeHit edge = Canvas_TemplateEdge(pg, to.x, to.y);
    if (edge.win >= 0)
        Canvas_LineJump(pg, edge.win, edge.hit, to.x, to.y);
    Canvas_FilePanel(lay.Cur_File, 31, page, lay.Screen_PageCount(1));
    Canvas_WinPanel(pg.curWin, int32_t(pg.wins.size()), r.L, r.T, r.W, r.H);
    if (pg.curWin < 0 || pg.curWin >= int(pg.wins.size()) || pg.wins[size_t(pg.curWin)].locked)
        return "a canvas press without a drag";
    PageRecord &rec = lay.Page_Rec(page, 1);
    const int w = pg.curWin;
    const int16_t handle = int16_t(c.below(9));
    if (handle == 0) {
        const MoveResult m = Canvas_Move(pg, to.x, to.y, Canvas_R(x), Canvas_R(y));
        if (m.changed) {
            rec.WinLeft(w) = m.recLeft;
            rec.WinTop(w) = m.recTop;
        }
        return "a canvas move at zoom " + std::to_string(zoom);
    }
    const ResizeResult z = Canvas_Resize(pg, handle, to.x, to.y, Canvas_R(x), Canvas_R(y));
    if (z.leftSet)
        rec.WinLeft(w) = z.recLeft;
    if (z.topSet)
        rec.WinTop(w) = z.recTop;
    if (z.widthChanged)
        rec.WinWidth(w) = z.recWidth;
    if (z.heightChanged)
        rec.WinHeight(w) = z.recHeight;
    return "a canvas resize by handle " + std::to_string(handle) + " at zoom " + std::to_string(zoom);
}

// The property dialog, the page timing dialog and the text item editor load
// the selection and take an edit chosen by the input; the item adder adds an
// item of a kind chosen by the input (its file dialog answering with files
// that do not exist, or cancelled).
std::string dialogStep(Choices &c)
{
    using namespace qm::editor;
    static const char *const values[] = {"7", "150",        "-5",         "12345",   "0",
                                         "",  "abc",        "99:99:99",   "120(2m)", "00:00:01",
                                         "1", "2147483648", "-2147483649"};
    const int what = c.below(6);
    if (what == 5) {
        // The rich-text editor loads the current item (junk text included),
        // takes one command and stores.
        LayoutState &lay = layout();
        const int slot =
            itemSlot(std::clamp<int>(lay.Cur_File, 0, Max_File), std::clamp<int>(lay.Cur_Win, 0, Max_Win));
        lay.Cur_FileKind = columns(std::as_const(lay).Page_Rec(lay.Cur_Page, 1).FileInfo(slot), 1, 2);
        Rtf_LIST_UpDn();
        const int handler = c.below(6);
        const QString v = QString::fromLatin1(values[c.below(13)]);
        switch (handler) {
        case 0:
            Rtf_FontSize(v);
            break;
        case 1:
            Rtf_ToolbarOpt(int16_t(c.below(16)), c.below(2) == 1);
            break;
        case 2:
            Rtf_ComboNo_Store(v);
            break;
        case 3:
            Rtf_VPlace(int16_t(4 + c.below(3)));
            break;
        case 4:
            Rtf_Page_Next();
            break;
        default:
            Rtf_Change();
            break;
        }
        return "a rich-text editor command " + std::to_string(handler) + " value \"" + v.toStdString() + "\"";
    }
    if (what == 4) {
        LayoutState &lay = layout();
        const int slot =
            itemSlot(std::clamp<int>(lay.Cur_File, 0, Max_File), std::clamp<int>(lay.Cur_Win, 0, Max_Win));
        lay.Cur_FileKind = columns(std::as_const(lay).Page_Rec(lay.Cur_Page, 1).FileInfo(slot), 1, 2);
        FontEdit_Load();
        const int handler = c.below(9);
        const QString v = QString::fromLatin1(values[c.below(13)]);
        switch (handler) {
        case 0:
            FontEdit_SizeCommit(v);
            break;
        case 1:
            FontEdit_SpacingChanged();
            FontEdit_SpacingCommit(int16_t(c.below(2)), v);
            break;
        case 2:
            FontEdit_Style(FontCol::Bold + c.below(3), c.below(2) == 1);
            break;
        case 3:
            FontEdit_Align(int16_t(c.below(3)));
            break;
        case 4:
            FontEdit_Option(int16_t(c.below(7)));
            break;
        case 5:
            FontEdit_TextChanged(v + QStringLiteral("\n") + v);
            break;
        case 6:
            FontEdit_FontCommit(v);
            break;
        case 7:
            FontEdit_PageNext();
            break;
        default:
            FontEdit_PagePrev();
            break;
        }
        return "a text editor edit " + std::to_string(handler) + " value \"" + v.toStdString() + "\"";
    }
    if (what == 0) {
        OptMode_LIST_UpDn();
        const auto control = OptCtl(c.below(16));
        const auto index = int16_t(c.below(14));
        const auto event = OptEvent(c.below(7));
        const char *v = values[c.below(13)];
        OptMode_Edit(control, index, event, QString::fromLatin1(v));
        return "a property edit of control " + std::to_string(int(control)) + "(" + std::to_string(index) +
               ") event " + std::to_string(int(event)) + " value \"" + v + "\"";
    }
    if (what == 1) {
        ModeTime_Load();
        const auto control = ModeTimeControl(c.below(4));
        const auto index = int16_t(c.below(9));
        const int32_t value = int32_t(c.below(140)) - 5;
        ModeTime_Click(control, index, value);
        return "a page timing click of control " + std::to_string(int(control)) + "(" +
               std::to_string(index) + ") value " + std::to_string(value);
    }
    if (what == 3) {
        // Batch apply: some boxes of some tab ticked, a scope, and now and
        // then an undo.
        ApplyState &a = apply();
        Apply_LIST_UpDn();
        SSTabPage_Click(int16_t(c.below(Apply_TabCount)));
        for (auto &tab : a.Checked)
            for (bool &box : tab)
                box = c.below(3) == 0;
        const auto scope = int16_t(c.below(3));
        Apply_Do(scope);
        const int undos = c.below(4);
        for (int i = 0; i < undos; ++i)
            Apply_Undo();
        return "a batch apply of tab " + std::to_string(a.Tab) + " with scope " + std::to_string(scope) +
               " and " + std::to_string(undos) + " undos";
    }
    const int files = c.below(4);
    adder().hooks.Files_Open = [files](const AddFileDialog &) -> std::optional<QStringList> {
        if (files == 0)
            return std::nullopt;
        QStringList l;
        for (int i = 0; i < files * 5; ++i)
            l << QStringLiteral("/nonexistent/file %1.txt").arg(i);
        return l;
    };
    const auto kind = int16_t(c.below(23) - 1);
    Tools_AddFile(kind);
    return "adding an item of kind " + std::to_string(kind) + " with " + std::to_string(files * 5) + " files";
}

// One step of the operator, chosen by the input; command is set for the
// structure and clipboard commands (the steps that must leave the function
// pages alone while a play page is current: a click or a rebuild of a
// function page's item tree writes generated names into its items).
std::string editStep(Choices &c, bool &command)
{
    using namespace qm::editor;
    LayoutState &lay = layout();
    TreeModelState &m = treeModel();
    const int pages = lay.Screen_PageCount(1);
    const int pick = c.below(14);
    command = pick >= 3 && pick <= 10;
    switch (pick) {
    case 0: {
        if (m.pageNodes.empty())
            return "a click on an empty page tree";
        const TreeNode &n = m.pageNodes[size_t(c.below(int(m.pageNodes.size())))];
        TreeViewPage_NodeClick(n.key);
        return "a click on page-tree node " + n.key.toStdString();
    }
    case 1: {
        const int pos = c.below(int(m.fileNodes.size()) + 2);
        TreeViewFile_NodeClick(int16_t(pos));
        return "a click on item-tree node " + std::to_string(pos);
    }
    case 2: {
        // A selection as the canvas, the menus and the page spin make it: any
        // page slot in use, any window and item slot (a delete leaves the
        // numbers beyond the end until the next rebuild).
        lay.Cur_Page = int16_t(c.below(pages + 5));
        lay.Cur_Win = int16_t(c.below(WinSlots));
        lay.Cur_File = int16_t(c.below(ItemsPerWin));
        lay.Cur_SelSource = int16_t(c.below(3));
        lay.Cur_SelLevel = int16_t(c.below(3));
        return "a selection of page " + std::to_string(lay.Cur_Page) + " window " +
               std::to_string(lay.Cur_Win) + " item " + std::to_string(lay.Cur_File);
    }
    case 3:
        Tools_AddPage(1);
        return "adding a page";
    case 4:
        Tools_AddWin();
        return "adding a window";
    case 5:
        sys().Sys_WorkMode = c.below(4) == 0 ? 9 : 1;
        Tools_Del();
        return "a delete";
    case 6: {
        const int d = c.below(4);
        Tools_Move(int16_t(d));
        return "a move in direction " + std::to_string(d);
    }
    case 7: {
        const int level = c.below(4);
        level == 3 ? Clip_Copy() : Clip_Copy(ClipLevel(level));
        return "a copy at level " + std::to_string(level);
    }
    case 8: {
        const int level = c.below(4);
        level == 3 ? Clip_Cut() : Clip_Cut(ClipLevel(level));
        return "a cut at level " + std::to_string(level);
    }
    case 9:
    case 10: {
        const int level = c.below(4);
        level == 3 ? Clip_Paste() : Clip_Paste(ClipLevel(level));
        return "a paste at level " + std::to_string(level);
    }
    case 11:
        return canvasStep(c);
    case 12:
        return dialogStep(c);
    default:
        buildTrees();
        return "a rebuild of the trees";
    }
}

// Reads the layout into screen 1 of a fresh program state and edits it.
void editLayout(const ScreenLayout &read, QSize size, QByteArrayView bytes)
{
    qm::fuzz::Fuzz_ResetContext();
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.setScreen(1, std::make_unique<ScreenLayout>(read));
    lay.Cur_Screen = 1;
    lay.Cur_Page = read.Screen_PageCount > 0 ? 1 : 0;
    mainwin::cfg().Cur_ScreenWidth = size.isValid() ? size.width() : 1024;
    mainwin::cfg().Cur_ScreenHeight = size.isValid() ? size.height() : 768;
    // The questions are answered Yes and the messages go nowhere.
    mainwin::fileHooks().Message = [](const QString &, const QString &, int32_t) {};
    mainwin::fileHooks().Ask = [](const mainwin::Question &) { return mainwin::Answer::Yes; };
    editor::treeModel().hooks.Tree_Error = [](const QString &, bool) {};
    msgBox().show = [](const QString &, const QString &, int32_t) {};

    if (const QStringList bad = Layout_Invariants(screen1()); !bad.isEmpty())
        broken("reading the document", bad);
    ScreenLayout before = screen1();
    buildTrees();
    checkAfter("building the trees", before, false);

    // QM_FUZZ_TRACE=1 lists the steps (to follow a failing input).
    const bool trace = qEnvironmentVariableIsSet("QM_FUZZ_TRACE");
    Choices c(bytes);
    // Three steps an input: each step copies and compares the whole layout.
    for (int i = 0; i < 3; ++i) {
        before = screen1();
        const bool onPlayPage = lay.Cur_Page >= 0 && lay.Cur_Page <= before.Screen_PageCount;
        bool command = false;
        const std::string step = editStep(c, command);
        if (trace)
            std::fprintf(stderr, "step %d: %s -> pages %d, page %d window %d item %d\n", i, step.c_str(),
                         int(lay.Screen_PageCount(1)), int(lay.Cur_Page), int(lay.Cur_Win),
                         int(lay.Cur_File));
        const bool stillOnPlayPage = lay.Cur_Page >= 0 && lay.Cur_Page <= lay.Screen_PageCount(1);
        checkAfter("step " + std::to_string(i) + ", " + step, before,
                   command && onPlayPage && stillOnPlayPage);
    }
    qm::fuzz::Fuzz_ResetContext();
}

} // namespace

// Fontconfig keeps its caches until the process ends (Qt never releases them).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The editor's state holds the renderer's picture boxes, which need the
    // Gui application (offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    // The font database and fontconfig keep what they load at first use: load
    // it here, outside the inputs' leak checks.
    QFontDatabase::families();
    editor::Tree_OptTab();
    qm::fuzz::Fuzz_ResetContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QSize screen = fuzz::Fuzz_ScreenOf(size);
    ScreenLayout read;
    DocScreenFields fields;
    if (!fuzz::Fuzz_ReadDocument(bytes, screen, read, fields).ok())
        return 0;
    editLayout(read, screen, bytes);
    return 0;
}
