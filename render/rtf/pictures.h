#pragma once
// Pictures of rich text: the data of one \pict group and its decoding into an
// image, within a pixel budget.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace qm::rtf {

enum class PictKind { Unknown, Png, Jpeg, Dib, DeviceBitmap, Wmf, Emf };

struct PictureData {
    PictKind kind = PictKind::Unknown;
    int picw = 0, pich = 0;         // pixels for bitmaps, 0.01 mm for metafiles
    int goalw = 0, goalh = 0;       // shown size in twips
    int scalex = 100, scaley = 100; // percent
    int bitsPixel = 1, planes = 1, widthBytes = 0; // device bitmaps
    QByteArray data;
};

// The picture's pixels; a null image when the data is damaged, of a kind not
// taken, or larger than maxPixels.
QImage decodePicture(const PictureData &pict, qint64 maxPixels);

// A packed DIB (header, colours, bits) as an image, within maxPixels.
QImage decodeDib(QByteArrayView dib, qint64 maxPixels);
// The first bitmap a Windows metafile carries (stretch-DIB, DIB blit or
// DIB-to-device records), or the first stretch-DIB bits of an enhanced one.
QImage metafileBitmap(QByteArrayView wmf, qint64 maxPixels);
QImage enhancedMetafileBitmap(QByteArrayView emf, qint64 maxPixels);
// True when the Windows metafile draws one bitmap and nothing else (a pasted
// picture): its bitmap is then the picture, pixel for pixel.
bool metafileIsOneBitmap(QByteArrayView wmf);
// A Windows metafile drawn at size (its own size at 96 dots an inch when
// empty), within 4096 pixels a side and maxPixels; null when it cannot be
// played.
QImage playMetafile(QByteArrayView wmf, QSize size, qint64 maxPixels);
// A Windows metafile as a picture: its one bitmap, else drawn at size, else
// the first bitmap it carries.
QImage metafilePicture(QByteArrayView wmf, QSize size, qint64 maxPixels);

// Shown size in pixels (15 twips a pixel) of a picture whose pixels are
// image (null when it could not be decoded), within 1..limit.
QSize shownSize(const PictureData &pict, const QImage &image, int limit);

} // namespace qm::rtf
