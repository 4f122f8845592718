#pragma once
// The transparent transfer that every picture path of the player uses:
// copies a source rectangle onto a destination rectangle, stretched to its
// size, leaving out the source pixels of exactly the transparent colour.
// Sources wider or higher than 2000 pixels are copied in bands of at most
// 2000 source rows, each band's destination height rounded on its own.

#include "render/picturebox.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace qm {
inline constexpr int32_t TransBlt_BandRows = 2000;

// One band of a banded transfer: source rows from srcTop, onto destination
// rows from dstTop.
struct TransBand {
    int32_t srcTop = 0, rows = 0, dstTop = 0, dstRows = 0;
    bool operator==(const TransBand &) const = default;
};
// The transfers of a source rectangle (sy, sw, sh) onto a destination (dy, dh):
// one when the source is at most 2000 pixels wide and high, else bands.
std::vector<TransBand> transparentBands(int32_t dy, int32_t dh, int32_t sy, int32_t sw, int32_t sh);
} // namespace qm

void QM_Cap_TransparentBlt(qm::PictureBox &dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                           const QImage &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                           qm::ColorRef key);
void QM_Cap_TransparentBlt(qm::PictureBox &dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                           const qm::PictureBox &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                           qm::ColorRef key);
