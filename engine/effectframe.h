#pragma once
// The effect step of a playing window: one call per play tick while the
// window is in its effect phase (Win_Phase 0). Every item enters its window
// through an effect of one of seven families, and items of the move family
// also leave through it (the exit move). The frame does everything around a
// family's drawing: it decodes the item's effect code and makes the random
// choices, starts the effect (the item's present pictures, the clear-first
// and exit-move fills, the drawing of the entering item, the end value),
// paces the steps by the item's interval on the platform clock, prepares the
// work pictures, composes the family's result onto the window's container,
// shows the complete item at the end and sets up the stay. A family that
// writes its step down as a plan (engine/effects/plan.h) is composed
// straight into the container, row by row, without drawing the work
// pictures, wherever the pictures allow it: the same pixels, at about the
// cost of one or two plain copies of the window.
//
// Families are handlers in a table keyed by their code (1 move, 2 display,
// 3 cover, 4 rotate, 5 pattern, 6 blind and shape, 7 special). A family
// without a handler, a variant beyond a family's range, and the choice codes
// other than 0, 1 and 21 to 27 show the item at its end picture at the first
// step, without drawing anything of their own.
//
// The play step (engine/playstep.h) calls QM_ZPlaying_Window_Effect with the
// window's screen, layer, page, window and current item and expects, on
// return:
//   - Win_Phase still 0 while the effect goes on (the next step is due at
//     QM_ZPlaying_Effect_DueAt; nothing is drawn before then);
//   - Win_Phase 1 (stay) with Win_Step 0 and Win_StayLeft set once the
//     effect is complete, or at once for a live kind (after the item drawing
//     started it) or an item the drawing reports finished (Win_FileState -1;
//     the play step then counts the play);
//   - Win_Phase 2 (end of stay) after an exit move.
// The effect step has no error trap: an error of the frame, of the item
// drawing it calls or of a family step leaves it as a C++ exception
// (std::exception), which the play step traps and reports.

#include "render/picturebox.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm {

// Family codes of the effect code (family × 100 + variant).
enum : int32_t {
    Effect_Choice = 0, // 0 random family and variant, 1 immediate, 21-27 random variant of family 1-7
    Effect_Move = 1,
    Effect_Display = 2,
    Effect_Cover = 3,
    Effect_Rotate = 4,
    Effect_Pattern = 5,
    Effect_Blind = 6,
    Effect_Special = 7,
    Effect_FamilyCount = 8 // codes 0 .. 7
};

// The largest step size in pixels. A larger product of the stored step and
// the zoom is clamped to it (it would overflow the line widths of the
// families that draw lines S + 2 pixels wide); such a step passes any
// window in one step anyway.
inline constexpr int32_t Effect_MaxStep = 32765;

// What one family step gets and leaves. The work pictures hold, over the
// drawing rectangle, the shown background and the shown overlay when the
// family is called; the family leaves the picture to show in them. Families
// that build on their own earlier steps also write their result back into
// the shown pictures; the move family may leave in effectVal[0] the distance
// the item's next part has already moved in.
struct EffectStep {
    int16_t screen = 0, layer = 0, page = 0, window = 0, item = 0;
    int32_t F = 0, V = 0;               // family and variant
    int32_t L = 0, T = 0, W = 0, H = 0; // the drawing rectangle
    int32_t S = 1;                      // this step's size, 1 .. Effect_MaxStep
    double P = 0;                       // progress before this step's advance (a whole number)
    double E = 0;                       // end value
    QString kind;                       // Win_Kind of the item
    ColorRef clearColor = Color_None;   // Play_ClearColor
    int32_t bodyOffset = 0;             // Play_BodyOffset (0 or 2)
    // The moving body of a grid item (k = 0 .. 2), 0 for every other item.
    std::array<int32_t, 3> bodyHeight{}, bodyBottom{}, bodyWidth{}, bodyRight{};
    std::array<int32_t, 6> *effectVal = nullptr; // Win_EffectVal of the window

    PictureBox *bgWork = nullptr;  // PicUsePlay(3)
    PictureBox *ovWork = nullptr;  // PicUsePlay(1)
    PictureBox *bgMask = nullptr;  // PicUsePlay(4)
    PictureBox *ovMask = nullptr;  // PicUsePlay(2)
    PictureBox *shownBg = nullptr; // play buffer 0
    PictureBox *shownOv = nullptr; // play buffer 1
    PictureBox *newBg = nullptr;   // play buffer 2
    PictureBox *newOv = nullptr;   // the inner picture WinPicBox

    bool picture() const { return kind == u"03"; }
};

// What the end value of an effect is worked out from, at its start.
struct EffectStart {
    int32_t F = 0, V = 0;
    int32_t L = 0, T = 0, W = 0, H = 0;
    int32_t moved = 0;      // m = Win_EffectVal(0) of the window
    int32_t bodyBottom = 0; // Win_BodyBottom(1)
    int32_t bodyRight = 0;  // Win_BodyRight(1)
};

struct EffectPlan; // engine/effects/plan.h

// One family of the table. `step` draws a step into the work pictures; a
// family that can write its step down as a plan (engine/effects/plan.h)
// also has `plan`, which the frame composes straight into the window where
// it can (the same pixels as `step` and the composition of the work
// pictures).
struct EffectFamily {
    int32_t code = 0;         // 1 .. 7
    int32_t variantCount = 0; // variants 0 .. variantCount - 1 have a drawing and an end value
    std::function<double(const EffectStart &start)> endValue;
    std::function<void(EffectStep &step)> step;
    std::function<void(const EffectStep &step, EffectPlan &plan)> plan;

    bool handles(int32_t variant) const { return step && variant >= 0 && variant < variantCount; }
};

// The highest variant the random choice draws for families 1 to 7
// (Play_VariantMax); the special family's variant 3 is reached only by its
// stored code.
int16_t Effect_RandomVariantMax(int32_t family);

// State of the effect frame (reached through qm::ctx()).
struct EffectFrameState {
    // The work pictures of the hidden work window (PicUsePlay 0 .. 4): 3 the
    // background work picture, 1 the overlay work picture, 4 and 2 the
    // background and overlay masks, 0 sized but unused. Shared by every
    // window of every screen, holding one window's state within one step.
    std::array<PictureBox, 5> PicUsePlay;
    // The family table, by family code; an empty entry shows its items at
    // their end picture.
    std::array<EffectFamily, Effect_FamilyCount> families;
    // The random effect choice (reseeded from the clock before each draw).
    uint64_t randomState = 0;

    EffectFrameState(); // installs the families built so far
};

EffectFrameState &effectFrame();

// Puts a family into the table (replacing the one with its code).
void Effect_RegisterFamily(const EffectFamily &family);
// The family of a code, null when the table has none for it.
const EffectFamily *Effect_FamilyOf(int32_t code);

// The effect code stored in an item's FileMove columns 1-4; a stored 2 plays
// as 100 (move up).
int32_t Effect_StoredCode(const QString &fileMove);

// Play_ClearColor of an item: FileInfo columns 4-11 as hexadecimal, replaced
// by 0xFFFFFF minus it when column 12 is "1" (never negative).
ColorRef Effect_ClearColor(const QString &fileInfo);

} // namespace qm

// One call of the effect phase of window `window` of layer `layer` of
// screen `screen`, playing item `item` of page `page` (see above).
void QM_ZPlaying_Window_Effect(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);

// The clock reading (tick64, ms) at which the window's next effect step is
// due while its effect runs; a caller that has nothing else due may sleep
// until then. 0 when a step is due at once (the effect has not started).
double QM_ZPlaying_Effect_DueAt(int16_t screen, int16_t layer, int16_t window);
