#pragma once
// One step of an effect family written down as a short list of operations
// on the two work pictures, so that the same step can be run two ways:
//
//   - Effect_RunPlan runs it on the work pictures as the picture boxes do it
//     (plain copies, stretches, blends, and the reveal passes that draw
//     black shapes on the work pictures and white ones on the masks, AND the
//     masks with the new item and OR them into the work pictures), then
//     writes the work pictures back into the shown pictures where the family
//     keeps its picture there. This is each family's step.
//   - Effect_ComposePlan gives the window the picture the frame would
//     compose from those work pictures (the background work picture with
//     the overlay work picture laid over it, the clear colour transparent),
//     row by row straight into the window's container, without drawing the
//     work pictures or the masks: each row of each layer starts from the
//     shown picture (or from the last operation that covers the whole row),
//     takes the operations in their order, and the overlay row is laid over
//     the background row while both are in the cache. The reveal passes
//     become the pixel runs their shapes cover (the picture boxes' own pixel
//     rules), filled from the new item. The write-back touches only the
//     pixels some operation wrote.
//
// Every operation reads the shown or the new pictures only, never a work
// picture, and the work pictures outside the drawing rectangle are never
// shown: that is what lets the second way skip them.

#include "engine/effectframe.h"

#include <cstdint>
#include <vector>

namespace qm {

struct EffectPlan {
    // The work picture an operation writes.
    enum Layer : uint8_t { Background, Overlay };
    // The picture it reads.
    enum Source : uint8_t { ShownBg, ShownOv, NewBg, NewOv };
    enum Kind : uint8_t {
        Copy,    // same-size plain copy (SRCCOPY)
        Stretch, // plain stretch, nearest pixel (SRCCOPY)
        Blend,   // same-size constant-alpha blend, source at the same place
        Reveal   // one reveal pass over both layers, from NewBg and NewOv at the same place
    };
    // A shape of a reveal pass, drawn with the work pictures' pen: a filled
    // box, a line, a box outline between two corners, a circle outline
    // (centre x1, y1, radius x2) or a point (x1, y1).
    enum ShapeKind : uint8_t { FillBox, Line, Outline, Circle, Point };
    struct Shape {
        ShapeKind kind = FillBox;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    struct Op {
        Kind kind = Copy;
        Layer layer = Background;
        Source source = NewBg;
        int32_t dx = 0, dy = 0, dw = 0, dh = 0;  // target
        int32_t sx = 0, sy = 0, sw = 0, sh = 0;  // source
        int32_t alpha = 0;                       // Blend, 1 .. 255
        uint32_t firstShape = 0, shapeCount = 0; // Reveal: its shapes in `shapes`
    };

    std::vector<Op> ops;
    std::vector<Shape> shapes;
    // The line width of the work pictures and the masks for this step (0:
    // as the frame left it).
    int32_t penWidth = 0;
    // Black fill colour on the work pictures and white on the masks.
    bool maskFills = false;
    // After the operations, the work pictures are copied back into the
    // shown pictures over the drawing rectangle.
    bool writeBack = false;

    // The operations; an empty target or source (no rows or no columns)
    // adds nothing, so that nothing ever mirrors, and so does an alpha of 0.
    void copy(Layer layer, Source source, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
              int32_t sy);
    void stretch(Layer layer, Source source, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh);
    void blend(Layer layer, Source source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha);
    // Starts a reveal pass; shape() adds to the pass started last.
    void reveal();
    void shape(ShapeKind kind, int32_t x1, int32_t y1, int32_t x2 = 0, int32_t y2 = 0);
};

// Runs a plan on the step's work pictures (and masks), and writes back.
void Effect_RunPlan(EffectStep &step, const EffectPlan &plan);

// Composes the frame's picture of the step over the drawing rectangle into
// `box` (the window's container), with `clearColor` transparent in the
// overlay, and writes back into the shown pictures: the same pixels as
// Effect_RunPlan after the frame's copies of the shown pictures into the
// work pictures, followed by the frame's composition. It sets the pen state
// of the plan on the work pictures and masks and leaves their pixels
// alone (whatever their size). False, with no pixel changed, where it
// cannot give the same pixels: the shown and new pictures and the box not
// all of one size and format, a clip on the box or a work picture, a pen
// that does
// more than set pixels, a reveal too large to hold as runs, or a write-back
// of a plan that reads the shown pictures.
bool Effect_ComposePlan(PictureBox &box, EffectStep &step, const EffectPlan &plan, ColorRef clearColor);

} // namespace qm
