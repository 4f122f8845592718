#pragma once
// The frame that every item editor (text, clock, rich text, media, tables)
// builds on.
//
// The window: a tool window of the main window (fixed border, no minimise
// button, no task-bar entry), made on first use and afterwards only hidden
// and shown. Its load puts the language's texts in, fills the lists that do
// not depend on the language and moves it to the shared editor place
// (Opt_DialogLeft, Opt_DialogTop, twips). When the user closes it the editor
// kind shown (Cur_FileKindShown) is cleared, its place becomes the shared
// place (rounded to whole twips) and it only hides; any other close (the
// program ending) unloads it.
//
// Loading and handlers: LIST_UpDn runs with Sys_Loading at 0 and always puts
// -1 back, also after an error; a change handler that writes the item returns
// at once while Sys_Loading is 0 (Editor_Loading). Every procedure traps its
// own errors (Editor_Trap): the error's text in the plain message box with a
// warning icon and text 1 ("Error Prompt") as title, and the procedure ends.
//
// Writing: values go into the current item's attribute strings in place,
// formatted with their fixed picture; after a write the screen is marked
// modified and the item redrawn (Item_Written).
//
// Registration (ItemFrame_Register) fills the item-editor chooser's entry of
// the editor (screens/itemchooser.h) and, when the window is made, registers
// it with the language switch (StatusBarList_Info, then LIST_UpDn).

#include "layout/layoutmodel.h"
#include "screens/itemchooser.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::editor {

// ---- Sys_Loading -----------------------------------------------------------------

// Sys_Loading is 0 while it lives and -1 after it, however the scope ends
// (LIST_UpDn, or a handler that sets a control itself).
class Editor_LoadingScope {
public:
    Editor_LoadingScope();
    ~Editor_LoadingScope();
    Editor_LoadingScope(const Editor_LoadingScope &) = delete;
    Editor_LoadingScope &operator=(const Editor_LoadingScope &) = delete;
};

// The handler guard: true while a window fills its controls (a change
// handler that writes the item then returns at once).
bool Editor_Loading();

// ---- Error trap ------------------------------------------------------------------

// Shows an error's text: the plain message box, warning icon, text 1 as title.
void Editor_ErrorBox(const QString &text);
// Runs body; an error it throws is shown and ends it there. False when it did.
bool Editor_Trap(const std::function<void()> &body);
// A step that runs with errors ignored: an error skips it without a message.
void Editor_Ignore(const std::function<void()> &body);

// ---- The current item ------------------------------------------------------------

// The current item (slot Cur_File x 31 + Cur_Win of page Cur_Page of screen
// Cur_Screen), addressed anew at every call. A selection outside the layout
// throws std::out_of_range (the handler's trap reports it).
ItemTexts &Current_Item();

// After a write: Screen_Modified of Cur_Screen = 1, then, with redraw, the
// current item drawn again (mode 0, through the main window's item redraw).
void Item_Written(bool redraw = true);

// ---- Writing ---------------------------------------------------------------------
// Columns are 1-based. A write overwrites only its own columns (a string too
// short to hold them is first filled with blanks up to them).

// The first `width` characters of text at col; a shorter text writes only its own.
void Write_Text(QString &s, int col, int width, const QString &text);
// value with the picture of `width` zeros ("000"); a negative value is a minus
// sign and width - 1 digits ("#000" for a negative spacing: -5 is "-005").
// A value beyond the field is held at its largest (or smallest) value: 1000
// into three columns is "999", -2000 into four is "-999".
QString Format_Number(int64_t value, int width);
void Write_Number(QString &s, int col, int width, int64_t value);
// A colour: upper-case hexadecimal without leading zeros, blanks to eight
// columns ("FF" and six blanks for 255, "1" and seven for none).
void Write_Colour(QString &s, int col, int32_t colour);
// A flag: "1" on, "0" off.
void Write_Flag(QString &s, int col, bool on);

// ---- Reading ---------------------------------------------------------------------

// The leading decimal number of a text (blank or no digits: 0), rounded to a
// whole number with halves to even. Beyond 32 bits it throws
// std::overflow_error with text 30380.
int32_t Read_Number(const QString &text);
// The same for columns col .. col + width - 1.
int32_t Read_Number(const QString &s, int col, int width);
// Eight colour columns as one hexadecimal number, blanks skipped.
int32_t Read_Colour(const QString &s, int col);
// A flag counts as on only when its column holds "1".
bool Read_Flag(const QString &s, int col);

// ---- Places ----------------------------------------------------------------------

// Twips of a pixel.
inline constexpr int Twips_PerPixel = 15;
// A place in twips rounded to whole twips (halves to even), kept within 32 bits.
int32_t Twips_Rounded(double twips);

// ---- The window ------------------------------------------------------------------

class ItemFrame : public QWidget {
    Q_OBJECT
public:
    // name: the form's name ("QM_Edit_Font"), its object name and its entry
    // in the language switch.
    ItemFrame(const QString &name, QWidget *parent);
    ~ItemFrame() override;

    const QString &formName() const { return name_; }

    // Load: the language's texts, the fixed lists, the shared place. Run once
    // by the maker of the window.
    void Form_Load();
    // Puts the current language's texts in (trapped).
    void StatusBarList_Info();
    // Loads the current item into the controls: Sys_Loading 0 throughout and
    // -1 at the end, errors trapped.
    void LIST_UpDn();
    // The close: reason 0 the user's (cancelled: hidden), any other unloads.
    // Either clears Cur_FileKindShown and keeps the window's place as the
    // place where editors open.
    void Form_QueryUnload(bool &cancel, int16_t reason);
    // Closes and unloads the window (the program ending).
    void Form_Unload();

    // Left and top in twips.
    QPointF placeTwips() const;
    void moveTwips(int32_t left, int32_t top);
    // A fixed outer size in twips.
    void sizeTwips(int32_t width, int32_t height);

protected:
    // The editor's own parts of the steps above.
    virtual void Texts_Show() = 0; // captions, tool tips, language-dependent lists
    virtual void Item_Show() = 0;  // the current item into the controls
    virtual void Lists_Fill() {}   // lists that do not depend on the language

    void closeEvent(QCloseEvent *e) override;

private:
    QString name_;
    bool unloading_ = false;
};

// One editor as the registration knows it.
struct ItemFrameKind {
    screens::ItemEditor editor = screens::ItemEditor::None;
    QString name; // form name, as the language switch knows it
    // Makes the window (not yet loaded) with the main window as parent.
    std::function<ItemFrame *(QWidget *parent)> make;
    // The step after the item adder opened it on a new item (optional).
    std::function<void(ItemFrame &, int16_t step, const QString &text, int16_t fontSize, int32_t colour)>
        added;
};

// What the frame reaches outside itself; a hook left empty takes its default.
struct ItemFrameHooks {
    // The plain error box; default a QMessageBox (nothing without widgets).
    std::function<void(const QString &text)> Error_Box;
    // The main window, parent of the editors; default the application's main window.
    std::function<QWidget *()> Parent_Window;
};

// The frame's state (reached through qm::ctx()).
struct ItemFrameState {
    std::array<ItemFrameKind, screens::ItemEditor_Count> kinds;         // registered editors
    std::array<QPointer<ItemFrame>, screens::ItemEditor_Count> windows; // made windows
    ItemFrameHooks hooks;

    ItemFrameState() = default;
    ItemFrameState(const ItemFrameState &) = delete;
    ItemFrameState &operator=(const ItemFrameState &) = delete;
    ~ItemFrameState(); // deletes the windows
};

ItemFrameState &itemFrame();

// Registers an editor: fills its entry of the chooser's table. The window is
// made and loaded when the chooser first needs it.
void ItemFrame_Register(ItemFrameKind kind);
// The editor's window: made and loaded on first use with make, else only
// when it exists (null otherwise).
ItemFrame *ItemFrame_Window(screens::ItemEditor e, bool make = true);
// Unloads every editor window (the program ending).
void ItemFrame_UnloadAll();

} // namespace qm::editor
