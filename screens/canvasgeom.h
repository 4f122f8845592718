#pragma once
// The geometry of the editor canvas, without a window: where a press, a
// hover and a drag fall on the windows of the current page, and what a move
// or a resize writes into the window's record. The canvas handlers
// (mainwin/canvasview.h) read the layout and the flags, call these and put
// the results into the record, the containers and the pointer.
//
// Scale: a canvas coordinate is the display coordinate times the zoom, a
// display coordinate the canvas coordinate divided by it; every result is
// rounded to the nearest integer, halves to the even neighbour (R below).
// Every value is held in 32 bits and every sum in 64, so that windows far
// beyond 32767 pixels, and the wild rectangles of a damaged document, are
// tested as they are and never wrap.

#include <QString>

#include <cstdint>
#include <vector>

namespace qm {
struct LayoutState;
}

namespace qm::screens {

// R(v): v rounded to the nearest integer, halves to even, held within the
// 32-bit range (a value that is not a number gives 0).
int32_t Canvas_R(double v);
// A usable zoom: a zoom that is not a positive number counts as 1.
double Canvas_Zoom(double zoom);

// A window's rectangle on the canvas (L, T, W, H), canvas pixels.
struct ZoomRect {
    int32_t L = 0, T = 0, W = 0, H = 0;
    bool operator==(const ZoomRect &) const = default;
};
ZoomRect Canvas_ZoomRect(double zoom, int32_t left, int32_t top, int32_t width, int32_t height);

// One window of the page as the canvas sees it (the record in display pixels).
struct CanvasWin {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool locked = false; // WinInfo column 4 "1": the canvas does not move or size it
};

// The current page of the current screen as the handlers see it.
struct CanvasPage {
    double zoom = 1.0;
    int32_t screenWidth = 0, screenHeight = 0; // Cur_ScreenWidth, Cur_ScreenHeight (display pixels)
    std::vector<CanvasWin> wins;               // the page's windows, at most 31
    int curWin = 0;                            // Cur_Win

    ZoomRect rect(int w) const; // zoomed rectangle of window w (empty outside the list)
    int32_t G() const;          // zoomed screen width
    int32_t K() const;          // zoomed screen height
    // The window has exactly the screen's display size.
    bool wholeScreen(int w) const;
    // The window's zoomed rectangle exactly covers the zoomed screen.
    bool coversCanvas(int w) const;
};
// The page from the layout: a window count outside 0 .. 31 is held within it.
CanvasPage Canvas_PageOf(const LayoutState &st, int16_t screen, int16_t page, double zoom,
                         int32_t screenWidth, int32_t screenHeight);

// ---- press ------------------------------------------------------------------------

// The window a press at (x, y) hits: windows from the highest index down,
// strictly inside (L < x < L + W, T < y < T + H); with curWinOnly every
// window but the current one is skipped. -1 when none is hit.
int Canvas_PressHit(const CanvasPage &pg, double x, double y, bool curWinOnly);
// Whether a hit window's container comes to the front of the canvas: not
// when it has the screen's exact size, nor when it is locked.
bool Canvas_PressToFront(const CanvasPage &pg, int w);

// ---- hover ------------------------------------------------------------------------

// Handle codes: 0 nothing, -1 inside (move), 1 top-left, 2 top, 3 top-right,
// 4 right, 5 bottom-right, 6 bottom, 7 bottom-left, 8 left.
enum : int16_t {
    Hit_None = 0,
    Hit_Inside = -1,
    Hit_TopLeft = 1,
    Hit_Top = 2,
    Hit_TopRight = 3,
    Hit_Right = 4,
    Hit_BottomRight = 5,
    Hit_Bottom = 6,
    Hit_BottomLeft = 7,
    Hit_Left = 8,
};
// The pointer shown over a handle.
enum class CanvasPointer { Default, SizeFDiag, SizeBDiag, SizeHor, SizeVer, SizeAll, LineHor, LineVer };

// The handle under the pointer on the current window (margin 2 canvas
// pixels, bounds included, tried corners first).
int16_t Canvas_HoverHit(const ZoomRect &r, double x, double y);
// The pointer of a hover result (inside and nothing: the default one).
CanvasPointer Canvas_HoverPointer(int16_t hit);

// ---- drag -------------------------------------------------------------------------

// What a move of the armed current window does; nothing when it covers the
// zoomed screen or does not move. mouseX, mouseY: the previous position.
struct MoveResult {
    bool changed = false;
    int32_t nl = 0, nt = 0;          // new container place (canvas pixels)
    int32_t recLeft = 0, recTop = 0; // new record left and top (display pixels)
};
MoveResult Canvas_Move(const CanvasPage &pg, double x, double y, int32_t mouseX, int32_t mouseY);

// What a drag of handle `hit` (1 .. 8) of the current window does.
struct ResizeResult {
    bool leftSet = false, topSet = false; // the handle moves the left or top edge
    int32_t contLeft = 0, contTop = 0;    // container left and top (canvas pixels)
    int32_t recLeft = 0, recTop = 0;      // record left and top (display pixels)
    bool widthChanged = false, heightChanged = false;
    int32_t nw = 0, nh = 0;              // container width and height (canvas pixels)
    int32_t recWidth = 0, recHeight = 0; // record width and height (display pixels)
    // The record changes (a place or a size); the screen is then modified.
    bool recordChanged = false;
};
// The least width and height a resize leaves, in canvas pixels.
inline constexpr int32_t Canvas_MinSize = 8;
ResizeResult Canvas_Resize(const CanvasPage &pg, int16_t hit, double x, double y, int32_t mouseX,
                           int32_t mouseY);

// The position clamped to the canvas (0 .. innerWidth, 0 .. innerHeight).
struct CanvasPos {
    double x = 0, y = 0;
};
CanvasPos Canvas_Clamp(double x, double y, int32_t innerWidth, int32_t innerHeight);

// ---- template division lines -------------------------------------------------------

// The edge of a window the pointer finds while the template gallery edits
// the division lines (margin 3): windows from index 0 up, 2 top, 6 bottom,
// then 8 left or 4 right (this second test wins). win is the first window
// with a result, -1 with none (hit 0).
struct EdgeHit {
    int16_t hit = 0;
    int win = -1;
};
EdgeHit Canvas_TemplateEdge(const CanvasPage &pg, double x, double y);
// A dragged line does not pass the opposite edge of its window: it jumps
// back to e = R(8 x zoom) inside it.
CanvasPos Canvas_LineJump(const CanvasPage &pg, int win, int16_t edge, double x, double y);

// ---- status panels ----------------------------------------------------------------

// Panel 2: "File 1/3 ,Page 1/5" (texts 611 and 232): item file + 1 of
// fileCount, page of pageCount.
QString Canvas_FilePanel(int32_t file, int32_t fileCount, int32_t page, int32_t pageCount);
// Panel 3: "Window 2/4, 010, 020, 320, 240" (texts 227 to 231): window
// win + 1 of winCount, then left, top, width and height with at least three
// digits.
QString Canvas_WinPanel(int32_t win, int32_t winCount, int32_t left, int32_t top, int32_t width,
                        int32_t height);

} // namespace qm::screens
