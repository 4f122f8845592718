#pragma once
// Picture items (kind "03") and the background pictures of every window:
// the pictures come from the item's counted list (or the window's), one per
// play draw, placed by the list's placement mode (winback.h). This module
// reads the picture files: every format a user drops in (BMP, JPEG, PNG,
// GIF, ICO, TIFF and the others Qt's image plugins read, and Windows
// metafiles through the metafile hook), within a bound on the picture's
// size. A file that is missing (of a picture item) or damaged draws the
// window's background and is reported once, not at every redraw.

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

// Pictures larger than this on a side, or of more pixels than Picture_MaxPixels,
// are not decoded.
inline constexpr int32_t Picture_MaxSide = 32767;
inline constexpr qint64 Picture_MaxPixels = qint64(64) * 1024 * 1024;
// Picture files larger than this are not read: an uncompressed picture of
// Picture_MaxPixels 32-bit pixels and its headers.
inline constexpr qint64 Picture_MaxFileBytes = Picture_MaxPixels * 4 + qint64(1024) * 1024;

enum class PictureRead { Loaded, Missing, Damaged, TooLarge };

// True for the bytes of a Windows metafile (placeable or plain) or an
// enhanced metafile.
bool Picture_IsMetafile(const QByteArray &head);

// Reads a picture file into img (Format_RGB32 or the reader's format).
PictureRead QM_Picture_Read(const QString &file, QImage &img);
// Reads a picture file straight to the size `box` (a preview): a picture whose
// reader knows its size is decoded at that size (JPEG scales while it
// decodes), the others are decoded whole and scaled. natural gets the
// picture's own size; an invalid box reads it as QM_Picture_Read does.
PictureRead QM_Picture_Read(const QString &file, QImage &img, QSize box, QSize &natural);

// State of the picture reading (reached through qm::ctx()).
struct PictureItemState {
    // Draws a Windows metafile (its bytes) into a picture; empty: the RTF
    // engine's metafile picture (a pasted bitmap as it is, else the metafile
    // played at its own size) and the bitmap an enhanced metafile carries.
    std::function<QImage(const QByteArray &data)> Metafile_Render;
    // The files reported as unreadable since they last loaded (a file is
    // reported again only after it has loaded once in between).
    QSet<QString> reported;
};

PictureItemState &pictureItem();

// The picture loader of the item drawing: reads the file for item `item` of
// window `window` and reports a failure once per file (a missing file only
// for a picture item). False: nothing is drawn.
bool QM_Picture_Load(int16_t screen, int16_t page, int16_t window, int16_t item, const QString &file,
                     QImage &img);

} // namespace qm
