/*
 * Makes the editor windows on demand, keeps them hidden between uses, and gives their handlers the
 * shared steps for reading and writing the current item's columns. The chooser calls the closures
 * that ItemFrame_Register puts into its entry; they reach the window through ItemFrame_Window,
 * which makes and loads it when it is first needed. LIST_UpDn then fills the controls under the
 * loading guard. Kinds, windows and hooks live in one ItemFrameState taken from the context, so an
 * editor has to be registered before its window can be made.
 */
#include "editor/frame/itemframe.h"

#include "layout/attrcols.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMessageBox>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace qm::editor {

namespace {

enum : int32_t {
    Text_ErrorPrompt = 1,
    Text_Overflow = 30380, // "Overflow: the number %1 is too large."
};

QWidget *mainWindow()
{
    if (auto &p = itemFrame().hooks.Parent_Window)
        return p();
    // The cast gives null both without an application object and with one that has no widgets, so
    // the search for top-level widgets runs only where widgets can exist.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            return m;
    return nullptr;
}

} // namespace

// ---- Sys_Loading -----------------------------------------------------------------

Editor_LoadingScope::Editor_LoadingScope()
{
    sys().Sys_Loading = 0;
}

// Sets -1 rather than the earlier value, so scopes do not nest: the end of an inner one ends the
// loading for the outer one too.
Editor_LoadingScope::~Editor_LoadingScope()
{
    sys().Sys_Loading = -1;
}

bool Editor_Loading()
{
    return sys().Sys_Loading == 0;
}

// ---- Error trap ------------------------------------------------------------------

void Editor_ErrorBox(const QString &text)
{
    if (auto &box = itemFrame().hooks.Error_Box) {
        box(text);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QMessageBox(QMessageBox::Warning, QM_ProPlay_Lang_Text(Text_ErrorPrompt), text, QMessageBox::Ok,
                mainWindow())
        .exec();
}

// Only errors derived from std::exception stop here; anything else thrown passes on to the caller.
// The text is read as local 8-bit, which is why Read_Number encodes its translated message that
// way before throwing.
bool Editor_Trap(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        Editor_ErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Editor_Ignore(const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &) {
        // The step is skipped.
    }
}

// ---- The current item ------------------------------------------------------------

ItemTexts &Current_Item()
{
    LayoutState &lay = layout();
    const int s = lay.Cur_Screen, p = lay.Cur_Page, w = lay.Cur_Win, f = lay.Cur_File;
    // The checks come before Page_Rec, so a missing screen is refused here and not addressed.
    // Screen 0 is refused as well, while pages, windows and files count from 0.
    if (s < 1 || s >= ScreenSlots || !lay.hasScreen(s) || p < 0 || p >= PageSlots || w < 0 || w >= WinSlots ||
        f < 0 || f >= ItemsPerWin)
        throw std::out_of_range("Subscript out of range");
    return lay.Page_Rec(p, s).item(itemSlot(f, w));
}

void Item_Written(bool redraw)
{
    // A screen number outside the table is passed over without an error, and the redraw is still
    // asked for. The mark is set first, so it stands even if the drawing throws.
    LayoutState &lay = layout();
    if (lay.Cur_Screen >= 0 && lay.Cur_Screen < ScreenSlots)
        lay.Screen_Modified.at(size_t(lay.Cur_Screen)) = 1;
    if (redraw)
        mainwin::MenuCmd_DrawCurrent();
}

// ---- Writing ---------------------------------------------------------------------

void Write_Text(QString &s, int col, int width, const QString &text)
{
    if (col < 1 || width <= 0)
        return;
    const QString v = text.left(width);
    if (v.isEmpty())
        return;
    // The width passed on is the text's own length, so the rest of a wider field keeps its old
    // characters. A caller that wants a field emptied has to pass blanks, since an empty text
    // returns above.
    col::put(s, col, int(v.size()), v);
}

QString Format_Number(int64_t value, int width)
{
    return col::digits(value, width);
}

void Write_Number(QString &s, int col, int width, int64_t value)
{
    Write_Text(s, col, width, Format_Number(value, width));
}

// Relies on colourText filling up to eight columns. Without those blanks, "FF" written over
// "ABCDEF" would leave "FFCDEF".
void Write_Colour(QString &s, int col, int32_t colour)
{
    Write_Text(s, col, 8, colourText(colour));
}

void Write_Flag(QString &s, int col, bool on)
{
    Write_Text(s, col, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- Reading ---------------------------------------------------------------------

int32_t Read_Number(const QString &text)
{
    const double r = roundHalfEven(textValue(text));
    // The range is tested after rounding, so 2147483647.4 still fits. The negated form also sends
    // NaN to the error, because NaN fails both comparisons.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw std::overflow_error(
            QM_ProPlay_Lang_Text(Text_Overflow).arg(text.trimmed()).toLocal8Bit().toStdString());
    return int32_t(r);
}

int32_t Read_Number(const QString &s, int col, int width)
{
    return Read_Number(columns(s, col, width));
}

int32_t Read_Colour(const QString &s, int col)
{
    return colourValue(columns(s, col, 8));
}

bool Read_Flag(const QString &s, int col)
{
    return columns(s, col, 1) == u"1";
}

// ---- Places ----------------------------------------------------------------------

int32_t Twips_Rounded(double twips)
{
    const double r = roundHalfEven(twips);
    // Negated so that NaN ends here too and does not reach the cast below, which is undefined for
    // it.
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return int32_t(r);
}

// ---- The window ------------------------------------------------------------------

ItemFrame::ItemFrame(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      name_(name)
{
    setObjectName(name);
}

// The closures registered by Form_Load hold this pointer, so the entry has to go before the window
// does.
ItemFrame::~ItemFrame()
{
    QM_ProPlay_Window_Unregister(this);
}

// Has to run after construction, because it calls pure virtual steps that the base constructor
// could not pass to the editor. Texts and lists have separate traps: an error in the texts still
// lets the lists fill, but an error in the lists skips the move.
void ItemFrame::Form_Load()
{
    StatusBarList_Info();
    Editor_Trap([this] {
        Lists_Fill();
        const mainwin::ConfigState &c = mainwin::cfg();
        moveTwips(c.Opt_DialogLeft, c.Opt_DialogTop);
    });
    QM_ProPlay_Window_Register(
        this, name_, [this] { StatusBarList_Info(); }, [this] { LIST_UpDn(); });
}

void ItemFrame::StatusBarList_Info()
{
    Editor_Trap([this] { Texts_Show(); });
}

void ItemFrame::LIST_UpDn()
{
    // The scope stands outside the trap, so the guard is still on while an error box is open and
    // goes back to -1 afterwards.
    Editor_LoadingScope loading;
    Editor_Trap([this] { Item_Show(); });
}

void ItemFrame::Form_QueryUnload(bool &cancel, int16_t reason)
{
    mainwin::view().Cur_FileKindShown.clear();
    mainwin::ConfigState &c = mainwin::cfg();
    const QPointF at = placeTwips();
    c.Opt_DialogLeft = Twips_Rounded(at.x());
    c.Opt_DialogTop = Twips_Rounded(at.y());
    if (reason == 0) {
        cancel = true;
        hide();
    }
}

void ItemFrame::Form_Unload()
{
    // Set before close(), because closeEvent reads it to pass reason 1; otherwise the close would
    // be cancelled and the window only hidden.
    unloading_ = true;
    close();
}

QPointF ItemFrame::placeTwips() const
{
    const QPoint at = pos();
    return QPointF(double(at.x()) * Twips_PerPixel, double(at.y()) * Twips_PerPixel);
}

void ItemFrame::moveTwips(int32_t left, int32_t top)
{
    // Places saved by the frame are whole multiples of 15 and return to the same pixel: 101 pixels
    // are 1515 twips and 101 again. Other values go to the nearest pixel, so 100 twips become 7.
    move(Twips_Rounded(double(left) / Twips_PerPixel), Twips_Rounded(double(top) / Twips_PerPixel));
}

void ItemFrame::sizeTwips(int32_t width, int32_t height)
{
    setFixedSize(std::max(1, Twips_Rounded(double(width) / Twips_PerPixel)),
                 std::max(1, Twips_Rounded(double(height) / Twips_PerPixel)));
}

void ItemFrame::closeEvent(QCloseEvent *e)
{
    bool cancel = false;
    Form_QueryUnload(cancel, unloading_ ? 1 : 0);
    if (cancel) {
        e->ignore();
        return;
    }
    e->accept();
    // The deletion waits for the event loop. Until then the QPointer in the state still finds this
    // window; afterwards it is null and the next use makes a new one.
    deleteLater();
}

// ---- Registration ----------------------------------------------------------------

ItemFrameState &itemFrame()
{
    return ctx().get<ItemFrameState>();
}

ItemFrameState::~ItemFrameState()
{
    // A window already deleted by its parent has left its QPointer null, and deleting null does
    // nothing.
    for (QPointer<ItemFrame> &w : windows)
        delete w.data();
}

ItemFrame *ItemFrame_Window(screens::ItemEditor e, bool make)
{
    if (e == screens::ItemEditor::None)
        return nullptr;
    ItemFrameState &st = itemFrame();
    const size_t i = size_t(e);
    QPointer<ItemFrame> &w = st.windows.at(i);
    if (w || !make)
        return w.data();
    const ItemFrameKind &k = st.kinds.at(i);
    if (!k.make)
        return nullptr;
    // Stored before Form_Load, so a call for the same editor during the load finds this window
    // instead of making a second.
    w = k.make(mainWindow());
    if (w)
        w->Form_Load();
    return w.data();
}

void ItemFrame_Register(ItemFrameKind kind)
{
    // Copied out first, because kind is moved from below. The closures capture only this value and
    // look the window up at each call, since it can be deleted and made again.
    const screens::ItemEditor e = kind.editor;
    if (e == screens::ItemEditor::None)
        return;
    itemFrame().kinds.at(size_t(e)) = std::move(kind);
    screens::ItemEditorEntry &en = screens::ItemEditor_Entry(e);
    en.show = [e] {
        if (ItemFrame *w = ItemFrame_Window(e))
            w->show();
    };
    // Hiding, raising and the visibility test pass false, so they do not build an editor that was
    // never opened.
    en.hide = [e] {
        if (ItemFrame *w = ItemFrame_Window(e, false))
            w->hide();
    };
    en.move = [e](int32_t left, int32_t top) {
        if (ItemFrame *w = ItemFrame_Window(e))
            w->moveTwips(left, top);
    };
    en.position = [e] {
        ItemFrame *w = ItemFrame_Window(e);
        return w ? w->placeTwips() : QPointF();
    };
    en.visible = [e] {
        ItemFrame *w = ItemFrame_Window(e, false);
        return w && w->isVisible();
    };
    en.LIST_UpDn = [e] {
        if (ItemFrame *w = ItemFrame_Window(e))
            w->LIST_UpDn();
    };
    en.raise = [e] {
        if (ItemFrame *w = ItemFrame_Window(e, false))
            w->raise();
    };
    if (itemFrame().kinds.at(size_t(e)).added) {
        en.added = [e](int16_t step, const QString &text, int16_t fontSize, int32_t colour) {
            ItemFrame *w = ItemFrame_Window(e);
            const auto &added = itemFrame().kinds.at(size_t(e)).added;
            if (w && added)
                Editor_Trap([&] { added(*w, step, text, fontSize, colour); });
        };
    } else {
        // Drops a step that an earlier registration of the same editor may have left in the entry.
        en.added = nullptr;
    }
}

void ItemFrame_UnloadAll()
{
    for (QPointer<ItemFrame> &w : itemFrame().windows)
        if (w)
            w->Form_Unload();
}

} // namespace qm::editor
