#pragma once
// The window's rounded shape, its frame and the drawing rectangle inside the
// frame (Win_DrawLeft, Win_DrawTop, Win_DrawWidth, Win_DrawHeight of the
// window), which the text, clock and rich-text drawing fill and the play
// engine's effects copy.
//
// Frame styles (WinInfo column 7): 0 none, 1 single, 2 double (with an inner
// accent line), 3 bold (double width), 4 dotted. Lines of two pixels or more
// get a light and a dark companion line for a raised or sunken look.

#include "render/winback.h"

// Gives the target its window region (a rounded rectangle by the corner
// percentage of WinInfo columns 29-31) and hands the frame style over to the
// background fill (Win_BorderStyle).
void QM_Program_Window_Shape(qm::WinPaintCall &call);
// Draws the frame over the background and stores the new drawing rectangle.
void QM_Program_Window_Frame(qm::WinPaintCall &call);
// How far the drawing rectangle of a window of WinInfo winInfo lies inside
// each of its sides at the zoom, as the frame sets it; -1 for a style whose
// rectangle is not known before the window is drawn.
int32_t QM_Window_FrameInset(const QString &winInfo, double zoom);
