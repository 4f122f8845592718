/*
 * Turns the bytes of one picture into a QImage and works out the size it is shown at.
 * decodePicture picks the path by kind: PNG and JPEG go to Qt's image readers, a packed DIB gets a
 * BMP file header first and then goes the same way, a device bitmap is copied from its declared
 * row layout, and metafiles are walked record by record for a DIB that decodeDib can take. A
 * Windows metafile that holds more than one plain bitmap is played instead. Damage and excess size
 * both end in a null image, so callers test isNull(). The pixel budget is handed down to fits,
 * which readEncoded and deviceBitmap ask before pixels are allocated.
 */
#include "render/rtf/pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace qm::rtf {

namespace {

// No bounds check here: the caller must know that two bytes (four for the 32-bit readers) lie at
// this offset. The address need not be aligned.
quint16 u16(QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint16>(d.data() + at); }
quint32 u32(QByteArrayView d, qsizetype at) { return qFromLittleEndian<quint32>(d.data() + at); }
qint32 s32(QByteArrayView d, qsizetype at) { return qFromLittleEndian<qint32>(d.data() + at); }

// The side limits are tested before the product, so w * h stays below 2^30 and cannot overflow.
// The -1 sides of an invalid QSize fail too.
bool fits(qint64 w, qint64 h, qint64 maxPixels)
{
    return w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= maxPixels;
}

// PNG, JPEG and BMP data through Qt's readers, refused before decoding when
// the picture is larger than the budget.
QImage readEncoded(QByteArrayView bytes, const char *format, qint64 maxPixels)
{
    // fromRawData borrows the caller's bytes without a copy, so they must outlive the reader; the
    // buffer is opened read-only and leaves them alone.
    QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The content wins over the format name passed in, so a JPEG labelled as PNG is still read.
    reader.setDecideFormatFromContent(true);
    // The size comes from the header. When the reader cannot tell it, the QSize is invalid and the
    // picture is refused rather than decoded without a limit.
    const QSize size = reader.size();
    if (!fits(size.width(), size.height(), maxPixels))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    if (!fits(image.width(), image.height(), maxPixels))
        return {};
    return image;
}

} // namespace

QImage decodeDib(QByteArrayView dib, qint64 maxPixels)
{
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = u32(dib, 0);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0, colorsUsed = 0;
    int colourBytes = 4;
    if (headerSize == 12) { // OS/2 core header
        width = u16(dib, 4);
        height = u16(dib, 6);
        bits = u16(dib, 10);
        colourBytes = 3;
    } else if (headerSize >= 40 && headerSize <= 124 && dib.size() >= 40) {
        width = s32(dib, 4);
        height = s32(dib, 8);
        bits = u16(dib, 14);
        compression = u32(dib, 16);
        colorsUsed = u32(dib, 32);
    } else {
        return {};
    }
    // The height may be negative, which marks rows stored top-down, so its magnitude is tested.
    // Held in 64 bits, even the lowest 32-bit value has one.
    if (!fits(width, std::llabs(height), maxPixels))
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};
    // A count of zero stands for the full palette up to 8 bits: 2, 16 or 256 entries for 1, 4 or 8
    // bits. Above 8 bits it stands for no palette.
    qint64 colours = colorsUsed;
    if (colours == 0 && bits <= 8)
        colours = qint64(1) << bits;
    if (colours > 256)
        colours = bits <= 8 ? 256 : 0;
    // Where the pixels begin in the finished file: a 40-byte header at 8 bits with the full
    // palette gives 14 + 40 + 256 * 4 = 1078.
    qint64 offset = 14 + qint64(headerSize) + colours * colourBytes;
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16; // colour masks after the header
    if (offset - 14 > dib.size())
        return {};
    // Packed DIB to a BMP file: the 14-byte file header in front.
    QByteArray file;
    file.reserve(14 + dib.size());
    file.append("BM", 2);
    char header[12];
    qToLittleEndian<quint32>(quint32(14 + dib.size()), header);
    qToLittleEndian<quint32>(0, header + 4);
    qToLittleEndian<quint32>(quint32(offset), header + 8);
    file.append(header, 12);
    file.append(dib.data(), dib.size());
    return readEncoded(file, "BMP", maxPixels);
}

QImage metafileBitmap(QByteArrayView wmf, qint64 maxPixels)
{
    qsizetype pos = 0;
    if (wmf.size() >= 22 && u32(wmf, 0) == 0x9AC6CDD7u)
        pos = 22; // placeable header
    if (wmf.size() < pos + 18)
        return {};
    const quint16 headerWords = u16(wmf, pos + 2);
    if (headerWords < 9)
        return {};
    pos += qsizetype(headerWords) * 2;
    // Records: size in 16-bit words, function, parameters.
    while (pos + 6 <= wmf.size()) {
        const qint64 words = u32(wmf, pos);
        const quint16 function = u16(wmf, pos + 4);
        // Size and function alone take three words. Refusing less also makes sure that pos
        // advances and the loop ends.
        if (words < 3 || function == 0x0000) // end of file or damage
            break;
        const qint64 end = std::min<qint64>(wmf.size(), pos + words * 2);
        qsizetype dibAt = -1;
        switch (function) {
        // The DIB follows the 6 bytes of size and function and the record's fixed parameters, here
        // 11 words: 6 + 22 = 28.
        case 0x0F43: dibAt = pos + 28; break; // stretch DIB
        case 0x0B41:                          // DIB stretch blit (a DIB unless the short form)
            // The function's high byte is its parameter count. A record of just those words and
            // the three of its head, 11 + 3 = 14 here, carries no DIB.
            if (words != (function >> 8) + 3)
                dibAt = pos + 26;
            break;
        case 0x0940: // DIB blit
            if (words != (function >> 8) + 3)
                dibAt = pos + 22;
            break;
        case 0x0D33: dibAt = pos + 24; break; // DIB to device
        default: break;
        }
        if (dibAt >= 0 && dibAt < end) {
            QImage image = decodeDib(wmf.sliced(dibAt, end - dibAt), maxPixels);
            if (!image.isNull())
                return image;
        }
        pos += qsizetype(words) * 2;
    }
    return {};
}

// Walks the records as metafileBitmap does. A function that is in neither list answers false, so
// metafilePicture then tries to play the file instead of showing a bitmap that may be just a part
// of it.
bool metafileIsOneBitmap(QByteArrayView wmf)
{
    qsizetype pos = 0;
    if (wmf.size() >= 22 && u32(wmf, 0) == 0x9AC6CDD7u)
        pos = 22;
    if (wmf.size() < pos + 18 || u16(wmf, pos + 2) < 9)
        return false;
    pos += qsizetype(u16(wmf, pos + 2)) * 2;
    int bitmaps = 0;
    while (pos + 6 <= wmf.size()) {
        const qint64 words = u32(wmf, pos);
        const quint16 function = u16(wmf, pos + 4);
        if (words < 3 || function == 0x0000)
            break;
        switch (function) {
        case 0x0F43: case 0x0B41: case 0x0940: case 0x0D33: // the bitmap records
            ++bitmaps;
            break;
        // Records that set state and draw nothing.
        case 0x001E: case 0x0127: case 0x0102: case 0x0103: case 0x0104: case 0x0105: case 0x0106:
        case 0x0107: case 0x0201: case 0x0209: case 0x020B: case 0x020C: case 0x020D: case 0x020E:
        case 0x0626: case 0x0416: case 0x0149: case 0x0234: case 0x0035: case 0x00F7: case 0x01F0:
        case 0x012D: case 0x012E: case 0x0211: case 0x0231:
            break;
        default:
            return false;
        }
        pos += qsizetype(words) * 2;
    }
    return bitmaps == 1;
}

QImage metafilePicture(QByteArrayView wmf, QSize size, qint64 maxPixels)
{
    if (!metafileIsOneBitmap(wmf)) {
        QImage drawn = playMetafile(wmf, size, maxPixels);
        if (!drawn.isNull())
            return drawn;
    }
    return metafileBitmap(wmf, maxPixels);
}

QImage enhancedMetafileBitmap(QByteArrayView emf, qint64 maxPixels)
{
    qsizetype pos = 0;
    while (pos + 8 <= emf.size()) {
        const quint32 type = u32(emf, pos);
        const quint32 size = u32(emf, pos + 4);
        // A record has at least its 8-byte head, a length divisible by four, and ends within the
        // data; this bounds the reads below and makes pos advance.
        if (size < 8 || (size & 3) || qint64(size) > emf.size() - pos)
            break;
        if (type == 14) // end of file
            break;
        if (type == 81 && size >= 80) { // stretch DIB bits
            const quint32 offBmi = u32(emf, pos + 48), cbBmi = u32(emf, pos + 52);
            const quint32 offBits = u32(emf, pos + 56), cbBits = u32(emf, pos + 60);
            // The 64-bit sums come first: once they fit in size, the 32-bit offBmi + cbBmi in the
            // last test cannot wrap.
            if (offBmi >= 8 && cbBmi >= 12 && qint64(offBmi) + cbBmi <= size && qint64(offBits) + cbBits <= size
                && offBits >= offBmi + cbBmi) {
                // Header and colours, then the bits, packed together.
                QByteArray dib(emf.data() + pos + offBmi, cbBmi);
                dib.append(emf.data() + pos + offBits, cbBits);
                QImage image = decodeDib(dib, maxPixels);
                if (!image.isNull())
                    return image;
            }
        }
        pos += size;
    }
    return {};
}

namespace {

// A device-dependent bitmap: bits alone, their layout in the group's words.
QImage deviceBitmap(const PictureData &p, qint64 maxPixels)
{
    const qint64 w = p.picw, h = p.pich;
    if (!fits(w, h, maxPixels) || p.planes != 1)
        return {};
    const int bpp = p.bitsPixel;
    if (bpp != 1 && bpp != 24 && bpp != 32)
        return {};
    // Without a declared width, rows are padded to whole 16-bit words: 10 pixels at 1 bit give (10
    // + 15) / 16 * 2 = 2 bytes.
    const qint64 rowBytes = p.widthBytes > 0 ? p.widthBytes : ((w * bpp + 15) / 16) * 2;
    // A row too short for w pixels, or more rows than the data holds, would let QImage read past
    // the end.
    if (rowBytes * 8 < w * bpp || rowBytes * h > p.data.size())
        return {};
    const QImage::Format format = bpp == 1 ? QImage::Format_Mono : bpp == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    QImage view(reinterpret_cast<const uchar *>(p.data.constData()), int(w), int(h), qsizetype(rowBytes), format);
    // view borrows p.data; copy() gives the result pixels of its own.
    QImage image = view.copy();
    if (bpp == 1) {
        image.setColorCount(2);
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
    }
    return image;
}

} // namespace

QImage decodePicture(const PictureData &pict, qint64 maxPixels)
{
    if (pict.data.isEmpty() || maxPixels <= 0)
        return {};
    switch (pict.kind) {
    case PictKind::Png: return readEncoded(pict.data, "PNG", maxPixels);
    case PictKind::Jpeg: return readEncoded(pict.data, "JPEG", maxPixels);
    case PictKind::Dib: return decodeDib(pict.data, maxPixels);
    case PictKind::DeviceBitmap: return deviceBitmap(pict, maxPixels);
    // Nothing is decoded yet, so the null image makes shownSize go by the declared goal or size
    // alone.
    case PictKind::Wmf: return metafilePicture(pict.data, shownSize(pict, {}, 4096), maxPixels);
    case PictKind::Emf: return enhancedMetafileBitmap(pict.data, maxPixels);
    case PictKind::Unknown: break;
    }
    return {};
}

QSize shownSize(const PictureData &p, const QImage &image, int limit)
{
    const bool metafile = p.kind == PictKind::Wmf || p.kind == PictKind::Emf;
    // One side in pixels. A goal wins over the decoded side, which wins over the declared one. A
    // goal of 1440 twips gives 1440 / 15 = 96, and 48 at 50 percent; 2540 units of a metafile give
    // 96 as well.
    auto side = [&](int goal, int pic, int imageSide, int scale) -> int {
        double px = 0;
        if (goal > 0)
            px = goal / 15.0;
        else if (!image.isNull())
            px = imageSide;
        else if (pic > 0)
            px = metafile ? pic * 96.0 / 2540.0 : pic;
        if (scale > 0)
            px = px * scale / 100.0;
        // A side below one pixel is kept as 1, so the picture does not vanish; 0 is left for a
        // size that is not known.
        if (!(px >= 1))
            return px > 0 ? 1 : 0;
        return int(std::min<double>(std::lround(px), limit));
    };
    return QSize(side(p.goalw, p.picw, image.width(), p.scalex), side(p.goalh, p.pich, image.height(), p.scaley));
}

} // namespace qm::rtf
