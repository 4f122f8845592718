/*
 * Copies part of a picture onto another with one colour left out, cutting large sources into
 * horizontal bands. transparentBands only works out the bands; the QImage form of the transfer
 * draws them from top to bottom, and the PictureBox form hands its image to that one.
 */
#include "render/transblt.h"

#include <algorithm>
#include <cmath>

namespace qm {

std::vector<TransBand> transparentBands(int32_t dy, int32_t dh, int32_t sy, int32_t sw, int32_t sh)
{
    std::vector<TransBand> bands;
    if (sw <= TransBlt_BandRows && sh <= TransBlt_BandRows) {
        bands.push_back({sy, sh, dy, dh});
        return bands;
    }
    if (sh <= 0)
        return bands;
    // One scale serves all bands, and each starts where the rounded one before it ended, so no gap
    // opens between them. With sh 5000 and dh 2500, bands of 2000, 2000 and 1000 rows become 1000,
    // 1000 and 500.
    const float ratio = float(dh) / float(sh);
    const int64_t end = int64_t(sy) + sh;
    int64_t bandTop = sy;
    int64_t dstTop = dy;
    while (bandTop < end) {
        const int32_t rows = int32_t(std::min<int64_t>(TransBlt_BandRows, end - bandTop));
        const int32_t dstRows = int32_t(std::nearbyint(ratio * float(rows))); // halves to even
        bands.push_back({int32_t(bandTop), rows, int32_t(dstTop), dstRows});
        bandTop += rows;
        dstTop += dstRows;
    }
    return bands;
}

} // namespace qm

using namespace qm;

void QM_Cap_TransparentBlt(PictureBox &dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const QImage &src,
                           int32_t sx, int32_t sy, int32_t sw, int32_t sh, ColorRef key)
{
    // The platform's transparent transfer draws nothing for empty or
    // mirrored rectangles.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    for (const TransBand &b : transparentBands(dy, dh, sy, sw, sh)) {
        // A strongly shrunk band can round to 0 rows and is then left out.
        if (b.dstRows > 0)
            dst.transparentBlt(dx, b.dstTop, dw, b.dstRows, src, sx, b.srcTop, sw, b.rows, key);
    }
}

void QM_Cap_TransparentBlt(PictureBox &dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                           const PictureBox &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                           ColorRef key)
{
    QM_Cap_TransparentBlt(dst, dx, dy, dw, dh, src.image(), sx, sy, sw, sh, key);
}
