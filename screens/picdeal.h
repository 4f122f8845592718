#pragma once
// QM_PicDeal: one off-screen 24-bit picture with in-place effects, used by
// the network receiver's screen monitoring (size the picture to a frame,
// make it grey, write each frame as a JPEG file) and open to other callers.
//
// The pixel memory is kept as a Windows device-independent bitmap lays it
// out: rows from the bottom of the picture upward, three bytes a pixel in
// the order blue, green, red, every row padded to a multiple of 4 bytes
// (the row length). The per-pixel effects walk that memory as one run of
// 3-byte groups from offset 0, so where the row length is not three times
// the width the groups run across the padding bytes and change them, as
// they always have; callers that read the memory (MapArray) see exactly
// those bytes.
//
// hdc() is the picture's device context: a picture box (render/picturebox.h)
// of the same size showing the same pixels, for drawing, text and the
// block transfers. The two are kept in step: what is drawn on the box is in
// the pixel memory at the next member call, and what the effects do is on
// the box when hdc() is next asked for. Draw on the box returned by hdc()
// before the next call of another member; ask hdc() again to draw again.
// A transfer into the picture leaves the padding bytes as they are.
//
// Saving (PicToPic, FileToPic) chooses the format by the end of the file
// name: BMP, PNG, GIF, TIF or TIFF (with compression 6 none or 2 LZW, depth
// 24, 8 or 1), anything else JPEG with the given quality. The file is
// written beside the target and renamed over it once whole, so that a
// reader never sees half a file and a failed save leaves the old one.
//
// User-interface thread only; an object is not shared between threads.

#include "render/picturebox.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::screens {

// An error raised by Create (825: the picture cannot be made) and Clone
// (-1: no picture yet); number() is the error number, what() its description.
class PicDealError : public std::runtime_error {
public:
    PicDealError(int number, const std::string &description)
        : std::runtime_error(description), number_(number)
    {
    }
    int number() const { return number_; }

private:
    int number_;
};

class QM_PicDeal {
public:
    QM_PicDeal();
    ~QM_PicDeal();
    QM_PicDeal(const QM_PicDeal &) = delete;
    QM_PicDeal &operator=(const QM_PicDeal &) = delete;

    // ---- files ----------------------------------------------------------------
    // Loads a picture file and saves it as PicToPic does; false when it
    // cannot be read or written.
    static bool FileToPic(const QString &source, const QString &file, int quality, int depth,
                          int compression);
    // Saves a picture in the format of the file name's end (see above):
    // quality 0 to 100 for JPEG (values beyond are taken as the nearest
    // end), depth and compression for TIFF. True when the whole file was
    // written; false on any failure, never an exception.
    static bool PicToPic(const QImage &picture, const QString &file, int quality, int depth, int compression);

    // ---- the picture ------------------------------------------------------------
    // A new black picture of width × height pixels in place of any other.
    // Throws PicDealError 825 when it cannot be made (a size of 0 or less,
    // more than 2^27 pixels, no memory): the object then holds none.
    void Create(int width, int height);
    // With fit, first Create at the picture's size; then stretches the whole
    // picture onto the whole bitmap. Throws PicDealError -1 without a bitmap.
    void Clone(const QImage &picture, bool fit);
    // Copies the bitmap's width × height from src at (x, y) to (0, 0).
    void CloneHDC(const PictureBox &src, uint32_t rasterOp, int x, int y);
    // Copies the whole bitmap to dst at (x, y).
    void PaintTo(PictureBox &dst, int x, int y, uint32_t rasterOp);
    // Stretches the whole bitmap onto dst at (x, y), percent of its size.
    void PaintZoom(PictureBox &dst, int x, int y, double percent, uint32_t rasterOp);
    // Every byte of the pixel memory 0 (padding included).
    void Cls();

    bool hasBitmap() const { return w_ > 0; }
    int RGBSize() const { return int(bytes_.size()); }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Row length in bytes: 3 × width rounded up to a multiple of 4.
    int rowLength() const { return stride_; }
    // The device context (see above).
    PictureBox &hdc();

    // Makes view a view on the pixel memory (RGBSize bytes, bottom-up rows)
    // and returns the row length. The view must be ended with UnMapArray
    // before the object goes or the bitmap is made again; Create and Clone
    // with fit throw std::logic_error while a view is taken.
    int MapArray(std::span<uint8_t> &view);
    // Ends a view of MapArray: view is empty again, the memory untouched.
    void UnMapArray(std::span<uint8_t> &view);

    // ---- effects (in place; nothing without a bitmap) -----------------------------
    void ShiftColors(int red, int green, int blue);
    // As ShiftColors, leaving the pixels of colour spared (red + 256 green +
    // 65536 blue) as they are.
    void ShiftColorsEx(int red, int green, int blue, int32_t spared);
    void ExchangeRGB(int mode); // 1: BGR->GRB, 2: BGR->RBG, 3: blue and red swapped
    void RotatePic();           // a quarter turn counter-clockwise
    void FlipHorZ();
    // Draws text top-left aligned into (x, y) to (x + 16 × length, y + 50),
    // with the font and colours of hdc().
    void PrintTxt(const QString &text, int x, int y);
    void MakeEmboss(int level, bool extended, bool grey);
    void FastRot(); // the whole order of 3-byte groups reversed
    void Greyscale();
    void Brightness(int amount);
    void FlipVert();
    void InvertColors();
    void FilterOutColors(bool keepRed, bool keepGreen, bool keepBlue);
    void ScanLines(int percent);
    void Monochrome(int threshold);
    // Blends each pixel with the neighbours the mask bits select (bit 0 upper
    // left ... bit 7 lower right), strength 1 to 100.
    void DynamicBlur(int mask, int strength);
    void FastBlur();
    // Blends other onto this picture with its top-left pixel at (x, y),
    // visibility 1 to 100 percent, leaving out other's pixels of colour key.
    void AlphaBlend(QM_PicDeal &other, int x, int y, int visibility, int32_t key);
    void Sharpen();
    void Flame();
    void Freeze(bool strong);
    void Brown();
    void Aqua();
    void NightShade();
    void PurpleStain();
    void Spooky();
    void Psycho();

    // The rectangle of the last PrintTxt (its right and bottom edges outside it).
    QRect textRect() const { return textRect_; }

private:
    void release();
    template <class F> void eachGroup(F f);
    void bufferCurrent(); // the pixel memory takes what was drawn on the box
    void boxCurrent();    // the box takes what the effects did
    void pullBox();
    void pushBox();
    uint8_t *bits() { return bytes_.data(); }

    int w_ = 0, h_ = 0, stride_ = 0;
    std::vector<uint8_t> bytes_; // the pixel memory, RGBSize bytes
    PictureBox box_;             // hdc()
    bool boxAhead_ = false;      // the box may hold drawing the memory lacks
    bool bytesAhead_ = false;    // the memory holds effects the box lacks
    int views_ = 0;              // views of MapArray not yet ended
    QRect textRect_;
};

} // namespace qm::screens
