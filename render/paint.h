#pragma once
// Painting the window controls of a form. The editor canvas and the
// play-out window call this from their paint handlers: the form's back
// colour, then every visible container in stacking order (bottom first) at
// its place, cut to its window region, and inside it its visible picture
// boxes and its label in their order. Hosted controls are real widgets of
// the window and paint themselves; hidden containers hide all they hold.

#include "render/controls.h"

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace qm {

// Paints the part `area` of a form (form pixels) onto the painter, whose
// origin is the form's top left corner.
void QM_Render_Paint_Form(QPainter &p, const ControlForm &form, const QRect &area);
// The same for the form of kind `kind` of a screen; nothing when the screen
// has no such form yet.
void QM_Render_Paint_Screen(QPainter &p, int16_t screen, int16_t kind, const QRect &area);
// The paint handlers of the two windows, in the form of their paint hooks:
// the play-out window's controls and the editor canvas's controls of a screen.
void QM_Render_Paint_PlayOut(int16_t screen, QPainter &p, const QRect &exposed);
void QM_Render_Paint_Canvas(int16_t screen, QPainter &p, const QRect &exposed);
// A picture of a whole form of the given size (tests, screen monitoring).
QImage QM_Render_Form_Image(const ControlForm &form, const QSize &size);

} // namespace qm
