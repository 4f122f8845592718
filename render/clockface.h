#pragma once
// The analogue clock face of clock items: 60 marks, the hour, minute and
// second hands for the computer's time shifted by the item's offset, and the
// centre dot, drawn over the face disc and the clock text. The face follows
// the window's drawing rectangle: an ellipse that fills it, or a circle of
// the smaller half-size centred in it.

#include "render/picturebox.h"

#include <QDateTime>
#include <QPointF>
#include <QString>

#include <cstdint>

namespace qm {

// What one face drawing reads.
struct ClockFaceInput {
    QString fileInfo;          // the clock item's attribute string
    int32_t left = 0, top = 0; // the drawing rectangle (inside the frame)
    int32_t width = 0, height = 0;
    int32_t layoutWidth = 0, layoutHeight = 0; // the window's size in the layout (not zoomed)
    double zoom = 1.0;                         // Play_Zoom
    int32_t workMode = 0;                      // Sys_WorkMode
    int16_t page = 0, window = 0;              // the item's page slot and window
    QDateTime now;                             // the computer's present date and time
};

// The geometry the face works out: the origin and half-axes of its ellipse
// (a circle has equal half-axes) and the mark style in use.
struct ClockFaceGeometry {
    double x0 = 0, y0 = 0; // origin: a point at relative length k and angle a lies at
    double rx = 0, ry = 0; // (x0 + rx (cos a k + 1), y0 + ry (sin a k + 1))
    int markStyle = 0;     // 0 dots, 1 single pixels (no minute marks), 2 small dots and pixels
    QPointF centre() const { return QPointF(x0 + rx, y0 + ry); }
    QPointF at(double angle, double k) const;
};

ClockFaceGeometry QM_Clock_Face_Geometry(const ClockFaceInput &in);

// Draws marks, hands and centre dot on the target picture. An error ends the
// face: the fill is set back to none and the error text is returned (empty
// when the face was drawn).
QString QM_Clock_Face_Draw(PictureBox &target, const ClockFaceInput &in);

} // namespace qm

// Draws the face of item `item` of window `window` of that page and layer on
// the window's inner picture (mode 1) or its container (any other mode), in
// the window's drawing rectangle, at the present time. An error ends the face:
// Item_DrawError is set and the program's message box reports it.
void QM_Program_Clock_Face(int16_t &screen, int16_t &layer, int16_t &page, int16_t &window, int16_t &item,
                           int16_t &mode);
