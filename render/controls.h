#pragma once
// The window controls of the display screens and the renderer's per-window
// state.
//
// Every window of every layer of a screen is shown through ten controls: a
// container picture box (WinBox) at the window's rectangle and, inside it,
// the inner picture box, four picture buffers, a label and three hosted
// controls (Flash player, web browser, video grabber). They are light
// objects: picture boxes own their pictures and places, the label owns its
// caption, and the three hosted controls are slots that get a real widget
// only when a hosted item first uses them (through RenderHooks::Host_Create,
// which the hosted-media module installs). Nothing here is a widget; the
// editor canvas and the play-out window paint the visible controls of their
// form (render/paint.h).
//
// Each screen has two forms that can carry controls: the editor canvas
// (form kind 0) and the play-out window (form kind 1). Both keep what they
// were given; Win_Controls points at the set of the form in use, chosen and
// filled by QM_Program_Screen_Controls.

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/picturebox.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace qm {

class ControlForm;
class WinContainer;

// Form kinds: the editor canvas and the play-out window of a screen.
enum : int16_t { Form_Canvas = 0, Form_PlayOut = 1 };

// A picture-box control: a picture box with a name and the appearance
// switches of the old control (kept for the neutral state; the picture box
// itself always measures in pixels and draws persistently).
class PicControl : public PictureBox {
public:
    QString name;
    bool enabled = false;
    bool flat = true;    // flat appearance
    int borderStyle = 0; // 0 no border
};

// The label of a window (its number on the template gallery's canvas).
struct LabelControl {
    QString name;
    QRect place; // in the container, pixels
    bool visible = false;
    QString caption;
    int alignment = 2;       // 0 left, 1 right, 2 centre
    bool transparent = true; // background not painted
    int borderStyle = 0;     // 0 no border
    ColorRef backColor = 0x800000;
    ColorRef foreColor = 0xFFFFFF;
    QFont font;
};

// The hosted kinds that live in controls of their own.
enum class HostKind : int16_t { Flash = 0, WebBrowser = 1, VideoGrabber = 2 };

// The real control behind a hosted slot, made by the hosted-media module.
class HostedControl {
public:
    virtual ~HostedControl() = default;
    virtual void setVisible(bool on) = 0;
    virtual void setPlace(const QRect &place) = 0; // in the container, pixels
    virtual void setMenu(bool on) = 0;             // Flash: its context menu
    virtual void setTabStop(bool on) = 0;          // web browser
    virtual void setBackColor(ColorRef c) = 0;     // video grabber
    // The widget or object itself, for the hosted handlers.
    virtual QObject *object() = 0;
};

// A hosted control slot: its light properties, and the real control once a
// hosted item has asked for it. Properties set before that are handed to the
// real control when it is made.
class HostSlot {
public:
    HostKind kind = HostKind::Flash;
    QString name;
    WinContainer *container = nullptr;

    bool visible() const { return visible_; }
    void setVisible(bool on);
    const QRect &place() const { return place_; }
    void setPlace(const QRect &r);
    void move(int left, int top, int width, int height) { setPlace(QRect(left, top, width, height)); }
    bool menu() const { return menu_; }
    void setMenu(bool on);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool on);
    ColorRef backColor() const { return backColor_; }
    void setBackColor(ColorRef c);

    // The real control, made on first use; null when it cannot be made (the
    // component is not installed, or no factory is installed). A failed
    // attempt is not repeated.
    HostedControl *control();
    // The real control when it exists (never makes one).
    HostedControl *existing() const { return real_.get(); }

private:
    bool visible_ = false;
    QRect place_;
    bool menu_ = true;
    bool tabStop_ = true;
    ColorRef backColor_ = 0;
    bool tried_ = false;
    std::unique_ptr<HostedControl> real_;
};

// The container of one window with the nine controls inside it. Inside the
// container the controls lie in the order they were made (the video grabber
// on top) until one is brought to the front.
class WinContainer : public PicControl {
public:
    ControlForm *form = nullptr;
    int16_t layer = 0;
    int16_t window = 0;

    PicControl WinPicBox;
    std::array<PicControl, 4> WinPicPlay;
    LabelControl WinLabelBox;
    HostSlot WinFlashBox;
    HostSlot WinIEWebBox;
    HostSlot WinTVBox;

    // Stacking order of the controls inside, bottom first: 0 the inner box,
    // 1-4 the buffers, 5 the label, 6 Flash, 7 web browser, 8 video grabber.
    std::array<int, 9> childOrder{0, 1, 2, 3, 4, 5, 6, 7, 8};
    void childToFront(int child);
};

// Child numbers of childOrder.
enum : int {
    Child_PicBox = 0,
    Child_PicPlay0 = 1,
    Child_Label = 5,
    Child_Flash = 6,
    Child_Web = 7,
    Child_TV = 8
};

// A form that carries window controls (the canvas or the play-out window of
// one screen). It owns its containers, keeps them in stacking order (bottom
// first) and finds its controls by name.
class ControlForm {
public:
    int16_t screen = 0;
    int16_t kind = Form_Canvas;
    ColorRef backColor = 0;
    // The window that shows this form, set by the screen windows; the hosted
    // controls are made on it.
    QObject *widget = nullptr;

    // The containers, bottom first.
    const std::vector<std::unique_ptr<WinContainer>> &containers() const { return containers_; }

    // Makes the container of window w of layer L with its nine controls,
    // named as the system names them, on top of the stacking order.
    WinContainer *addContainer(int16_t layer, int16_t window);
    // Removes the container of that name with everything inside it; false
    // when there is none.
    bool removeContainer(const QString &name);
    // Brings a container to the top of the stacking order.
    void toFront(const WinContainer *c);
    // Stacking position of a container (0 bottom), -1 when not on the form.
    int stackIndex(const WinContainer *c) const;

    // Look-up by control name.
    WinContainer *findContainer(const QString &name) const;
    PicControl *findPicture(const QString &name) const;
    LabelControl *findLabel(const QString &name) const;
    HostSlot *findHost(const QString &name) const;

    // Containers made on this form since it was created (for the checks
    // that a rebuild finds its controls again instead of making new ones).
    int containersMade = 0;
    // Paced presents: the form changed since its window was last asked to
    // repaint (Form_Present clears it).
    bool presentDue = false;

private:
    struct Entry {
        WinContainer *container = nullptr;
        int child = -1; // -1 the container itself, else a child number
    };
    std::vector<std::unique_ptr<WinContainer>> containers_;
    QHash<QString, Entry> byName_;
};

// Control names: prefix + layer digit + window number (a buffer's number
// before the layer; the label with "4" before the layer).
QString Control_Name_Box(int layer, int window);
QString Control_Name_PicBox(int layer, int window);
QString Control_Name_PicPlay(int buffer, int layer, int window);
QString Control_Name_Label(int layer, int window);
QString Control_Name_Flash(int layer, int window);
QString Control_Name_Web(int layer, int window);
QString Control_Name_TV(int layer, int window);

// The ten controls of one window of one layer of one screen. The record owns
// nothing: the controls belong to their form. A member is null when its
// control does not exist on the form.
struct WinControlSet {
    WinContainer *WinBox = nullptr;
    PicControl *WinPicBox = nullptr;
    std::array<PicControl *, 4> WinPicPlay{};
    LabelControl *WinLabelBox = nullptr;
    HostSlot *WinFlashBox = nullptr;
    HostSlot *WinIEWebBox = nullptr;
    HostSlot *WinTVBox = nullptr;
};

// Play values of one window of one layer of one screen that the renderer
// writes or reads. The play engine owns their meaning; the kind, the play
// status text, the drawing rectangle and the hosted position live in the
// per-screen tables of the layout module (layout/screentables.h).
struct WinPlay {
    int32_t Win_Run = 0;     // 0 not started on its page, 1 playing, -1 played out
    int16_t Win_CurFile = 0; // item the window shows (the canvas sets it while nothing plays)
    int32_t Win_FileState =
        0; // 0 not drawn yet, 1 shown, 2 more parts follow, 3 last part shown, -1 finished
    int32_t Win_EffectMode = 0; // 0 fresh item, 1 drawn for its entry, 2 goes on with a further part
    int32_t Win_PartNo = 1;     // where the part shown begins: character of a text, record of a grid; from 1
    int32_t Win_PartNext = 1;   // where the next part begins, written by the text drawing
    int32_t Win_SubPart = 1;    // worksheet shown by a spreadsheet item, from 1
    QString Win_FilePath;       // the item's FilePath
    int32_t Win_PicCount = 0;   // length of the background picture list in use
    std::array<int32_t, 6> Win_EffectVal{}; // (0) distance the next part has already moved in
    int32_t Win_LayerShown = 0;             // 1 when the layer display shows the window's layer
};

// Renderer tables of one screen.
struct ScreenRender {
    std::array<std::unique_ptr<ControlForm>, 2> forms; // Screen_FormPlay (0), Screen_FormPlaying (1)
    std::array<std::array<WinControlSet, WinTableSlots>, LayerCount> Win_Controls; // (layer, window)
    std::array<std::array<int16_t, LayerCount>, 2>
        Win_ControlCount{}; // (form kind, layer): windows with controls
    int16_t Screen_ControlsBuilt =
        0;                          // 1 after a build; the 500 ms refresh skips the screen once and clears it
    int16_t Screen_RtfReload = 0;   // -1: the rich-text drawing reloads the item's text
    int32_t Screen_StopPending = 0; // 1 while a stop of the screen is pending: the layer display ends
    std::array<int32_t, LayerCount> Layer_PageStart{}; // first character of the rich-text page shown
    std::array<std::array<WinPlay, WinTableSlots>, LayerCount> play; // (layer, window)
};

// Hooks of the modules above the renderer.
struct RenderHooks {
    // Makes the real hosted control of a slot on its form's window; null when
    // the component is not available. Installed by the hosted-media module.
    std::function<std::unique_ptr<HostedControl>(HostKind kind, ControlForm &form, const QString &name)>
        Host_Create;
    // A form was created for a screen (the screen windows make their window
    // for it, not shown).
    std::function<void(ControlForm &form)> Form_Created;
    // A container is about to be removed from its form (the screen windows
    // and the hosted module let go of what they hold of it).
    std::function<void(WinContainer &container)> Container_Removing;
    // What a form shows has changed: the window showing it repaints (a
    // deferred update, never a paint from inside the drawing).
    std::function<void(ControlForm &form)> Form_Update;
    // Paced presents, installed by the main window's frame timer: asks for
    // the next display frame. While it is installed, Form_Changed only marks
    // the form and asks for a frame, and the frame timer calls Form_Present,
    // so that a window repaints at most once a frame however often its
    // pictures change in between.
    std::function<void()> Present_Request;
};

// The renderer's state (reached through qm::ctx()).
struct RenderState {
    std::array<std::unique_ptr<ScreenRender>, ScreenSlots> screens; // made on first use

    // Hand-over values of the layout editor that the layer display reads.
    int16_t Edit_CurWinOnly = 0;  // 1: the tree shows the current window only
    int16_t Cur_OptTab = 0;       // frame of the property window: 0 page, 1 window, 2 item animation
    int16_t Template_Editing = 0; // 1 while the template gallery edits the current page's lines

    // Work boxes of the hidden work window used by the item drawing:
    // PicPrint (0) the text, (1) the text gradient, (2) spare; PicWinPic the
    // loaded background picture.
    std::array<PictureBox, 3> PicPrint;
    PictureBox PicWinPic;
    // The page pictures of the Word and Excel items: (0) the page placed in
    // the window, (1) the finished page (inverted when asked).
    std::array<PictureBox, 2> PicWord;

    RenderHooks hooks;
};

RenderState &renderState();

// The renderer tables of screen s (0 .. Max_Screen), made on first use; a
// screen outside that range throws std::out_of_range.
ScreenRender &screenRender(int s);

// The controls and the play values of window w, layer L, screen s (the index
// checks throw std::out_of_range).
WinControlSet &Win_Controls(int w, int layer, int s);
WinPlay &Win_Play(int w, int layer, int s);

// The form of kind k of screen s, made (and announced through Form_Created)
// when it does not exist yet.
ControlForm &Screen_Form(int s, int16_t kind);
// The form in use for screen s: the canvas in the editor interface while
// the screens are not in play-out mode, else the play-out window.
int16_t Screen_FormKind();

// Asks the window of a form to repaint (RenderHooks::Form_Update); nothing
// for a null form. With paced presents the form is marked and repaints at
// the next display frame (Form_Present).
void Form_Changed(ControlForm *form);
// Display frames a second while presents are paced.
inline constexpr uint64_t Present_FrameRate = 60;
// The first display frame at or after clock reading t (qm::clock::tick64,
// ms): frame k falls at floor(k * 1000 / Present_FrameRate).
inline uint64_t Present_FrameNext(uint64_t t)
{
    // The first k with k * 1000 >= t * rate.
    const uint64_t k = (t * Present_FrameRate + 999) / 1000;
    return k * 1000 / Present_FrameRate;
}
// The display frame that clock reading t falls in: the last frame at or
// before t.
inline uint64_t Present_FrameBegin(uint64_t t)
{
    const uint64_t k = ((t + 1) * Present_FrameRate + 999) / 1000 - 1;
    return k * 1000 / Present_FrameRate;
}
// Whether presents are paced (RenderHooks::Present_Request installed).
bool Present_Paced();
// Asks for the next display frame (nothing when presents are not paced).
void Present_Request();
// The display frame: every marked form's window is asked to repaint once
// (RenderHooks::Form_Update) and the marks are cleared.
void Form_Present();

// Per-screen play values of the layout module's tables, 0 (or empty) when
// the tables are not sized for that screen.
int32_t Screen_Playing(int s);

// Drops the renderer tables of the screens above n and starts the others
// afresh; the forms keep their controls, which the next build finds again.
void QM_Render_Tables_Redim(int16_t n);
// Adds the renderer's re-size to the screen-table hooks.
void QM_Render_Install();

} // namespace qm

// Builds the window controls of a screen on the form in use and points
// Win_Controls at them. playPageOnly above 0 rebuilds only layer 1 while the
// screen plays.
void QM_Program_Screen_Controls(int16_t screen, int16_t playPageOnly);
