/*
 * Draws one item of a window: it fixes the window's size and drawing target, paints the background
 * and frame, then hands the contents to the handler for the item's kind, to the text drawing, or
 * to both. The mode chooses the target and how far the call goes, and Win_FileState tells a first
 * showing from a later one. The steps communicate through ItemDrawCall and the screen tables; the
 * frame step, for instance, stores the rectangle that the text step reads. Handlers and steps sit
 * in ItemDrawState as replaceable entries, filled with defaults by its constructor. Exceptions end
 * in an error box and set Item_DrawError.
 */
#include "render/itemdraw.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "render/background.h"
#include "render/dbdraw.h"
#include "render/frame.h"
#include "render/pictureitem.h"
#include "render/richdraw.h"
#include "render/tabledraw.h"
#include "render/textdraw.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QSize>

#include <exception>
#include <stdexcept>

namespace qm {

namespace {

// The kinds with a handler of their own. Every kind not listed is drawn as text.
constexpr ItemKindEntry Kinds[] = {
    {u"02", ItemHook::Rtf, HookFlag::CallerMode, false, ItemHook::Rtf, false},
    {u"03", ItemHook::Rtf, HookFlag::CallerMode, false, ItemHook::Rtf, false},
    {u"04", ItemHook::TextFile, HookFlag::CallerMode, true, ItemHook::None, true},
    {u"05", ItemHook::Word, HookFlag::Zero, false, ItemHook::Word, false},
    {u"06", ItemHook::Excel, HookFlag::Zero, false, ItemHook::Excel, false},
    {u"07", ItemHook::Media, HookFlag::Zero, false, ItemHook::None, false},
    {u"08", ItemHook::Flash, HookFlag::Zero, false, ItemHook::None, false},
    {u"09", ItemHook::Media, HookFlag::Zero, false, ItemHook::None, false},
    {u"12", ItemHook::Capture, HookFlag::Zero, false, ItemHook::None, false},
    {u"13", ItemHook::Web, HookFlag::Zero, false, ItemHook::None, false},
    {u"14", ItemHook::Table, HookFlag::CallerMode, false, ItemHook::Table, false},
    {u"15", ItemHook::PowerPoint, HookFlag::Zero, false, ItemHook::None, false},
    {u"16", ItemHook::Database, HookFlag::CallerMode, false, ItemHook::Database, false},
    {u"17", ItemHook::Program, HookFlag::Zero, false, ItemHook::None, false},
    {u"19", ItemHook::Table, HookFlag::CallerMode, false, ItemHook::Table, false},
};

// The entry for every unlisted kind: no handler, and the text drawing on first and later showings
// alike.
constexpr ItemKindEntry TextKind{u"01", ItemHook::None, HookFlag::Zero, true, ItemHook::None, true};

// A control the drawing needs; a missing one is an error of the call.
template <class T> T &need(T *p)
{
    // The exception reaches the catch in QM_Program_Item_Draw, which reports it and ends the draw.
    if (!p)
        throw std::runtime_error(std::string("Object variable or With block variable not set"));
    return *p;
}

template <class T> T &cell(std::vector<WinLayerTable<T>> &table, int w, int layer, int s)
{
    // The tables nest as screen, layer, window, the reverse of the argument order. An index out of
    // range throws, and the reference lets callers write into the table.
    return table.at(size_t(s)).at(size_t(layer)).at(size_t(w));
}

void runStep(const ItemDrawStep &step, ItemDrawCall &call)
{
    // An empty step is skipped.
    if (step)
        step(call);
}

void runHook(ItemHook hook, ItemDrawCall &call, int16_t &flag)
{
    if (hook == ItemHook::None)
        return;
    // A copy: a handler may change the table while it runs.
    const ItemHandler h = itemDraw().kinds[hook];
    // The flag goes by reference, so a handler can report back through it, as the text file
    // handler does with -1. A kind whose handler is not registered does nothing here.
    if (h)
        h(call.screen, call.layer, call.page, call.window, call.item, flag);
}

// ---- the renderer's own steps ----------------------------------------------------

void stepShape(ItemDrawCall &c)
{
    // Each step copies the target afresh, so the paint call follows any change of call.target.
    c.paint.target = c.target;
    QM_Program_Window_Shape(c.paint);
}

void stepBackColour(ItemDrawCall &c)
{
    c.paint.target = c.target;
    QM_Program_Window_BackColor(c.paint);
    // The colours worked out here are needed later: the clear colour by the inner picture and the
    // text, the background colour by the fill for kind "03". This step therefore has to precede
    // them.
    itemDraw().Play_ClearColor = c.paint.clearColor;
    c.backColor = c.paint.backColor;
}

void stepBackFill(ItemDrawCall &c)
{
    c.paint.target = c.target;
    QM_Program_Window_BackFill(c.paint);
}

void stepBackPicture(ItemDrawCall &c)
{
    c.paint.target = c.target;
    // The -1 marks "no count given"; unless the picture step replaces it, the window's
    // Win_PicCount keeps its value.
    c.paint.picCount = -1;
    // The loader refers to the call itself, so it must not be used after the call has ended.
    c.paint.loadPicture = [&c](const QString &file, QImage &img) {
        return QM_Picture_Load(c.screen, c.page, c.window, c.item, file, img);
    };
    QM_Program_Window_BackPicture(c.paint);
    if (c.paint.picCount >= 0)
        Win_Play(c.window, c.layer, c.screen).Win_PicCount = c.paint.picCount;
}

void stepFrame(ItemDrawCall &c)
{
    c.paint.target = c.target;
    QM_Program_Window_Frame(c.paint);
}

// The text gradient is painted the way the window background is.
void fillTextGradient(PictureBox &picture, ColorRef colour, int32_t shape, int32_t colours, int32_t reverse,
                      int32_t borderStyle)
{
    // The painting routine takes its settings from the shared background state, not from
    // arguments, so all of them are set before it is called.
    WindowBackState &b = windowBack();
    b.Back_Color = colour;
    b.Back_GradShape = shape;
    b.Back_GradColors = colours;
    b.Back_GradReverse = reverse;
    b.Win_BorderStyle = borderStyle;
    QM_Program_Window_Back(picture);
}

void stepText(ItemDrawCall &c)
{
    ItemDrawState &st = itemDraw();
    ScreenTables &t = screenTables();
    PageRecord &rec = layout().Page_Rec(c.page, c.screen);
    WinPlay &wp = Win_Play(c.window, c.layer, c.screen);
    RenderState &rs = renderState();

    // Much of the job is pointers into the tables and the window's play state, so the text drawing
    // can move the page position and status on. They serve for the length of this call.
    TextDrawJob job;
    job.screen = c.screen;
    job.page = c.page;
    job.window = c.window;
    job.item = c.item;
    job.layer = c.layer;
    job.mode = c.drawMode();
    job.kind = cell(t.Win_Kind, c.window, c.layer, c.screen);
    job.texts = &rec.item(c.slot);
    job.target = c.target;
    // The two work pictures were brought to the target's size by the caller before this step.
    job.work = &rs.PicPrint[0];
    job.gradient = &rs.PicPrint[1];
    // The rectangle inside the frame, as the frame step left it in the tables.
    job.left = cell(t.Win_DrawLeft, c.window, c.layer, c.screen);
    job.top = cell(t.Win_DrawTop, c.window, c.layer, c.screen);
    job.areaW = cell(t.Win_DrawWidth, c.window, c.layer, c.screen);
    job.areaH = cell(t.Win_DrawHeight, c.window, c.layer, c.screen);
    job.clearColor = &st.Play_ClearColor;
    job.borderStyle = windowBack().Win_BorderStyle;
    job.playing = Screen_Playing(c.screen) > 0;
    job.layoutWidth = rec.WinWidth(c.window);
    job.layoutHeight = rec.WinHeight(c.window);
    job.winState = &cell(t.Win_State, c.window, c.layer, c.screen);
    job.itemStarted = &wp.Win_FileState;
    job.pageStart = &wp.Win_PartNo;
    job.pageNext = &wp.Win_PartNext;
    job.moveSpace = &wp.Win_EffectVal[0];
    job.fillGradient = fillTextGradient;

    // An error comes back as text, not as an exception, so the draw is not broken off.
    const QString faceError = QM_Program_Item_Text(job);
    if (!faceError.isEmpty()) {
        // A failed clock face ends the face only; the text stays drawn.
        st.Item_DrawError = 1;
        Item_ErrorBox(c.window, faceError + QStringLiteral("\r\n"));
    }
}

} // namespace

const ItemKindEntry &Item_KindEntry(const QString &kind)
{
    // Kinds are compared as exact two-character texts. The result refers to a constant table and
    // stays valid.
    for (const ItemKindEntry &e : Kinds) {
        if (e.kind == kind)
            return e;
    }
    return TextKind;
}

ItemDrawState::ItemDrawState()
{
    kinds[ItemHook::TextFile] = QM_Program_Item_TextFile;
    kinds[ItemHook::Rtf] = QM_Program_Item_Rtf;
    kinds[ItemHook::Database] = QM_Program_Item_Database;
    // This entry lives in the table drawing's state, so constructing this state also writes into
    // that one.
    tableDraw().Source_Db = Table_DbSource;
    kinds[ItemHook::Table] = QM_Program_Item_Table;
    steps.shape = stepShape;
    steps.backColour = stepBackColour;
    steps.backFill = stepBackFill;
    steps.backPicture = stepBackPicture;
    steps.frame = stepFrame;
    steps.text = stepText;
}

ItemDrawState &itemDraw()
{
    return ctx().get<ItemDrawState>();
}

} // namespace qm

using namespace qm;

QString Item_ErrorTitle(int window)
{
    // Windows count from 0 in the code and from 1 for the user: window 0 is shown as 1.
    return QM_ProPlay_Lang_Text(1005) + QString::number(window + 1);
}

void Item_ErrorBox(int window, const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, MB_Warning, Item_ErrorTitle(window));
}

void QM_Program_Item_Draw(int16_t screen, int16_t page, int16_t window, int16_t item, int16_t &mode)
{
    ItemDrawState &st = itemDraw();
    // The window's form repaints once the call is done, however it ends.
    struct Repaint {
        // Declared outside the try, so its destructor runs after the catch blocks as well as on
        // each early return. The form is filled in once the window's controls are known.
        ControlForm *form = nullptr;
        ~Repaint() { Form_Changed(form); }
    } repaint;
    try {
        LayoutState &lay = layout();
        // 1. Nothing on a page without windows.
        if (lay.Page_WinCount(page, screen) < 1)
            return;
        // Cleared after the test for windows, so a call for a page without any leaves the previous
        // error flag standing.
        st.Item_DrawError = 0;
        checkWin(window);
        if (item < 0 || item >= ItemsPerWin)
            throw std::out_of_range("item index out of range");

        ItemDrawCall call;
        call.screen = screen;
        call.page = page;
        call.window = window;
        call.item = item;
        call.mode = &mode;
        call.layer = QM_Global_Page_Slot(1, screen, page);
        call.slot = itemSlot(item, window);
        const int16_t L = call.layer;
        ScreenTables &t = screenTables();
        // References into the tables: after the frame step they hold the new inner rectangle,
        // which the later steps of this function use.
        int32_t &drawLeft = cell(t.Win_DrawLeft, window, L, screen);
        int32_t &drawTop = cell(t.Win_DrawTop, window, L, screen);
        int32_t &drawWidth = cell(t.Win_DrawWidth, window, L, screen);
        int32_t &drawHeight = cell(t.Win_DrawHeight, window, L, screen);
        // The rectangle is saved before it is reset below; the frame falls back on this position
        // for styles of unknown width.
        call.startLeft = drawLeft;
        call.startTop = drawTop;
        call.startWidth = drawWidth;
        call.startHeight = drawHeight;

        // 2. The window's size: a width or height below 1 becomes half the
        // screen's, in the layout itself.
        PageRecord &rec = lay.Page_Rec(page, screen);
        // Only the side that is too small is replaced: a width of 0 on a screen 1920 wide becomes
        // 960, while a valid height stays.
        if (rec.WinWidth(window) < 1 || rec.WinHeight(window) < 1) {
            const LayoutHooks &h = layoutHooks();
            const QSize size = h.Screen_Size ? h.Screen_Size(screen) : QSize();
            if (rec.WinWidth(window) < 1)
                rec.WinWidth(window) = nearestInt(size.width() / 2.0);
            if (rec.WinHeight(window) < 1)
                rec.WinHeight(window) = nearestInt(size.height() / 2.0);
        }
        const float zoom = sys().Play_Zoom;
        call.W = nearestInt(double(float(rec.WinWidth(window)) * zoom));
        call.H = nearestInt(double(float(rec.WinHeight(window)) * zoom));
        // A rectangle not yet set starts as the whole window.
        if (drawWidth < 1)
            drawWidth = call.W;
        if (drawHeight < 1)
            drawHeight = call.H;

        // 3. The target by mode.
        WinControlSet &set = Win_Controls(window, L, screen);
        WinPlay &wp = Win_Play(window, L, screen);
        call.controls = &set;
        if (set.WinBox)
            repaint.form = set.WinBox->form;
        // The play status is a text of 100 columns.
        fillTo(cell(t.Win_State, window, L, screen), 100);
        // The branches below use this copy, because a handler may change mode itself.
        const int16_t m = mode;
        bool background = true;
        if (m == 0 || m == 3) {
            WinContainer &box = need(set.WinBox);
            box.setPlace(nearestInt(double(float(rec.WinLeft(window)) * zoom)),
                         nearestInt(double(float(rec.WinTop(window)) * zoom)), call.W, call.H);
            need(set.WinPicBox).resize(box.width(), box.height());
            for (PicControl *p : set.WinPicPlay)
                need(p).resize(box.width(), box.height());
            // Back to the whole window, so the corner size and frame start from the full size and
            // not from the inset left by the last draw.
            drawLeft = 0;
            drawTop = 0;
            drawWidth = call.W;
            drawHeight = call.H;
            call.target = &box;
        } else if (m == 1) {
            // Effect mode 1 draws into picture 0 and leaves its background alone; 2 builds the
            // background in picture 2; any other value builds it in picture 0.
            switch (wp.Win_EffectMode) {
            case 1:
                call.target = &need(set.WinPicPlay[0]);
                background = false;
                break;
            case 2:
                call.target = &need(set.WinPicPlay[2]);
                break;
            default:
                call.target = &need(set.WinPicPlay[0]);
                break;
            }
        } else {
            call.target = &need(set.WinBox);
        }

        // 4. Shape, background colour, fill, picture and frame.
        call.paint.screen = screen;
        call.paint.page = page;
        call.paint.window = window;
        call.paint.item = item;
        call.paint.layer = L;
        call.paint.mode = m;
        call.paint.W = call.W;
        call.paint.H = call.H;
        call.paint.target = call.target;
        call.paint.startLeft = call.startLeft;
        call.paint.startTop = call.startTop;
        call.paint.winRun = wp.Win_Run;
        call.paint.templateEditing = renderState().Template_Editing;
        call.paint.work = &renderState().PicWinPic;
        if (background) {
            runStep(st.steps.shape, call);
            runStep(st.steps.backColour, call);
            // Has to follow the colour step, which sets Play_ClearColor for this draw.
            if (m == 1)
                need(set.WinPicBox).setBackColor(st.Play_ClearColor);
            runStep(st.steps.backFill, call);
            runStep(st.steps.backPicture, call);
            runStep(st.steps.frame, call);
        }

        // 5. A window without items shows its background and frame only.
        if (lay.Win_FileCount(window, page, screen) < 1)
            return;

        // 6. The work boxes take the target's size.
        for (PictureBox &b : renderState().PicPrint)
            b.resize(call.target->width(), call.target->height());

        // 7. By mode.
        QString &kind = cell(t.Win_Kind, window, L, screen);
        // The kind cell is a reference and still holds the kind of the window's last started item
        // until the dispatch replaces it; the tests before that point see the old kind.
        const int32_t playing = Screen_Playing(screen);
        if (m == 1) {
            if (wp.Win_EffectMode == 0) {
                wp.Win_EffectMode = 1;
                // Keeps the old contents in picture 1 and the new background in picture 2. This
                // must come before the cls below, which wipes the inner picture.
                need(set.WinPicPlay[1]).bitBlt(0, 0, call.W, call.H, need(set.WinPicBox), 0, 0);
                need(set.WinPicPlay[2]).bitBlt(0, 0, call.W, call.H, *call.target, 0, 0);
                if (kind == u"03")
                    call.target->fillBox(drawLeft, drawTop, drawLeft + drawWidth - 1,
                                         drawTop + drawHeight - 1, call.backColor);
            } else if (wp.Win_EffectMode == 2) {
                // The background is now in picture 2, so the next call takes the effect mode 1
                // path and skips it.
                wp.Win_EffectMode = 1;
            }
            // From here the contents go to the inner picture, while the background stays in the
            // picture chosen above.
            call.target = &need(set.WinPicBox);
            call.target->cls();
        } else if (m == 3) {
            // Mode 3 never reaches the dispatch: it redraws the surroundings and, on a playing
            // screen, fits the Flash box to the new rectangle.
            if (playing < 1)
                return;
            if (kind == u"08")
                need(set.WinFlashBox).move(drawLeft, drawTop, drawWidth, drawHeight);
            return;
        } else if (m == 0) {
            // On a playing screen mode 0 stops at background and frame. Otherwise the state is
            // reset, so the item is shown as if for the first time.
            if (playing != 0)
                return;
            wp.Win_FileState = 0;
        }

        // 8. Dispatch by kind.
        if (wp.Win_FileState != 0) {
            // The -1 of a failed text file counts as started too, so its file is not read again
            // until the state returns to 0. The flag is local, and what the handler writes to it
            // is dropped.
            const ItemKindEntry &e = Item_KindEntry(kind);
            int16_t flag = 1;
            runHook(e.again, call, flag);
            if (!e.againThenText)
                return;
        } else {
            wp.Win_PartNo = 1;
            wp.Win_SubPart = 1;
            // The first showing takes the kind from the first two columns of the layout's
            // FileInfo.
            kind = columns(rec.FileInfo(call.slot), 1, 2);
            wp.Win_FilePath = rec.FilePath(call.slot);
            if (playing > 0) {
                QString &state = cell(t.Win_State, window, L, screen);
                // The starting status is 14 characters, filled up to 100 columns so that later
                // column writes have their place.
                state = fixedWidth(QStringLiteral("00010001") + QStringLiteral("002") + QStringLiteral("000"),
                                   100);
                if (sys().Sys_WorkMode == 9) {
                    // In this work mode the first four columns carry the current text page: page 7
                    // is written as "0007".
                    setColumns(state, 1, 4, zeroPadded(textDraw().Text_PageNo, 4));
                    textDraw().Text_MovedPixels = 0;
                }
            }
            // Set before the handler runs. Set afterwards, it would overwrite the -1 with which a
            // handler reports failure.
            wp.Win_FileState = 1;
            const ItemKindEntry e = Item_KindEntry(kind);
            if (e.show != ItemHook::None) {
                if (e.showFlag == HookFlag::CallerMode) {
                    // The caller's own mode is passed, so a change made by the handler goes back
                    // to the caller; the other kinds get a local flag.
                    runHook(e.show, call, mode);
                } else {
                    int16_t flag = e.showFlag == HookFlag::One ? 1 : 0;
                    runHook(e.show, call, flag);
                }
            }
            // Kind "04" goes on from here: its handler loads the text, and the text drawing shows
            // it.
            if (!e.showThenText)
                return;
        }

        // 9. The text drawing (text, fields, clocks, text files).
        if (lay.Win_FileCount(window, page, screen) > 0)
            runStep(st.steps.text, call);
    } catch (const std::exception &e) {
        st.Item_DrawError = 1;
        Item_ErrorBox(window, QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of unknown type has no message, so the box has the window's title and an
        // empty text.
        st.Item_DrawError = 1;
        Item_ErrorBox(window, QString());
    }
}

bool QM_Program_Item_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    // Indexes out of range count as ready, as do kinds without a handler or without a check, so a
    // caller is not held up by them.
    if (item < 0 || item >= ItemsPerWin || window < 0 || window >= WinSlots)
        return true;
    const PageRecord &rec = std::as_const(layout()).Page_Rec(page, screen);
    // The kind is read from the layout, not from Win_Kind, so the answer holds for an item that
    // has not been drawn yet.
    const ItemKindEntry &e = Item_KindEntry(columns(rec.FileInfo(itemSlot(item, window)), 1, 2));
    if (e.show == ItemHook::None)
        return true;
    // A copy: the check may change the table while it runs.
    const ItemReady check = itemDraw().ready[e.show];
    return !check || check(screen, layer, page, window, item);
}

void QM_Program_Item_TextFile(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                              int16_t &flag)
{
    // A text file larger than this is not taken in whole.
    constexpr qint64 maxBytes = qint64(64) * 1024 * 1024;
    // A flag of -1 closes the item: the state is marked and no file is read.
    if (flag == -1) {
        Win_Play(window, layer, screen).Win_FileState = -1;
        return;
    }
    PageRecord &rec = layout().Page_Rec(page, screen);
    const int slot = itemSlot(item, window);
    const QString stored = rec.FilePath(slot);
    // Without a path the text already in the record stays as it is.
    if (stored.trimmed().isEmpty())
        return;
    // The stored path is resolved with the screen's own folder as a base.
    const QString path = path::resolve(stored, {layout().Screen_Path.at(size_t(screen))});
    // Only a regular file, and never more of it than the cap.
    QByteArray bytes;
    const file::Result r = file::readRegular(path, maxBytes, bytes);
    if (r.ok()) {
        // The text goes into the page record, replacing what was there; the text step that follows
        // draws from this record.
        rec.FileText(slot) = QM_Program_Bytes_To_Text(bytes);
        return;
    }
    Item_ErrorBox(window, QM_File_ErrorText(r, maxBytes) + QStringLiteral("\r\n") + path);
    itemDraw().Item_DrawError = 1;
    // For this kind the flag is the caller's mode, so the failure is visible outside the draw as
    // well as in the window's state.
    flag = -1;
    Win_Play(window, layer, screen).Win_FileState = -1;
}
