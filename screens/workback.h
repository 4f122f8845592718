#pragma once
// The workspace background behind the editor canvases: a colour with an
// optional gradient, and an optional background picture placed by one of
// five modes. The settings live in the main configuration's colour text
// Opt_ColorText (1-based columns):
//
//   3       picture mode: 0 auto, 1 stretch, 2 centre, 3 tile, 4 actual size
//   4-7     switch time in seconds (0 .. 60), four digits
//   16-23   background colour 0x00BBGGRR, hexadecimal digits left-aligned,
//           blanks after them ("FF" and six blanks is red)
//   24-25   gradient shape, 26-27 colour scheme, 28 "1" stops reversed
//   51-     the pictures: empty (none), one path, or a counted list (three
//           digits, then the paths separated by character 1)
//
// The two painters are pure: they take the colour text and the target box
// (and the countdown that chooses the picture) and touch no window. Every
// picture pixel of exactly colour 1 (none) lets the gradient beneath show;
// pixels a picture leaves transparent do the same. A picture that cannot be
// read leaves the colour and gradient painted and is handed back as a
// failure for the caller to report (once per file).

#include "render/picturebox.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm::screens {

// The settings of Opt_ColorText as numbers.
struct WorkBackSettings {
    int32_t mode = 0;        // column 3
    int32_t switchTime = 0;  // columns 4-7
    ColorRef colour = 0;     // columns 16-23
    int32_t gradShape = 0;   // columns 24-25
    int32_t gradColors = 0;  // columns 26-27
    int32_t gradReverse = 0; // column 28
    QString pictures;        // column 51 to the end
};

WorkBackSettings WorkBack_Settings(const QString &optColorText);

// Where the settings sit in the text.
inline constexpr int WorkBack_ColMode = 3;
inline constexpr int WorkBack_ColSwitch = 4;
inline constexpr int WorkBack_ColColour = 16;
inline constexpr int WorkBack_ColPictures = 51;

// The picture file of the list for the countdown k: with n pictures and k
// above 1 picture k mod n (0 being n), else the first; a text without a
// count is one path. Windows separators become native ones; a relative
// path lies in appFolder, and an absolute one that does not exist here is
// looked for there by its file name. Empty when the list is empty.
QString WorkBack_PictureFile(const QString &pictures, int32_t switchCount, const QString &appFolder);
// The number of that picture in the list (1 .. n), 0 for a list without a count.
int32_t WorkBack_PictureNumber(const QString &pictures, int32_t switchCount);

// One copy of the picture: source rectangle onto destination rectangle.
struct WorkBackCopy {
    QRect dst, src;
    bool operator==(const WorkBackCopy &) const = default;
};
// The copies of a picture of Pw x Ph in a box of Bw x Bh by mode, and the
// destination rectangle that gets the raised frame (auto, centre and actual
// size; none for stretch and tile).
struct WorkBackPlan {
    std::vector<WorkBackCopy> copies;
    bool framed = false;
    QRect frame;
};
WorkBackPlan WorkBack_Plan(int32_t mode, int32_t Pw, int32_t Ph, int32_t Bw, int32_t Bh);

// What the picture painter did.
struct WorkBackResult {
    QString file;       // the picture file chosen (empty: no list)
    bool shown = false; // the picture was drawn
    QString error;      // why it was not, when a file was chosen but could not be read
};

} // namespace qm::screens

// Paints colour and gradient into the whole box (the gradient without inset),
// as the window boxes are painted. The renderer's shared gradient values are
// left as they were.
void FormBack_Print_Color(const QString &optColorText, qm::PictureBox &box);
// FormBack_Print_Color, then the picture of the list chosen by the countdown,
// placed by the mode.
qm::screens::WorkBackResult FormBack_Print_Picture(const QString &optColorText, int32_t switchCount,
                                                   qm::PictureBox &box, const QString &appFolder);
