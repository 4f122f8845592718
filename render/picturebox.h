#pragma once
// The picture box: a retained picture with a place, the drawing state of the
// old picture-box controls (back and fore colour, font, line width and style,
// fill style and colour, the current position) and the device-context
// operations the renderer and the effects use (block and stretch transfers
// with raster operations, constant-alpha blends, the colour-key transparent
// copy, lines, boxes, circles, rounded-rectangle outlines, printing text).
//
// Coordinates are pixels with (0, 0) at the top left. Colours handed in and
// out are Windows colour values 0x00BBGGRR (helpers below); the picture
// holds them exactly, so that colour 1 (the "no colour" value of the stored
// files, red 1 / green 0 / blue 0 on a device) stays a key colour that the
// transparent copies can leave out.
//
// Drawing follows the old device contexts where the renderer's pixel results
// depend on it: a line leaves out its end point, a box of Line(x1,y1)-(x2,y2)
// covers both corners, a rounded-rectangle outline from (x1, y1) to (x2, y2)
// leaves out column x2 and row y2, and a pen w pixels wide covers the pixels
// from c - w/2 to c - w/2 + w - 1 across a path at c.

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// ---- colours ----------------------------------------------------------------

// Windows colour value 0x00BBGGRR; the high byte 0x80 marks a system colour
// (0x80000000 + index), which maps to the usual light scheme.
using ColorRef = int32_t;

inline constexpr ColorRef Color_None = 1; // "no colour" in the stored files

// The device colour of a Windows colour value (opaque). Colour 1 is kept as
// red 1, green 0, blue 0, exactly as a device shows it.
QRgb rgbFromColorRef(ColorRef c);
// The Windows colour value of a device colour (alpha is ignored).
ColorRef colorRefFromRgb(QRgb rgb);
// A colour for painting on widgets: colour 1 (none) is fully transparent.
QColor qcolorFromColorRef(ColorRef c);
// Red, green and blue of a colour value, as the renderer splits them.
inline int colorRed(ColorRef c)
{
    return c & 0xFF;
}
inline int colorGreen(ColorRef c)
{
    return (c & 0xFF00) / 256;
}
inline int colorBlue(ColorRef c)
{
    return (c & 0xFF0000) / 65536;
}
inline ColorRef colorFromRgbParts(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

// A value rounded to the nearest integer, halves to the even neighbour.
int nearestInt(double v);

// ---- raster operations --------------------------------------------------------

// Ternary raster operation codes of the block and stretch transfers.
namespace rop {
inline constexpr uint32_t SRCCOPY = 0x00CC0020;     // D = S
inline constexpr uint32_t SRCPAINT = 0x00EE0086;    // D = S | D
inline constexpr uint32_t SRCAND = 0x008800C6;      // D = S & D
inline constexpr uint32_t SRCINVERT = 0x00660046;   // D = S ^ D
inline constexpr uint32_t SRCERASE = 0x00440328;    // D = S & ~D
inline constexpr uint32_t NOTSRCCOPY = 0x00330008;  // D = ~S
inline constexpr uint32_t NOTSRCERASE = 0x001100A6; // D = ~(S | D)
inline constexpr uint32_t MERGECOPY = 0x00C000CA;   // D = P & S
inline constexpr uint32_t MERGEPAINT = 0x00BB0226;  // D = ~S | D
inline constexpr uint32_t PATCOPY = 0x00F00021;     // D = P
inline constexpr uint32_t PATPAINT = 0x00FB0A09;    // D = P | ~S | D
inline constexpr uint32_t PATINVERT = 0x005A0049;   // D = P ^ D
inline constexpr uint32_t DSTINVERT = 0x00550009;   // D = ~D
inline constexpr uint32_t BLACKNESS = 0x00000042;   // D = 0
inline constexpr uint32_t WHITENESS = 0x00FF0062;   // D = 1
} // namespace rop

// ---- rows of pixels ---------------------------------------------------------------

// One run of pixels of a row: columns x0 to x1 (both included) of row y.
struct PixelSpan {
    int y = 0, x0 = 0, x1 = 0;
    bool operator==(const PixelSpan &) const = default;
};
using PixelSpans = std::vector<PixelSpan>;

// The row work of the transfers, on n pixels of a destination row d and a
// source row s that do not overlap. The transfers of the picture box use
// them, and so may a caller that composes whole rows itself.
namespace pixelrow {
// The transparent copy: d = s (made opaque) where s is not the key colour
// (key: 24-bit 0x00RRGGBB of the device, rgbFromColorRef).
void keyed(QRgb *d, const QRgb *s, size_t n, QRgb key);
// The constant-alpha blend, alpha 1 .. 255: every channel becomes
// (s * alpha + d * (255 - alpha)) / 255 rounded to the nearest; opaque.
void blend(QRgb *d, const QRgb *s, size_t n, int alpha);
// d = s made opaque; true when some pixel of s was not opaque.
bool opaqueCopy(QRgb *d, const QRgb *s, size_t n);
// d = ov (made opaque) where ov is not the key colour, else bg: a row of
// the transparent copy of ov over bg, written to a third row d past the
// cache (d is written whole and not read, as a picture about to be shown).
void keyedOver(QRgb *d, const QRgb *bg, const QRgb *ov, size_t n, QRgb key);
} // namespace pixelrow

// ---- the picture box ------------------------------------------------------------

class PictureBox {
public:
    // Line styles (the old DrawStyle values).
    enum DrawStyle {
        Solid = 0,
        Dash = 1,
        Dot = 2,
        DashDot = 3,
        DashDotDot = 4,
        Invisible = 5,
        InsideSolid = 6
    };
    // Fill styles of closed figures (the old FillStyle values; 1 = no fill).
    enum FillStyle { FillSolid = 0, FillTransparent = 1 };
    // Pen mixing (the old DrawMode values that the system uses).
    enum DrawMode { Blackness = 1, Invert = 6, XorPen = 7, CopyPen = 13, Whiteness = 16 };

    PictureBox();
    PictureBox(int width, int height);

    // Place in the parent (pixels). Setting the size keeps the picture's top
    // left part and fills new area with the back colour. A size of more than
    // 2^27 pixels, or one that memory cannot hold, throws std::runtime_error
    // ("Out of memory") and leaves the picture as it was.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QRect place() const { return QRect(left_, top_, width(), height()); }
    void move(int left, int top);
    void setPlace(int left, int top, int width, int height);
    void resize(int width, int height);

    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }

    // Back colour: setting it clears the whole picture to it, always.
    ColorRef backColor() const { return backColor_; }
    void setBackColor(ColorRef c);
    // Clears the picture to the back colour and puts the position to (0, 0).
    void cls();

    ColorRef foreColor() const { return foreColor_; }
    void setForeColor(ColorRef c) { foreColor_ = c; }
    ColorRef fillColor() const { return fillColor_; }
    void setFillColor(ColorRef c) { fillColor_ = c; }
    int fillStyle() const { return fillStyle_; }
    void setFillStyle(int s) { fillStyle_ = s; }
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }
    int drawStyle() const { return drawStyle_; }
    void setDrawStyle(int s) { drawStyle_ = s; }
    int drawMode() const { return drawMode_; }
    void setDrawMode(int m) { drawMode_ = m; }
    // Text printing leaves the background alone when true (the default).
    bool fontTransparent() const { return fontTransparent_; }
    void setFontTransparent(bool on) { fontTransparent_ = on; }

    // Font. The name is a Windows font name; it maps to an installed family
    // (fonts.h). Sizes are points at 96 pixels per inch.
    QString fontName() const { return fontName_; }
    void setFontName(const QString &windowsName);
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool fontBold() const { return font_.bold(); }
    void setFontBold(bool on) { font_.setBold(on); }
    bool fontItalic() const { return font_.italic(); }
    void setFontItalic(bool on) { font_.setItalic(on); }
    bool fontUnderline() const { return font_.underline(); }
    void setFontUnderline(bool on) { font_.setUnderline(on); }
    bool fontStrikethru() const { return font_.strikeOut(); }
    void setFontStrikethru(bool on) { font_.setStrikeOut(on); }
    const QFont &font() const { return font_; }
    void setFont(const QFont &f) { font_ = f; }

    // Current position, moved by Print and by the drawing calls.
    int currentX() const { return curX_; }
    int currentY() const { return curY_; }
    void setCurrentX(int x) { curX_ = x; }
    void setCurrentY(int y) { curY_ = y; }

    // Prints text at the current position in the fore colour and font; CR LF
    // (or LF) starts a new line at x = 0. With newLine the position then moves
    // to the start of the next line, else to the end of the text.
    void print(const QString &text, bool newLine = true);
    // Width of the longest line and height of all lines of a text in pixels.
    int textWidth(const QString &text) const;
    int textHeight(const QString &text) const;

    // Pixels: a point in the fore colour (or the colour given), and the colour
    // of a pixel (-1 outside the picture).
    void pset(int x, int y, ColorRef c);
    ColorRef point(int x, int y) const;

    // A line from (x1, y1) to (x2, y2) without its end point, in the draw
    // width, style and mode; the position moves to (x2, y2).
    void line(int x1, int y1, int x2, int y2, ColorRef c);
    // Line(x1,y1)-(x2,y2),c,B: the outline of the box with both corners
    // (fill by fill style and colour); the position moves to (x2, y2).
    void box(int x1, int y1, int x2, int y2, ColorRef c);
    // Line(x1,y1)-(x2,y2),c,BF: the filled box with both corners.
    void fillBox(int x1, int y1, int x2, int y2, ColorRef c);
    // Fills the rectangle (x, y, w, h) with a colour (no pen).
    void fillRect(int x, int y, int w, int h, ColorRef c);
    // Circle(x, y), radius, c, , , aspect: an outline (and fill by fill style)
    // of the ellipse with the given height-to-width ratio; the radius is the
    // half-length of the longer axis.
    void circle(int x, int y, int radius, ColorRef c, double aspect = 1.0);
    // A rounded-rectangle outline from (x1, y1) to (x2, y2), corner ellipses
    // ew × eh, without fill: pen width, pen style (DrawStyle) and colour given.
    void roundRect(int x1, int y1, int x2, int y2, int ew, int eh, ColorRef c, int penWidth,
                   int penStyle = Solid);

    // Where a drawing call puts its colour with this box's pen: the pixels
    // it sets, as runs of rows cut to the picture (runs may overlap), added
    // to `out`; with `area` the pixels it would set in a picture of that
    // size. Each returns false and adds nothing where the call does more
    // than set pixels to its colour: a draw mode other than CopyPen, a clip,
    // a dash pattern of a thin pen, a filled outline (box and circle), or a
    // wide pen along so long an outline that the runs would take more than
    // a few megabytes (circle). A thin pen of style Invisible sets nothing.
    bool fillBoxPixels(int x1, int y1, int x2, int y2, PixelSpans &out, QSize area = QSize()) const;
    bool psetPixels(int x, int y, PixelSpans &out, QSize area = QSize()) const;
    bool linePixels(int x1, int y1, int x2, int y2, PixelSpans &out, QSize area = QSize()) const;
    bool boxPixels(int x1, int y1, int x2, int y2, PixelSpans &out, QSize area = QSize()) const;
    bool circlePixels(int x, int y, int radius, PixelSpans &out, double aspect = 1.0,
                      QSize area = QSize()) const;

    // Block transfer of (sx, sy, w, h) of src to (dx, dy) with a raster
    // operation; the pattern is the fill colour. The source may be this box.
    void bitBlt(int dx, int dy, int w, int h, const QImage &src, int sx, int sy,
                uint32_t ropCode = rop::SRCCOPY);
    void bitBlt(int dx, int dy, int w, int h, const PictureBox &src, int sx, int sy,
                uint32_t ropCode = rop::SRCCOPY)
    {
        bitBlt(dx, dy, w, h, src.image_, sx, sy, ropCode);
    }
    // Stretch transfer of (sx, sy, sw, sh) onto (dx, dy, dw, dh); negative
    // widths or heights mirror. Nearest pixel, or smooth with halftone.
    void stretchBlt(int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int sw, int sh,
                    uint32_t ropCode = rop::SRCCOPY, bool halftone = false);
    void stretchBlt(int dx, int dy, int dw, int dh, const PictureBox &src, int sx, int sy, int sw, int sh,
                    uint32_t ropCode = rop::SRCCOPY, bool halftone = false)
    {
        stretchBlt(dx, dy, dw, dh, src.image_, sx, sy, sw, sh, ropCode, halftone);
    }
    // Blend of (sx, sy, sw, sh) onto (dx, dy, dw, dh) with one constant
    // source alpha 0 .. 255 (source over, no per-pixel alpha).
    void alphaBlend(int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int sw, int sh,
                    int alpha);
    void alphaBlend(int dx, int dy, int dw, int dh, const PictureBox &src, int sx, int sy, int sw, int sh,
                    int alpha)
    {
        alphaBlend(dx, dy, dw, dh, src.image_, sx, sy, sw, sh, alpha);
    }
    // Transparent transfer: stretches (sx, sy, sw, sh) onto (dx, dy, dw, dh)
    // and leaves out the source pixels of exactly the key colour.
    void transparentBlt(int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int sw, int sh,
                        ColorRef key);
    void transparentBlt(int dx, int dy, int dw, int dh, const PictureBox &src, int sx, int sy, int sw, int sh,
                        ColorRef key)
    {
        transparentBlt(dx, dy, dw, dh, src.image_, sx, sy, sw, sh, key);
    }

    // Window region: the shape the box shows in. Without one (at start and
    // after clearWindowRegion) the box shows its whole rectangle; a region
    // that is set shows only its pixels, none when it is empty. Drawing is
    // not clipped by it; the owner paints through shownRegion().
    bool hasWindowRegion() const { return hasRegion_; }
    const QRegion &windowRegion() const { return region_; }
    void setWindowRegion(const QRegion &r)
    {
        region_ = r;
        hasRegion_ = true;
    }
    void clearWindowRegion()
    {
        region_ = QRegion();
        hasRegion_ = false;
    }
    // What the box shows, in its own coordinates.
    QRegion shownRegion() const { return hasRegion_ ? region_ : QRegion(image_.rect()); }
    // The region of a rounded rectangle from (x1, y1) to (x2, y2) (right and
    // bottom edge left out) with corner ellipses ew × eh; 0 gives the plain
    // rectangle.
    static QRegion roundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh);

    // Clip of the drawing calls (an empty region = none).
    const QRegion &clip() const { return clip_; }
    void setClip(const QRegion &r) { clip_ = r; }

    // The picture (Format_RGB32, 96 pixels per inch).
    const QImage &image() const { return image_; }
    QImage &image() { return image_; }
    // Takes a picture in (converted to the box's format); the box takes its size.
    void setImage(const QImage &img);

private:
    void plotPen(int x, int y, QRgb c);        // one pen-wide dot centred at (x, y)
    void plotPixel(int x, int y, QRgb c);      // one pixel through draw mode and clip
    void spanH(int x1, int x2, int y, QRgb c); // pixels x1..x2 of row y
    bool inClip(int x, int y) const;
    QRgb mix(QRgb pen, QRgb dst) const;
    bool dashOn(int step) const;
    bool plainPen() const; // CopyPen, no clip
    QSize areaOr(QSize area) const { return area.isValid() ? area : image_.size(); }
    int pathPoints() const; // 1 every point of a path drawn, 0 none, -1 a pattern
    void fillSpans(const PixelSpans &spans, QRgb c);
    void applyRop(int dx, int dy, const QImage &src, uint32_t ropCode); // src already at size

    QImage image_;
    int left_ = 0, top_ = 0;
    bool visible_ = false;
    ColorRef backColor_ = 0xFFFFFF;
    ColorRef foreColor_ = 0;
    ColorRef fillColor_ = 0;
    int fillStyle_ = FillTransparent;
    int drawWidth_ = 1;
    int drawStyle_ = Solid;
    int drawMode_ = CopyPen;
    bool fontTransparent_ = true;
    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 9.0;
    QFont font_;
    int curX_ = 0, curY_ = 0;
    QRegion region_;
    bool hasRegion_ = false;
    QRegion clip_;
};

} // namespace qm
