/*
 * Adds new items of one kind to the current window of the current page, from the limit checks and
 * file choice to the item's record, the trees, the redraw and the opening of an editor.
 * Tools_AddFile is the guarded entry: it runs addFile, which asks choose for the paths and makes
 * one item for each. The current screen, page, window and item in layout() are shared state, and
 * each new item becomes the current one, so the steps after the loop act on the last item made.
 * Dialogs and editors are reached through hooks that may be unset, so each is tested before it is
 * called.
 */
#include "editor/tree/adder.h"

#include "editor/tree/defaults.h"
#include "editor/tree/structure.h"
#include "editor/tree/treemodel.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace qm::editor {

// The state lives in the program context, so a hook installed through this reference is the one
// that choose and addFile find later.
AdderState &adder()
{
    return ctx().get<AdderState>();
}

namespace {

enum : int32_t {
    Text_NoWindow = 30091, // the selected window does not exist on the page
    Text_BadCount = 30093, // a count of the layout beyond its limits
    Text_NoScreen = 30094, // the current screen does not exist
};

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The platform's standard modal box; the program's own where the window has
// installed none.
void standardMessage(const QString &msg, const QString &title)
{
    // The two calls take their arguments in a different order: the hook wants the title second,
    // the program's own box wants it last.
    if (auto &h = mainwin::fileHooks().Message)
        h(msg, title, MB_Warning);
    else
        QM_ProPlay_MsgBox_Info(msg, MB_Warning, title);
}

void limitMessage()
{
    standardMessage(text(47) + QString::number(Max_File), text(7));
}

QString allFiles()
{
    // The closing bar is part of the text. Filters are label and pattern pairs parted by bars, and
    // this pair is put last in each list.
    return text(432) + QStringLiteral("(*.*)|*.*|");
}

// One name after another from what the operator chose.
struct Choice {
    QStringList paths; // one entry per item to make
    QString pictures;  // kind 3: the chooser's counted list
};

// The drawing rectangle of a window in a layer of a screen; the window's own
// rectangle where the screen tables hold none for it.
QRect drawRect(int16_t s, int16_t layer, int16_t w, const PageRecord &rec)
{
    // Falls back to the page record unless all four tables reach screen s and both layer and
    // window are in range. The tables are sized separately, so each is tested before it is
    // indexed.
    const ScreenTables &t = screenTables();
    const auto has = [&](const std::vector<WinLayerTable<int32_t>> &v) {
        return s >= 0 && size_t(s) < v.size();
    };
    if (layer >= 0 && layer < LayerCount && w >= 0 && w < WinTableSlots && has(t.Win_DrawLeft) &&
        has(t.Win_DrawTop) && has(t.Win_DrawWidth) && has(t.Win_DrawHeight))
        return QRect(t.Win_DrawLeft[size_t(s)][size_t(layer)][size_t(w)],
                     t.Win_DrawTop[size_t(s)][size_t(layer)][size_t(w)],
                     t.Win_DrawWidth[size_t(s)][size_t(layer)][size_t(w)],
                     t.Win_DrawHeight[size_t(s)][size_t(layer)][size_t(w)]);
    return QRect(rec.WinLeft(w), rec.WinTop(w), rec.WinWidth(w), rec.WinHeight(w));
}

// Step 11: the window's node in the page tree shows its new item count.
void winNodeText(int16_t page, int16_t win, int16_t count)
{
    // The node is found by key and its text is built anew. Window 0 with 3 items reads "01", then
    // text 417, then "(3)". If the page tree has no such node, nothing changes.
    const QString key = Tree_WinKey(page, win);
    for (TreeNode &n : treeModel().pageNodes) {
        if (n.key == key) {
            n.text = zeroPadded(win + 1, 2) + text(417) + QLatin1Char('(') + QString::number(count) +
                     QLatin1Char(')');
            return;
        }
    }
}

void loadTextFile(int16_t s, int16_t page, int16_t win, int16_t item)
{
    // The call needs a flag argument; its value afterwards is not used here.
    int16_t flag = 0;
    QM_Program_Item_TextFile(s, 1, page, win, item, flag);
}

// What the operator chose for the kind; nothing when cancelled.
std::optional<Choice> choose(int16_t kind)
{
    Choice c;
    // Kind 3 puts the whole choice into a single item: the list goes into pictures, and one empty
    // path makes the loop in addFile run once. Five pictures give one item, whereas five files of
    // kind 4 give five.
    if (kind == 3) {
        auto &chooser = mainwin::menuCmdHooks().QM_FileChoose;
        const QString list = chooser ? chooser(Tools_AddFile_Filter(3), text(430), QString()) : QString();
        // An unset chooser hook also ends here, since it yields an empty list, and counts as a
        // cancel.
        if (list.isEmpty())
            return std::nullopt;
        c.pictures = list;
        c.paths << QString();
        return c;
    }
    const QString filter = Tools_AddFile_Filter(kind);
    // Kinds without a filter need no file dialog. They get one path from Item_PathText and so
    // always make one item.
    if (filter.isEmpty()) {
        c.paths << Item_PathText(kind);
        return c;
    }
    AddFileDialog d;
    d.filter = filter;
    d.title = text(430);
    auto &open = adder().hooks.Files_Open;
    const std::optional<QStringList> chosen = open ? open(d) : std::nullopt;
    if (!chosen)
        return std::nullopt;
    // Empty names are dropped, and a choice with nothing else in it counts as cancelled, so a
    // returned Choice has at least one entry in paths.
    for (const QString &p : *chosen)
        if (!p.isEmpty())
            c.paths << p;
    if (c.paths.isEmpty())
        return std::nullopt;
    return c;
}

// Checks come first, then the choice, then one pass of the loop per path. It may throw, so call it
// through Tools_AddFile, which turns exceptions into a message.
void addFile(int16_t kind)
{
    LayoutState &lay = layout();
    const int16_t s = lay.Cur_Screen;
    // Screens count from 1 here, while windows and items count from 0.
    if (s < 1 || s > Max_Screen || s > lay.Screen_Count) {
        standardMessage(text(Text_NoScreen), text(1));
        return;
    }
    checkPage(lay.Cur_Page);
    const int16_t wins = lay.Page_WinCount(lay.Cur_Page, s);
    if (wins < 0 || wins > Max_Win) {
        standardMessage(text(Text_BadCount), text(1));
        return;
    }
    // A page without windows skips these checks, because Cur_Win has nothing to refer to yet; the
    // loop makes the window in step 4.
    if (wins > 0) {
        if (lay.Cur_Win < 0 || lay.Cur_Win >= wins) {
            standardMessage(text(Text_NoWindow), text(1));
            return;
        }
        const int16_t count = lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, s);
        if (count < 0 || count > ItemsPerWin) {
            standardMessage(text(Text_BadCount), text(1));
            return;
        }
        // 1. The limit, before any dialog.
        if (count >= Max_File) {
            limitMessage();
            return;
        }
    }
    // 2. The page template gallery ends its editing.
    if (auto &close = adder().hooks.Template_Close)
        close();
    // 3. The files.
    const std::optional<Choice> chosen = choose(kind);
    if (!chosen)
        return;

    const QString kindText = Item_KindText(kind);
    bool added = false;
    for (qsizetype n = 0; n < chosen->paths.size(); ++n) {
        // 4. A page without windows gets one, which becomes current.
        if (lay.Page_WinCount(lay.Cur_Page, s) < 1) {
            if (!Tools_AddWin())
                return;
            const QString key = treeModel().pageSelected;
            // The count is read again after the node click, so the loop goes on only when the page
            // really has a window.
            if (!key.isEmpty())
                TreeViewPage_NodeClick(key);
            if (lay.Page_WinCount(lay.Cur_Page, s) < 1)
                return;
        }
        // Read afresh on each pass, because step 4 may just have changed the current window.
        const int16_t page = lay.Cur_Page, win = lay.Cur_Win;
        checkWin(win);
        // A reference into the layout: raising count below changes the stored item count at once,
        // so the range and limit tests must come before it.
        int16_t &count = lay.Win_FileCount(win, page, s);
        if (count < 0 || count > ItemsPerWin)
            throw std::out_of_range("item count out of range");
        // 5. The limit inside a multiple selection: the rest is dropped, said once.
        if (count >= Max_File) {
            limitMessage();
            break;
        }
        // 6. The slot.
        count = int16_t(count + 1);
        // Taken before Cur_File is overwritten, because Item_Compose is given the item that was
        // current until now. With 4 items in the window, count becomes 5 and the new item is
        // number 4.
        const int16_t previous = lay.Cur_File;
        lay.Cur_File = int16_t(count - 1);
        const int16_t item = lay.Cur_File;
        if (lay.Cur_Layer >= 0 && lay.Cur_Layer < LayerCount)
            play::Win_CurFile(win, lay.Cur_Layer, s) = item;

        // 7. The first texts.
        PageRecord &rec = lay.Page_Rec(page, s);
        ItemDefaults d;
        d.kind = kind;
        d.path = chosen->paths.at(n);
        d.pictures = chosen->pictures;
        d.win = win;
        d.item = item;
        d.previous = previous;
        d.count = count;
        d.winWidth = rec.WinWidth(win);
        d.winHeight = rec.WinHeight(win);
        d.zoom = sys().Play_Zoom;
        d.fontName = lang().Sys_FontName;
        d.widths = lay.File_InfoWidth;
        Item_Compose(rec, d);

        // 8., 9. The editor shown so far closes; the kind is the new item's.
        mainwin::ViewState &v = mainwin::view();
        if (!v.Cur_FileKindShown.isEmpty()) {
            if (auto &hide = adder().hooks.Editor_Hide)
                hide();
            v.Cur_FileKindShown.clear();
        }
        v.Cur_FileKindShown = kindText;
        setColumns(rec.FileInfo(itemSlot(item, win)), 1, 2, kindText);
        lay.Cur_FileKind = kindText;

        // 10., 11. The trees.
        Tools_Add_TreeFile(page, win);
        winNodeText(page, win, count);

        // 12., 13. The values by kind, in the page's layer.
        const int16_t layer = QM_Global_Page_Slot(1, s, page);
        // The rectangle is filled in only now, since it depends on the page's layer; Item_Compose
        // above worked without it.
        d.draw = drawRect(s, layer, win, rec);
        // The text load is passed as a callback, so Item_KindValues decides if and when it runs.
        Item_KindValues(rec, d, [&] { loadTextFile(s, page, win, item); });
        added = true;
    }
    // Nothing was added when the first pass already met the limit. The screen is then neither
    // marked nor redrawn, and no editor opens.
    if (!added)
        return;

    // 14. Marked, and the last new item drawn.
    lay.Screen_Modified[size_t(s)] = 1;
    // Set before the draw call, so that the draw already finds the new value.
    screenRender(s).Screen_RtfReload = -1;
    if (auto &draw = mainwin::menuCmdHooks().Item_Draw)
        draw(s, lay.Cur_Page, lay.Cur_Win, lay.Cur_File);

    // 15. The kind's editor on the last new item.
    const PageRecord &rec = std::as_const(lay).Page_Rec(lay.Cur_Page, s);
    const EditorOpen e = Tools_AddFile_Editor(kind, rec.WinHeight(lay.Cur_Win));
    // Kinds without an editor, such as 11, stop here with the item already added and drawn.
    if (e.editor.isEmpty())
        return;
    // The text of the last new item is loaded before its editor opens.
    if (kind == 4)
        loadTextFile(s, lay.Cur_Page, lay.Cur_Win, lay.Cur_File);
    if (auto &open = adder().hooks.Editor_Open)
        open(e);
}

} // namespace

// Gives the file dialog's filter for a kind. An empty result has a meaning of its own: choose then
// skips the dialog, so a new kind that picks files needs a case here.
QString Tools_AddFile_Filter(int16_t kind)
{
    switch (kind) {
    case 3: {
        return mainwin::File_PictureFilter(text(419)) + u'|' + allFiles();
    }
    case 4:
        return text(420) + QStringLiteral("(*.txt)|*.txt|") + allFiles();
    case 5:
        return text(421) + QStringLiteral("(*.docx;*.doc;*.rtf)|*.docx;*.doc;*.rtf|") + allFiles();
    case 6:
        return text(422) +
               QStringLiteral(
                   "(*.xlsx;*.xls;*.xla;*.xlm;*.xlt;*.xll)|*.xlsx;*.xls;*.xla;*.xlm;*.xlt;*.xll|") +
               allFiles();
    case 7:
        // The first entry joins the extensions of the narrower groups below it. An extension added
        // to one of those must be added here too, or the default view will not list it.
        return text(423) +
               QStringLiteral(
                   "|*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mpv2;*.mp2v;"
                   "*.ogm;*.divx;*.wmv;*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;"
                   "*.qt;*.gif;*.mp4;*.ts;*.mkv|") +
               text(424) +
               QStringLiteral(
                   "(*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mpv2;*.mp2v;"
                   "*.ogm;*.divx;*.mp4;)|*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;"
                   "*.m2v;*.mpv2;*.mp2v;*.ogm;*.divx;*.mp4;|") +
               text(425) +
               QStringLiteral(
                   "(*.wmv;*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;*.qt)|*.wmv;"
                   "*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;*.qt|") +
               text(426) + QStringLiteral("(*.gif)|*.gif|") + allFiles();
    case 8:
        return text(427) + QStringLiteral("(*.swf)|*.swf|") + allFiles();
    case 9: {
        const QString file = text(429);
        // As with kind 7, the first entry is the sum of the mp3, mid and wav groups and has to be
        // kept in step with them.
        return text(428) +
               QStringLiteral(
                   "|*.mp3;*.mpa;*.mp2;*.m1a;*.m2a;*.wma;*.mid;*.rmi;*.aac;*.ogg;*.cda;*.wav;*.ape;"
                   "*.ac3;*.dts|") +
               QStringLiteral("mp3") + file +
               QStringLiteral("(*.mp3;*.mpa;*.mp2;*.m1a;*.m2a;*.wma)|*.mp3;*.mpa;*.mp2;*.m1a;*.m2a;*.wma|") +
               QStringLiteral("mid") + file +
               QStringLiteral("(*.mid;*.rmi;*.aac;*.ogg;*.cda)|*.mid;*.rmi;*.aac;*.ogg;*.cda|") +
               QStringLiteral("wav") + file +
               QStringLiteral("(*.wav;*.ape;*.ac3;*.dts)|*.wav;*.ape;*.ac3;*.dts|") + allFiles();
    }
    case 15:
        return QStringLiteral("PowerPoint ") + text(429) +
               QStringLiteral("(*.pptx;*.ppt;*.pps;*.pot;*.pre)|*.pptx;*.ppt;*.pps;*.pot;*.pre|") +
               allFiles();
    default:
        return QString();
    }
}

// Only describes which editor to open and how; addFile hands the result to the Editor_Open hook.
EditorOpen Tools_AddFile_Editor(int16_t kind, int32_t winHeight)
{
    EditorOpen e;
    e.kind = kind;
    // Used by kinds 2 and 3 only: a window 32 high gets size 23, one 31 high gets 12.
    const int16_t size = winHeight >= 32 ? 23 : 12;
    switch (kind) {
    case 1:
        e.editor = QStringLiteral("QM_Edit_Font");
        e.extra = EditorExtra::SelectAllText;
        break;
    case 2:
        e.editor = QStringLiteral("QM_Opt_ToolsRtf");
        e.extra = EditorExtra::RichEnterWord;
        e.text = text(1007);
        e.fontSize = size;
        e.colour = 16777215;
        break;
    case 3:
        e.editor = QStringLiteral("QM_Opt_ToolsRtf");
        e.extra = EditorExtra::RichEmpty;
        e.fontSize = size;
        e.colour = 255;
        break;
    case 4:
        e.editor = QStringLiteral("QM_Edit_Font");
        break;
    case 5:
        e.editor = QStringLiteral("QM_Opt_ToolsWord");
        break;
    case 6:
        e.editor = QStringLiteral("QM_Opt_ToolsExcel");
        break;
    // Three kinds share one editor; e.kind, set above, still tells them apart.
    case 7:
    case 8:
    case 9:
        e.editor = QStringLiteral("QM_Opt_ToolsAvi");
        break;
    case 10:
        e.editor = QStringLiteral("QM_Opt_ToolsTime");
        break;
    case 12:
        e.editor = QStringLiteral("QM_Opt_ToolsCapture");
        break;
    case 13:
        e.editor = QStringLiteral("QM_Opt_ToolsIEWeb");
        e.extra = EditorExtra::SelectAddress;
        break;
    case 14:
    case 19:
        e.editor = QStringLiteral("QM_Opt_ToolsTable");
        break;
    case 15:
        e.editor = QStringLiteral("QM_Opt_ToolsPoint");
        break;
    case 16:
        e.editor = QStringLiteral("QM_Opt_ToolsAccess");
        e.extra = EditorExtra::DatabaseSourceTab;
        break;
    case 17:
        e.editor = QStringLiteral("QM_Opt_ToolsOrder");
        e.extra = EditorExtra::FocusProgramPath;
        break;
    case 18:
        e.editor = QStringLiteral("QM_Edit_Font");
        e.extra = EditorExtra::TextFieldPanel;
        break;
    // The editor name stays empty, which addFile reads as nothing to open.
    default:
        break;
    }
    return e;
}

void Tools_AddFile(int16_t kind)
{
    // A kind outside 0 to 99 is ignored without a message, which keeps kinds to two digits at
    // most.
    if (kind < 0 || kind > 99)
        return;
    try {
        // Exceptions stop here, such as the out_of_range thrown for a bad item count, and their
        // text is shown to the operator instead of reaching the caller.
        addFile(kind);
    } catch (const std::exception &e) {
        standardMessage(QString::fromUtf8(e.what()), text(1));
    }
}

} // namespace qm::editor
