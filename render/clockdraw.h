#pragma once
// What a clock item adds to the text drawing: the face disc under the text,
// the clock's own time (the present time shifted by its zone offset), the
// count definition handed to the field expansion, and the analogue face over
// the text.

#include "render/picturebox.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace qm {

// The clock text's time: now shifted by the zone offset of the item (column
// 80 "1" subtracts, columns 81-82 days, 83-87 "HH:NN"). Throws FieldError for
// an offset that holds no time.
QDateTime QM_Clock_Time(const QString &fileInfo, const QDateTime &now);
// The analogue face's time: now shifted by the "HH:NN" offset only.
QDateTime QM_Clock_FaceTime(const QString &fileInfo, const QDateTime &now);
// The 30-character count definition of the clock: columns 91-93, 112-119,
// the count date (today when blank), a blank and the count time.
QString QM_Clock_CountText(const QString &fileInfo, const QDate &today);

// The face disc in the face colour (columns 72-79; 1 = none) on the target,
// for the face shape of column 31 ("1" ellipse, "2" circle) and the face size
// of columns 123-125, centred in the drawing rectangle.
void QM_Clock_Disc(PictureBox &target, const QString &fileInfo, int32_t left, int32_t top, int32_t areaW,
                   int32_t areaH);

} // namespace qm
