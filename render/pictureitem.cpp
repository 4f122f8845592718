/*
 * Turns a picture file into a QImage within limits on file bytes, side length and pixel count, and
 * decides which failures the user hears about. The reader looks at the first 64 bytes and sends
 * metafiles to a renderer, anything else to QImageReader. The loader wraps the reader and maps its
 * result to drawing, silence or a message box, using the set of reported file names kept in the
 * context's state.
 */
#include "render/pictureitem.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "platform/files.h"
#include "render/itemdraw.h"
#include "render/rtf/pictures.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFile>
#include <QImageReader>

#include <utility>

namespace qm {

namespace {

constexpr qint64 MaxMetafileBytes = qint64(64) * 1024 * 1024;

// Both limits count: 32767 x 2048 is 67106816 pixels and passes, 32767 x 2049 is 67139583 and
// fails although each side is allowed.
bool sizeAllowed(const QSize &s)
{
    return s.width() > 0 && s.height() > 0 && s.width() <= Picture_MaxSide && s.height() <= Picture_MaxSide &&
           qint64(s.width()) * s.height() <= Picture_MaxPixels;
}

// Low byte first. The uint8_t casts stop bytes from 0x80 up from sign-extending into the higher
// bits. Too short an array gives 0, which matches none of the marks tested here.
uint32_t le32(const QByteArray &b, int at)
{
    if (b.size() < at + 4)
        return 0;
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

} // namespace

PictureItemState &pictureItem()
{
    return ctx().get<PictureItemState>();
}

// The head must hold 44 bytes for an enhanced metafile to be recognised, since its mark fills
// bytes 40 to 43.
bool Picture_IsMetafile(const QByteArray &head)
{
    if (le32(head, 0) == 0x9AC6CDD7u) // placeable metafile
        return true;
    // A plain metafile: type 1 (memory) or 2 (disk), header of 9 words.
    if (head.size() >= 18 && (head.startsWith(QByteArray("\x01\x00\x09\x00", 4)) ||
                              head.startsWith(QByteArray("\x02\x00\x09\x00", 4))))
        return true;
    // An enhanced metafile: record 1 with " EMF" at byte 40.
    return le32(head, 0) == 1 && head.mid(40, 4) == " EMF";
}

PictureRead QM_Picture_Read(const QString &file, QImage &img)
{
    QSize natural;
    return QM_Picture_Read(file, img, QSize(), natural);
}

PictureRead QM_Picture_Read(const QString &file, QImage &img, QSize box, QSize &natural)
{
    img = QImage();
    natural = QSize();
    const bool scale = box.isValid() && !box.isEmpty();
    // Only a regular file (anything else counts as missing), within its cap.
    QFile f;
    switch (file::openRegular(file, Picture_MaxFileBytes, f).status) {
    case file::Status::Ok:
        break;
    case file::Status::Missing:
    case file::Status::NotRegular:
        return PictureRead::Missing;
    case file::Status::TooLarge:
        return PictureRead::TooLarge;
    case file::Status::Unreadable:
        return PictureRead::Damaged;
    }
    // Peeking leaves the file position at the start, so both branches below still read the whole
    // file.
    const QByteArray head = f.peek(64);
    if (Picture_IsMetafile(head)) {
        // This cap is lower than the one for opening, and exceeding it counts as Damaged, not
        // TooLarge.
        if (f.size() > MaxMetafileBytes)
            return PictureRead::Damaged;
        const QByteArray data = f.read(MaxMetafileBytes);
        const auto &render = pictureItem().Metafile_Render;
        if (render) {
            img = render(data);
        } else if (le32(data, 0) == 1) {
            img = rtf::enhancedMetafileBitmap(data, Picture_MaxPixels);
        } else {
            img = rtf::metafilePicture(data, QSize(), Picture_MaxPixels);
        }
        if (img.isNull())
            return PictureRead::Damaged;
        if (!sizeAllowed(img.size()))
            return PictureRead::TooLarge;
        natural = img.size();
        if (scale && img.size() != box)
            img = img.scaled(box, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        return PictureRead::Loaded;
    }
    // The format comes from the content: pictures are often saved under
    // another format's extension.
    QImageReader reader(&f);
    reader.setDecideFormatFromContent(true);
    // Without the stored rotation the decoded sides keep the order of the declared ones, which the
    // scaling and natural rely on.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return PictureRead::Damaged;
    // Where the format reports its size, an oversized picture is refused before its pixels are
    // decoded.
    const QSize declared = reader.size();
    if (declared.isValid() && !sizeAllowed(declared))
        return PictureRead::TooLarge;
    if (scale && declared.isValid())
        reader.setScaledSize(box);
    img = reader.read();
    if (img.isNull())
        return PictureRead::Damaged;
    natural = declared.isValid() ? declared : img.size();
    // Catches pictures whose size was unknown until decoded, and a box that itself exceeds the
    // limits.
    if (!sizeAllowed(natural) || !sizeAllowed(img.size())) {
        img = QImage();
        natural = QSize();
        return PictureRead::TooLarge;
    }
    if (scale && img.size() != box)
        img = img.scaled(box, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return PictureRead::Loaded;
}

bool QM_Picture_Load(int16_t screen, int16_t page, int16_t window, int16_t item, const QString &file,
                     QImage &img)
{
    PictureItemState &st = pictureItem();
    const PictureRead r = QM_Picture_Read(file, img);
    if (r == PictureRead::Loaded) {
        st.reported.remove(file);
        return true;
    }
    img = QImage();
    if (r == PictureRead::Missing) {
        // A missing background picture of other items draws nothing, quietly.
        const QString &info = std::as_const(layout()).Page_Rec(page, screen).FileInfo(itemSlot(item, window));
        // Returns before the name is recorded, so a picture item using the same missing file can
        // still report it.
        if (columns(info, 1, 2) != u"03")
            return false;
    }
    if (st.reported.contains(file))
        return false;
    // Recorded before the box opens, so a redraw during the message stays quiet.
    st.reported.insert(file);
    const QString what = r == PictureRead::Missing    ? QStringLiteral("File not found")
                         : r == PictureRead::TooLarge ? QStringLiteral("Out of memory")
                                                      : QStringLiteral("Invalid picture");
    Item_ErrorBox(window, what + QStringLiteral("\r\n") + file);
    return false;
}

} // namespace qm
