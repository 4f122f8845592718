#pragma once
// The controller window's pictures, drawn by code: the faces of the main
// tool bar's buttons, the run and monitoring indicators beside the clock and
// in the status bar, and the two faces of the timed-distribution button.

#include <QIcon>
#include <QPixmap>

namespace qm::netctl {

// The property that names the picture a label or button shows (its number
// as below), for the window's report.
inline constexpr const char *ZNet_ImageProperty = "qmImage";

// The face of main tool bar button n (1-19); a null icon for the gaps.
QIcon ZNet_MenuButtonIcon(int button);
// The indicators' pictures: 1 run idle, 2 run active (1 and 2 alternate
// while a run goes on), 3 monitoring or timed idle, 4 active (3 and 4
// alternate); any other number: an empty picture.
QPixmap ZNet_IndicatorPicture(int image);
// The timed-distribution button's faces: 1 off (and the one phase), 2 the
// other phase while timed distribution is on.
QIcon ZNet_TimedButtonIcon(int image);

} // namespace qm::netctl
