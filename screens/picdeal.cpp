/*
 * Keeps one 24-bit picture in two forms, a byte memory for the effects and a drawable box for
 * painting, and writes images to files. The memory holds its rows bottom line first, each pixel as
 * B, G, R, each row padded to a multiple of four bytes. boxAhead_ and bytesAhead_ tell which form
 * has the newer pixels, and at most one of them is set. Code that works on bytes calls
 * bufferCurrent first and then sets bytesAhead_; code that draws calls boxCurrent first and then
 * sets boxAhead_. The copying between the two is thus put off until the other form is needed.
 * Saving works on a QImage handed in and does not use the kept picture.
 */
#include "screens/picdeal.h"

#include "platform/files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <gif_lib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace qm::screens {

namespace {

inline int clamp255(int v)
{
    return v >= 256 ? 255 : (v < 0 ? 0 : v);
}

// Rounded to the nearest integer, halves to even (the default rounding mode).
inline int nearestF(float v)
{
    // Halves go to the even neighbour: 22.5 gives 22 and 23.5 gives 24.
    return int(std::nearbyint(v));
}
inline int nearestD(double v)
{
    return int(std::nearbyint(v));
}

// An addend that gives the same clamped result as any larger one.
inline int boundedAdd(int v)
{
    // A byte lies between 0 and 255, so adding 256 already reaches 255 and adding -256 already
    // reaches 0. Limiting the addend first keeps the later sum from overflowing int.
    return std::clamp(v, -256, 256);
}

// 134,217,728 pixels. The worst case is a picture one pixel wide, with 4 bytes to a row:
// 536,870,912 bytes, which still fits an int.
constexpr int64_t kMaxPixels = int64_t(1) << 27;

// ---- saving -------------------------------------------------------------------------

enum class Kind { Bmp, Png, Gif, Tif, Jpeg };

Kind kindOf(const QString &file)
{
    // Only the end of the name counts, in either case, and no dot is needed. "TIFF" has to be
    // tested on its own because its last three letters are "IFF". A name with any other ending is
    // saved as JPEG.
    const QString up = file.toUpper();
    if (up.endsWith(QLatin1String("TIFF")))
        return Kind::Tif;
    const QString end = up.right(3);
    if (end == QLatin1String("BMP"))
        return Kind::Bmp;
    if (end == QLatin1String("PNG"))
        return Kind::Png;
    if (end == QLatin1String("GIF"))
        return Kind::Gif;
    if (end == QLatin1String("TIF"))
        return Kind::Tif;
    return Kind::Jpeg;
}

int gifWrite(GifFileType *gif, const GifByteType *data, int n)
{
    // giflib hands back the device that was given to EGifOpen as UserData. A short write is
    // reported as 0, so that giflib sees a count other than n and fails.
    auto *dev = static_cast<QIODevice *>(gif->UserData);
    return dev->write(reinterpret_cast<const char *>(data), n) == n ? n : 0;
}

// A GIF of at most 256 colours: the picture's own colours where it has no
// more, else a median-cut palette of 256.
bool writeGif(const QImage &picture, QIODevice &dev)
{
    // Gives three bytes per pixel in the order R, G, B, which the offsets 3 * x to 3 * x + 2 below
    // rely on.
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    // GIF stores width and height in 16 bits each.
    if (w > 65535 || h > 65535)
        return false;
    const size_t n = size_t(w) * size_t(h);
    std::vector<GifByteType> index(n);
    std::vector<GifColorType> colours;
    {
        // Colours get their index in the order in which they are first met, so the index picture
        // and the palette grow together in one pass.
        std::unordered_map<uint32_t, int> seen;
        bool few = true;
        for (int y = 0; y < h && few; ++y) {
            const uchar *s = img.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t key = uint32_t(s[3 * x]) << 16 | uint32_t(s[3 * x + 1]) << 8 | s[3 * x + 2];
                auto it = seen.find(key);
                if (it == seen.end()) {
                    // 256 colours are held and another one appears: the pass stops, and what it
                    // has put into index and colours is replaced by the quantizer below.
                    if (seen.size() == 256) {
                        few = false;
                        break;
                    }
                    it = seen.emplace(key, int(colours.size())).first;
                    colours.push_back({s[3 * x], s[3 * x + 1], s[3 * x + 2]});
                }
                index[size_t(y) * w + x] = GifByteType(it->second);
            }
        }
        if (!few) {
            // The quantizer wants the three channels as separate planes.
            std::vector<GifByteType> r(n), g(n), b(n);
            for (int y = 0; y < h; ++y) {
                const uchar *s = img.constScanLine(y);
                for (int x = 0; x < w; ++x) {
                    r[size_t(y) * w + x] = s[3 * x];
                    g[size_t(y) * w + x] = s[3 * x + 1];
                    b[size_t(y) * w + x] = s[3 * x + 2];
                }
            }
            colours.assign(256, GifColorType{0, 0, 0});
            // Goes in as the number of colours wanted and comes back as the number used, to which
            // the palette is then cut.
            int size = 256;
            if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, r.data(), g.data(), b.data(), index.data(),
                                  colours.data()) != GIF_OK)
                return false;
            colours.resize(size_t(std::max(size, 1)));
        }
    }
    // A GIF colour table has a power of two entries, and GifMakeMapObject refuses other counts.
    // Five colours give bits = 3: a table of 8, its last three entries black.
    int bits = 1;
    while ((1 << bits) < int(colours.size()))
        ++bits;
    colours.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(1 << bits, colours.data());
    if (!map)
        return false;
    int err = 0;
    GifFileType *gif = EGifOpen(&dev, gifWrite, &err);
    bool ok = gif != nullptr;
    if (ok)
        ok = EGifPutScreenDesc(gif, w, h, bits, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, index.data() + size_t(y) * w, w) == GIF_OK;
    // Closing writes the end of the file and frees gif, so it is also done after a failed line,
    // and its own failure counts.
    if (gif && EGifCloseFile(gif, &err) != GIF_OK)
        ok = false;
    // The screen description took its own copy of the table, so this one is still ours to free.
    GifFreeMapObject(map);
    return ok;
}

bool writeWithQt(const QImage &picture, QIODevice &dev, Kind kind, int quality, int depth, int compression)
{
    // quality is read only for JPEG, depth and compression only for TIFF. An unknown depth or
    // compression makes a TIFF fail, while the other kinds ignore both.
    QImage img = picture;
    QByteArray format;
    switch (kind) {
    case Kind::Bmp:
        format = "bmp";
        break;
    case Kind::Png:
        format = "png";
        break;
    case Kind::Jpeg:
        format = "jpeg";
        break;
    case Kind::Tif:
        format = "tiff";
        break;
    case Kind::Gif:
        return false;
    }
    QImageWriter writer(&dev, format);
    if (kind == Kind::Jpeg)
        writer.setQuality(std::clamp(quality, 0, 100));
    if (kind == Kind::Tif) {
        // The imaging library's values: 6 no compression, 2 LZW.
        if (compression == 6)
            writer.setCompression(0);
        else if (compression == 2)
            writer.setCompression(1);
        else
            return false;
        if (depth == 24)
            img = img.convertToFormat(QImage::Format_RGB888);
        else if (depth == 8)
            img = img.convertToFormat(QImage::Format_Indexed8);
        else if (depth == 1)
            img = img.convertToFormat(QImage::Format_Mono);
        else
            return false;
    } else if (img.hasAlphaChannel()) {
        // BMP, PNG and JPEG are written without an alpha channel.
        img = img.convertToFormat(QImage::Format_RGB32);
    }
    return writer.write(img);
}

// Writes bytes into a new file of the target's folder and renames it over
// the target: a reader sees the old file or the whole new one, and a failed
// write leaves the old one. A file that is there keeps its permissions; a
// new one gets the usual ones (0666 less the umask).
bool replaceWhole(const QString &target, const QByteArray &bytes)
{
    // The temporary name is built from this path, so both files lie in one folder and the rename
    // does not cross file systems.
    const QByteArray path = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    struct stat old {};
    const bool existed = ::stat(path.constData(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return false; // never over a folder, a device or a pipe
    int fd = -1;
    QByteArray tmp;
    // O_EXCL refuses a name that is already taken, and only that error leads to another random
    // name. Any other one, such as a missing folder or no permission, ends the call at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = path + ".~" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    // Done on the open descriptor before the rename, so the target does not appear with other
    // permissions in between. fchmod is not subject to the umask, unlike the mode given to open.
    if (existed)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // write may take fewer bytes than asked, so each round goes on from done. An interrupted call
    // is repeated; an error or a count of 0 ends the loop.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // close stands first in the condition so that it runs even when ok is already false. An error
    // that shows up only on closing keeps the rename from happening.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.constData(), path.constData()) == 0;
    if (!ok)
        ::unlink(tmp.constData());
    return ok;
}

} // namespace

bool QM_PicDeal::PicToPic(const QImage &picture, const QString &file, int quality, int depth, int compression)
{
    // Nothing on the disk is touched until the encoding has succeeded, so a null picture or an
    // unsupported TIFF setting leaves an existing file as it was.
    if (picture.isNull() || file.isEmpty())
        return false;
    const Kind kind = kindOf(file);
    // The whole file is made in memory first; then it is written once into
    // a new file beside the target and renamed over it.
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        const bool ok = kind == Kind::Gif ? writeGif(picture, buf)
                                          : writeWithQt(picture, buf, kind, quality, depth, compression);
        if (!ok || bytes.isEmpty())
            return false;
    }
    return replaceWhole(file, bytes);
}

bool QM_PicDeal::FileToPic(const QString &source, const QString &file, int quality, int depth,
                           int compression)
{
    // Never a folder, a device or a pipe.
    QFile in;
    if (!file::openRegular(source, file::Any_Size, in).ok())
        return false;
    QImageReader reader(&in);
    // The picture is decoded completely before PicToPic starts, so source and file may name the
    // same file.
    const QImage img = reader.read();
    if (img.isNull())
        return false;
    return PicToPic(img, file, quality, depth, compression);
}

// ---- the picture ----------------------------------------------------------------------

QM_PicDeal::QM_PicDeal() = default;

QM_PicDeal::~QM_PicDeal() = default;

void QM_PicDeal::release()
{
    // Assigning a fresh vector gives the memory back, whereas clear() would keep its capacity.
    bytes_ = std::vector<uint8_t>();
    w_ = h_ = stride_ = 0;
    box_ = PictureBox();
    // With no picture there is nothing to copy either way, so neither form may count as newer.
    boxAhead_ = bytesAhead_ = false;
}

void QM_PicDeal::Create(int width, int height)
{
    // A view points straight into bytes_, and making the bitmap again would leave it pointing at
    // freed memory.
    if (views_ > 0)
        throw std::logic_error("QM_PicDeal: the bitmap is made again while a view of it is taken");
    // The old picture goes before the size is checked, so a failed Create leaves no bitmap at all.
    // This also means the old and the new memory are not held at the same time.
    release();
    const auto fail = [] {
        return PicDealError(825, "DIB failed to create\r\nPlease restart your system and try again");
    };
    // The product is formed in 64 bits because two large int sides would overflow before the
    // comparison.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
        throw fail();
    // Rounds the row up to a multiple of four: width 5 gives 15 + 3 = 18, cut to 16, so one
    // padding byte.
    const int stride = (3 * width + 3) & ~3;
    // Both forms are built in locals and start out black, so they agree and no flag has to be set.
    // A failed allocation turns into the same error as a bad size.
    try {
        std::vector<uint8_t> bytes(size_t(stride) * size_t(height), 0);
        PictureBox box(width, height);
        box.image().fill(qRgb(0, 0, 0));
        bytes_ = std::move(bytes);
        box_ = std::move(box);
    } catch (const std::exception &) {
        release();
        throw fail();
    }
    w_ = width;
    h_ = height;
    stride_ = stride;
}

void QM_PicDeal::Clone(const QImage &picture, bool fit)
{
    // With fit the bitmap takes the picture's size, and a null picture makes Create throw for its
    // size of 0. Without fit the picture is stretched to the present size, and a null one changes
    // nothing.
    if (fit)
        Create(picture.width(), picture.height());
    if (!hasBitmap())
        throw PicDealError(-1, "DIB has to be created first");
    if (picture.isNull())
        return;
    // Also clears bytesAhead_. If it stayed set, the next boxCurrent would copy the old bytes over
    // the picture drawn here.
    boxCurrent();
    box_.stretchBlt(0, 0, w_, h_, picture, 0, 0, picture.width(), picture.height(), rop::SRCCOPY);
    boxAhead_ = true;
}

void QM_PicDeal::CloneHDC(const PictureBox &src, uint32_t rasterOp, int x, int y)
{
    if (!hasBitmap())
        return;
    // The raster operation may combine the source with the pixels already there, so these have to
    // be up to date. x and y are the place in src where copying starts.
    boxCurrent();
    box_.bitBlt(0, 0, w_, h_, src, x, y, rasterOp);
    boxAhead_ = true;
}

void QM_PicDeal::PaintTo(PictureBox &dst, int x, int y, uint32_t rasterOp)
{
    if (!hasBitmap())
        return;
    boxCurrent();
    dst.bitBlt(x, y, w_, h_, box_, 0, 0, rasterOp);
    // dst can be this picture's own box, handed out by hdc(). The painting then changes the
    // picture itself.
    if (&dst == &box_)
        boxAhead_ = true;
}

void QM_PicDeal::PaintZoom(PictureBox &dst, int x, int y, double percent, uint32_t rasterOp)
{
    if (!hasBitmap())
        return;
    boxCurrent();
    // percent is a percentage of the size: a picture 200 wide painted at 50 comes out 100 wide.
    const int dw = nearestInt(w_ * percent * 0.01);
    const int dh = nearestInt(h_ * percent * 0.01);
    if (&dst == &box_) {
        // The stretch would otherwise read pixels it has already overwritten, so it reads from a
        // separate copy.
        const QImage self = box_.image().copy();
        dst.stretchBlt(x, y, dw, dh, self, 0, 0, w_, h_, rasterOp);
        boxAhead_ = true;
    } else {
        dst.stretchBlt(x, y, dw, dh, box_, 0, 0, w_, h_, rasterOp);
    }
}

void QM_PicDeal::Cls()
{
    if (!hasBitmap())
        return;
    // Everything is overwritten, padding included, so no copying is needed first. Dropping
    // boxAhead_ matters: a later bufferCurrent would bring the old picture back.
    std::memset(bits(), 0, bytes_.size());
    boxAhead_ = false;
    bytesAhead_ = true;
}

PictureBox &QM_PicDeal::hdc()
{
    boxCurrent();
    // The caller gets a reference and can draw at any later moment, so the box counts as changed
    // from now on, even if it is only read.
    if (hasBitmap())
        boxAhead_ = true;
    return box_;
}

int QM_PicDeal::MapArray(std::span<uint8_t> &view)
{
    // The view shows the real memory, not a copy, so drawing still waiting in the box has to be
    // fetched first.
    bufferCurrent();
    view = std::span<uint8_t>(bytes_.data(), bytes_.size());
    // Each view is counted until UnMapArray takes it back. Meanwhile Create throws and RotatePic
    // leaves a picture that is not square as it is.
    if (!view.empty())
        ++views_;
    bytesAhead_ = hasBitmap();
    // The caller needs the stride to find a row: memory row y starts at y times this value.
    return stride_;
}

void QM_PicDeal::UnMapArray(std::span<uint8_t> &view)
{
    // Only a span that starts at the present memory lowers the count. Emptying it afterwards makes
    // a second call with the same span harmless to the count.
    if (!view.empty() && view.data() == bytes_.data() && views_ > 0)
        --views_;
    view = std::span<uint8_t>();
}

// ---- keeping the box and the memory in step ----------------------------------------------

void QM_PicDeal::bufferCurrent()
{
    // Copies only if something was drawn since the last call, so a chain of effects costs no
    // copying between its steps.
    if (boxAhead_) {
        pullBox();
        boxAhead_ = false;
    }
}

void QM_PicDeal::boxCurrent()
{
    // The counterpart of bufferCurrent, for bytes changed by an effect or open to change through a
    // view.
    if (bytesAhead_) {
        pushBox();
        bytesAhead_ = false;
    }
}

// Pixels only: the padding bytes keep what the effects left in them.
void QM_PicDeal::pullBox()
{
    const QImage &img = box_.image();
    for (int y = 0; y < h_; ++y) {
        const QRgb *s = reinterpret_cast<const QRgb *>(img.constScanLine(h_ - 1 - y));
        uint8_t *d = bits() + size_t(y) * stride_;
        for (int x = 0; x < w_; ++x) {
            d[3 * x] = uint8_t(qBlue(s[x]));
            d[3 * x + 1] = uint8_t(qGreen(s[x]));
            d[3 * x + 2] = uint8_t(qRed(s[x]));
        }
    }
}

void QM_PicDeal::pushBox()
{
    QImage &img = box_.image();
    for (int y = 0; y < h_; ++y) {
        // The same turning of rows as in pullBox. qRgb makes each pixel opaque.
        QRgb *d = reinterpret_cast<QRgb *>(img.scanLine(h_ - 1 - y));
        const uint8_t *s = bits() + size_t(y) * stride_;
        for (int x = 0; x < w_; ++x)
            d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
    }
}

// ---- effects ------------------------------------------------------------------------------

// Runs f(B, G, R) over every 3-byte group of the memory from offset 0,
// padding included; B, G and R are the bytes at o, o + 1 and o + 2.
template <class F> void QM_PicDeal::eachGroup(F f)
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    uint8_t *p = bits();
    const size_t n = bytes_.size();
    // One or two bytes left over at the end are not touched: with 16 bytes the last group starts
    // at 12 and byte 15 keeps its value.
    for (size_t o = 0; o + 3 <= n; o += 3)
        f(p[o], p[o + 1], p[o + 2]);
    bytesAhead_ = true;
}

// Gives an effect's body the references B, G, R to write and the copies b, g, r with the values as
// they were read. A body can therefore write one channel and still use its old value for another.
// The void casts quiet warnings in bodies that do not use all three.
#define QM_PICDEAL_GROUPS(...)                                                                               \
    eachGroup([&](uint8_t &B, uint8_t &G, uint8_t &R) {                                                      \
        const int b = B, g = G, r = R;                                                                       \
        (void)b;                                                                                             \
        (void)g;                                                                                             \
        (void)r;                                                                                             \
        __VA_ARGS__                                                                                          \
    })

void QM_PicDeal::ShiftColors(int red, int green, int blue)
{
    red = boundedAdd(red);
    green = boundedAdd(green);
    blue = boundedAdd(blue);
    // With blue = 100 a byte of 200 becomes 300 and is held at 255.
    QM_PICDEAL_GROUPS({
        B = uint8_t(clamp255(b + blue));
        G = uint8_t(clamp255(g + green));
        R = uint8_t(clamp255(r + red));
    });
}

void QM_PicDeal::ShiftColorsEx(int red, int green, int blue, int32_t spared)
{
    red = boundedAdd(red);
    green = boundedAdd(green);
    blue = boundedAdd(blue);
    // spared has red in its lowest byte, so pure red is 255 and pure blue 16711680. A value
    // outside 0 to 16777215, such as -1, matches no group, and all are shifted.
    QM_PICDEAL_GROUPS({
        if (r + 256 * g + 65536 * b != spared) {
            B = uint8_t(clamp255(b + blue));
            G = uint8_t(clamp255(g + green));
            R = uint8_t(clamp255(r + red));
        }
    });
}

void QM_PicDeal::Brightness(int amount)
{
    ShiftColors(amount, amount, amount);
}

void QM_PicDeal::FilterOutColors(bool keepRed, bool keepGreen, bool keepBlue)
{
    QM_PICDEAL_GROUPS({
        if (!keepBlue)
            B = 0;
        if (!keepGreen)
            G = 0;
        if (!keepRed)
            R = 0;
    });
}

void QM_PicDeal::ExchangeRGB(int mode)
{
    // With B, G, R = 10, 20, 30, mode 1 gives 20, 30, 10, mode 2 gives 30, 10, 20 and mode 3 gives
    // 30, 20, 10. Mode 2 undoes mode 1, mode 3 undoes itself, and any other mode changes nothing.
    if (mode == 1) {
        QM_PICDEAL_GROUPS({
            B = uint8_t(g);
            G = uint8_t(r);
            R = uint8_t(b);
        });
    } else if (mode == 2) {
        QM_PICDEAL_GROUPS({
            B = uint8_t(r);
            G = uint8_t(b);
            R = uint8_t(g);
        });
    } else if (mode == 3) {
        QM_PICDEAL_GROUPS({
            B = uint8_t(r);
            R = uint8_t(b);
        });
    }
}

void QM_PicDeal::Greyscale()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    uint8_t *p = bits();
    const size_t n = bytes_.size();
    for (size_t o = 0; o + 3 <= n; o += 3) {
        // The plain mean, rounded down: 10, 20 and 31 give 61 / 3 = 20.
        const uint8_t v = uint8_t((unsigned(p[o]) + p[o + 1] + p[o + 2]) / 3);
        p[o] = p[o + 1] = p[o + 2] = v;
    }
    bytesAhead_ = true;
}

void QM_PicDeal::InvertColors()
{
    QM_PICDEAL_GROUPS({
        B = uint8_t(255 - b);
        G = uint8_t(255 - g);
        R = uint8_t(255 - r);
    });
}

void QM_PicDeal::Monochrome(int threshold)
{
    // The mean lies between 0 and 255, so a threshold of 0 or less turns everything white and one
    // above 255 everything black.
    QM_PICDEAL_GROUPS({
        const uint8_t v = (b + g + r) / 3 < threshold ? 0 : 255;
        B = G = R = v;
    });
}

void QM_PicDeal::Flame()
{
    // Green stays as it is. B, G, R = 60, 90, 150 have the mean 100, so red becomes 250 and blue,
    // at -40, becomes 0.
    QM_PICDEAL_GROUPS({
        const int a = (b + g + r) / 3;
        R = uint8_t(clamp255(a + r));
        B = uint8_t(clamp255(b - a));
    });
}

void QM_PicDeal::Freeze(bool strong)
{
    const float f = strong ? 1.8f : 1.5f;
    // Each new channel enters the next one, so the order red, green, blue is part of the effect.
    // With the factor 1.5, B, G, R = 20, 50, 100 give red 45, then green 22 (from 22.5), then blue
    // 70 (from 70.5).
    QM_PICDEAL_GROUPS({
        const int r2 = clamp255(nearestF(float(std::abs(r - g - b)) * f));
        const int g2 = clamp255(nearestF(float(std::abs(g - b - r2)) * f));
        const int b2 = clamp255(nearestF(float(std::abs(b - g2 - r2)) * f));
        R = uint8_t(r2);
        G = uint8_t(g2);
        B = uint8_t(b2);
    });
}

void QM_PicDeal::Brown()
{
    // The old red is not used. B and G of 128 give red 64, then green 128 * 64 / 256 = 32, then
    // blue 32 * 64 / 256 = 8.
    QM_PICDEAL_GROUPS({
        const int r2 = clamp255((b * g) / 256);
        const int g2 = clamp255((b * r2) / 256);
        const int b2 = clamp255((g2 * r2) / 256);
        R = uint8_t(r2);
        G = uint8_t(g2);
        B = uint8_t(b2);
    });
}

void QM_PicDeal::Aqua()
{
    // Red is clamped before it is scaled, so it is at most 2 (255 * 0.008 = 2.04). Green and blue
    // are scaled first and clamped afterwards, and can reach 255.
    QM_PICDEAL_GROUPS({
        const int r2 = nearestD(clamp255((g - b) * (g - b)) * 0.008);
        const int g2 = clamp255(nearestD((r2 - b) * (r2 - b) * 0.008));
        const int b2 = clamp255(nearestD((r2 - g2) * (r2 - g2) * 0.008));
        R = uint8_t(r2);
        G = uint8_t(g2);
        B = uint8_t(b2);
    });
}

void QM_PicDeal::NightShade()
{
    // Green and blue both come from the new red and are equal: an old red of 200 gives 136, then
    // 72 for both.
    QM_PICDEAL_GROUPS({
        const int r2 = clamp255(std::abs(r - 64));
        const int g2 = clamp255(std::abs(r2 - 64));
        const int b2 = clamp255(std::abs(r2 - 64));
        R = uint8_t(r2);
        G = uint8_t(g2);
        B = uint8_t(b2);
    });
}

void QM_PicDeal::PurpleStain()
{
    // Blue is built on the new, already clamped red, the other two on old values only.
    QM_PICDEAL_GROUPS({
        const int r2 = clamp255(g + r / 2);
        const int g2 = clamp255(b + g / 2);
        const int b2 = clamp255(r2 + b / 2);
        R = uint8_t(r2);
        G = uint8_t(g2);
        B = uint8_t(b2);
    });
}

void QM_PicDeal::Spooky()
{
    QM_PICDEAL_GROUPS({
        G = uint8_t(clamp255(r + g / 2));
        B = uint8_t(clamp255(r + b / 2));
    });
}

void QM_PicDeal::Psycho()
{
    // The constants lift dark areas: black gives red 115 (96 * 1.2), then green 71 (51 * 1.4),
    // then blue 221 (138 * 1.6).
    QM_PICDEAL_GROUPS({
        const int r2 = clamp255(nearestD(std::abs(r - g - b + 96) * 1.2));
        const int g2 = clamp255(nearestD(std::abs(g - b - r2 + 64) * 1.4));
        const int b2 = clamp255(nearestD(std::abs(b - g2 - r2 + 48) * 1.6));
        R = uint8_t(r2);
        G = uint8_t(g2);
        B = uint8_t(b2);
    });
}

#undef QM_PICDEAL_GROUPS

void QM_PicDeal::MakeEmboss(int level, bool extended, bool grey)
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    // Two bytes differ by at most 255, so a level of 512 already gives 255 everywhere and -512
    // gives 0. The limit keeps the sum from overflowing.
    level = std::clamp(level, -512, 512);
    uint8_t *p = bits();
    const size_t n = bytes_.size();
    // The neighbour is the next pixel, or with extended the next pixel of the following memory
    // row, which is the line above in the picture.
    const size_t d = extended ? size_t(stride_) + 3 : 3;
    // The neighbour at o + d lies ahead of o and is still unchanged.
    for (size_t o = 0; o + d + 2 <= n - 1; o += 3) {
        if (!grey) {
            for (size_t k = 0; k < 3; ++k)
                p[o + k] = uint8_t(clamp255(level + p[o + k] - p[o + d + k]));
        } else {
            // Each channel is clamped on its own before the mean is taken, which differs from
            // embossing a grey picture.
            const int v = (clamp255(level + p[o + 2] - p[o + d + 2]) +
                           clamp255(level + p[o + 1] - p[o + d + 1]) + clamp255(level + p[o] - p[o + d])) /
                          3;
            p[o] = p[o + 1] = p[o + 2] = uint8_t(v);
        }
    }
    bytesAhead_ = true;
}

void QM_PicDeal::Sharpen()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    uint8_t *p = bits();
    const size_t n = bytes_.size();
    const size_t s = size_t(stride_);
    // Doubles each byte and takes off the one diagonally ahead: 100 beside 80 gives 120, while
    // equal neighbours stay as they are. The work is done in place because the neighbour read has
    // not been changed yet.
    for (size_t o = 0; o + s + 5 <= n - 1; o += 3)
        for (size_t k = 0; k < 3; ++k)
            p[o + k] = uint8_t(clamp255(2 * p[o + k] - p[o + s + 3 + k]));
    bytesAhead_ = true;
}

void QM_PicDeal::FastBlur()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    // Two of the four neighbours lie before o and are already blurred by then, so all reading is
    // done from a copy.
    const std::vector<uint8_t> c = bytes_;
    uint8_t *p = bits();
    const size_t n = bytes_.size();
    const size_t s = size_t(stride_);
    // Starts one row and one pixel in, so that o - s and o - 3 exist. The byte itself counts
    // twice: neighbours 10, 20, 30, 40 around 50 give 200 / 6 = 33.
    for (size_t o = s + 3; o + s + 5 <= n - 1; o += 3)
        for (size_t k = 0; k < 3; ++k)
            p[o + k] =
                uint8_t((c[o - s + k] + c[o - 3 + k] + c[o + 3 + k] + c[o + s + k] + 2 * c[o + k]) / 6);
    bytesAhead_ = true;
}

void QM_PicDeal::DynamicBlur(int mask, int strength)
{
    if (!hasBitmap() || mask == 0 || strength < 1 || strength > 100)
        return;
    const ptrdiff_t s = stride_;
    // Bits 0 to 2 of mask choose the pixels left, straight and right in the line above, bits 3 and
    // 4 those left and right, bits 5 to 7 those in the line below.
    const ptrdiff_t offsets[8] = {s - 3, s, s + 3, -3, 3, -s - 3, -s, -s + 3};
    ptrdiff_t chosen[8];
    int j = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1 << bit))
            chosen[j++] = offsets[bit];
    if (j == 0) // only bits above the eight: no neighbour to blend with
        return;
    bufferCurrent();
    // c is the weight of the pixel itself against 1 for each neighbour, and e brings the weights
    // to a sum of 1. With 8 neighbours, strength 50 gives c = 8 and e = 1/16, half pixel and half
    // surroundings. Strength 100 gives c = 0, the neighbours alone.
    const float c = 2.0f * float(j) - (float(j) / (100.0f / float(strength))) * 2.0f;
    const float e = 1.0f / (float(j) + c);
    const std::vector<uint8_t> copy = bytes_;
    const uint8_t *cp = copy.data();
    uint8_t *p = bits();
    const ptrdiff_t n = ptrdiff_t(bytes_.size());
    for (ptrdiff_t o = s + 3; o + s + 5 <= n - 1; o += 3)
        for (ptrdiff_t k = 0; k < 3; ++k) {
            int sum = 0;
            for (int i = 0; i < j; ++i)
                sum += cp[o + k + chosen[i]];
            p[o + k] = uint8_t(clamp255(nearestF(e * (c * float(cp[o + k]) + float(sum)))));
        }
    bytesAhead_ = true;
}

void QM_PicDeal::ScanLines(int percent)
{
    if (!hasBitmap() || percent <= 0)
        return;
    bufferCurrent();
    // The distance between black rows: 25 gives each fourth row, 40 gives 2 (from 2.5), and 100 or
    // more blackens all. Counting starts at the bottom line of the picture.
    const int step = std::max(1, nearestF(100.0f / float(std::min(percent, 100))));
    for (int y = 0; y < h_; y += step)
        std::memset(bits() + size_t(y) * stride_, 0, size_t(stride_));
    bytesAhead_ = true;
}

void QM_PicDeal::FlipVert()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    const std::vector<uint8_t> c = bytes_;
    // Whole rows move, and their padding bytes go with them.
    for (int y = 0; y < h_; ++y)
        std::memcpy(bits() + size_t(y) * stride_, c.data() + size_t(h_ - 1 - y) * stride_, size_t(stride_));
    bytesAhead_ = true;
}

void QM_PicDeal::FlipHorZ()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    const std::vector<uint8_t> c = bytes_;
    for (int y = 0; y < h_; ++y) {
        uint8_t *d = bits() + size_t(y) * stride_;
        const uint8_t *s = c.data() + size_t(y) * stride_;
        // Turns only the pixels of a row; the padding bytes stay where they are.
        for (int x = 0; x < w_; ++x)
            std::memcpy(d + 3 * x, s + 3 * (w_ - 1 - x), 3);
    }
    bytesAhead_ = true;
}

void QM_PicDeal::FastRot()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    const std::vector<uint8_t> c = bytes_;
    const size_t n = bytes_.size();
    // Reverses the order of the three-byte groups over the whole memory: the group at 0 takes the
    // last three bytes. Inside a group the bytes keep their order.
    for (size_t o = 0; o + 3 <= n; o += 3)
        std::memcpy(bits() + o, c.data() + (n - 3 - o), 3);
    bytesAhead_ = true;
}

// A quarter turn counter-clockwise: the pixel in column c of memory row y
// goes to column H - 1 - y of memory row c. A picture that is not square
// becomes H wide and W high; the padding of the new rows is 0.
void QM_PicDeal::RotatePic()
{
    if (!hasBitmap())
        return;
    bufferCurrent();
    const int W = w_, H = h_;
    const size_t oldStride = size_t(stride_);
    const std::vector<uint8_t> c = bytes_;
    // A square picture keeps its memory and can therefore be turned even while a view is taken.
    if (W != H) {
        if (views_ > 0)
            return; // the memory cannot change its size under a view
        const int newStride = (3 * H + 3) & ~3;
        // The new memory and box are made before any member changes, so a failed allocation leaves
        // the old picture whole.
        std::vector<uint8_t> fresh(size_t(newStride) * size_t(W), 0);
        PictureBox box(H, W);
        box.image().fill(qRgb(0, 0, 0));
        bytes_ = std::move(fresh);
        box_ = std::move(box);
        w_ = H;
        h_ = W;
        stride_ = newStride;
    }
    // With W = 3 and H = 2 the pixel in row 0, column 2 goes to row 2, column 1.
    for (int y = 0; y < H; ++y)
        for (int col = 0; col < W; ++col)
            std::memcpy(bits() + size_t(col) * stride_ + 3 * size_t(H - 1 - y),
                        c.data() + y * oldStride + 3 * col, 3);
    // The box holds either the unturned picture or a new black one, so it must be filled from the
    // bytes before it is used again.
    boxAhead_ = false;
    bytesAhead_ = true;
}

void QM_PicDeal::AlphaBlend(QM_PicDeal &other, int x, int y, int visibility, int32_t key)
{
    // x and y place the other picture's top left corner in this one. They may be negative, as the
    // loops skip what falls outside.
    if (!hasBitmap() || !other.hasBitmap() || visibility < 1 || visibility > 100 || x > w_ || y > h_)
        return;
    bufferCurrent();
    other.bufferCurrent();
    std::vector<uint8_t> own;
    const uint8_t *src = other.bits();
    // Blending a picture into itself would read rows that have already been blended, so the source
    // is copied.
    if (&other == this) {
        own = bytes_;
        src = own.data();
    }
    const int ow = other.w_, oh = other.h_, os = other.stride_;
    const int keep = 100 - visibility;
    for (int oy = 0; oy < oh; ++oy) {
        const int ty = y + oy; // row from the top of this picture
        if (ty < 0 || ty >= h_)
            continue;
        // oy counts from the top while the memory starts at the bottom, so both row numbers are
        // turned round.
        const uint8_t *srow = src + size_t(oh - 1 - oy) * os;
        uint8_t *drow = bits() + size_t(h_ - 1 - ty) * stride_;
        for (int ox = 0; ox < ow; ++ox) {
            const int tx = x + ox;
            if (tx < 0 || tx >= w_)
                continue;
            const uint8_t *sp = srow + 3 * ox;
            // Pixels of the key colour are left out, with red in the lowest byte as in
            // ShiftColorsEx. A key of -1 matches none.
            if (sp[2] + 256 * sp[1] + 65536 * sp[0] == key)
                continue;
            uint8_t *dp = drow + 3 * tx;
            // At visibility 25, 200 here and 100 there give (75 * 200 + 25 * 100) / 100 = 175.
            for (int k = 0; k < 3; ++k)
                dp[k] = uint8_t((keep * dp[k] + visibility * sp[k]) / 100);
        }
    }
    bytesAhead_ = true;
}

void QM_PicDeal::PrintTxt(const QString &text, int x, int y)
{
    // From (x, y) to (x + 16 × length, y + 50), the right and bottom edges
    // outside it.
    textRect_ = QRect(x, y, 16 * int(text.size()), 50);
    if (!hasBitmap())
        return;
    boxCurrent();
    const QRect r = textRect_;
    QImage &img = box_.image();
    {
        // The inner block ends the painter before the box is marked as changed and can be used by
        // others.
        QPainter p(&img);
        p.setFont(box_.font());
        p.setClipRect(r);
        // An empty clip region of the box means no limit. Otherwise the text shows only where it
        // and the rectangle overlap.
        if (!box_.clip().isEmpty())
            p.setClipRegion(box_.clip(), Qt::IntersectClip);
        // Unless the font is set to be transparent, the whole rectangle is filled first, not just
        // the area behind the letters.
        if (!box_.fontTransparent())
            p.fillRect(r, QColor(rgbFromColorRef(box_.backColor())));
        p.setPen(QColor(rgbFromColorRef(box_.foreColor())));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
    }
    boxAhead_ = true;
}

} // namespace qm::screens
