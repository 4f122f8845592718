/*
 * Checks the picture class QM_PicDeal byte by byte: its bottom-up bitmap of three bytes a pixel,
 * the effects that change it in place, the device context that shares its pixels, and the saving
 * to image files. For the effect tables, makeBase creates a 5 x 3 bitmap and fills it with kBase,
 * the effect runs, and bytesOf copies the memory out for comparison. A view taken with MapArray
 * has to go back through UnMapArray, because Create throws while one is held. Expected bytes and
 * calls sit in two static tables joined by name. The saving tests write into temporary folders and
 * read the results back with Qt, giflib or a small TIFF parser.
 */
#include "screens/picdeal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

using qm::PictureBox;
using qm::screens::PicDealError;
using qm::screens::QM_PicDeal;

namespace {

// 5 x 3 pixels: rows of 16 bytes (15 of pixels, 1 of padding), 48 in all.
// Every byte differs, the padding included, so that a group that runs over
// the row end shows in the results.
constexpr std::array<uint8_t, 48> kBase = {13,  84,  155, 226, 41,  112, 183, 254, 69,  140, 211, 26,
                                           97,  168, 239, 54,  125, 196, 11,  82,  153, 224, 39,  110,
                                           181, 252, 67,  138, 209, 24,  95,  166, 237, 52,  123, 194,
                                           9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22};

// Copies the bitmap memory out in memory order, so the bottom row of the picture comes first. The
// copy has to be made before UnMapArray, which empties the span; afterwards the vector no longer
// depends on the picture. Without a bitmap the result is an empty vector.
std::vector<uint8_t> bytesOf(QM_PicDeal &pd)
{
    std::span<uint8_t> v;
    pd.MapArray(v);
    std::vector<uint8_t> out(v.begin(), v.end());
    pd.UnMapArray(v);
    return out;
}

// Overwrites the whole bitmap memory, padding included, so n has to be the full RGBSize and not
// three times the number of pixels: 48 for 5 x 3, where the pixels alone take 45.
void fill(QM_PicDeal &pd, const uint8_t *src, size_t n)
{
    std::span<uint8_t> v;
    pd.MapArray(v);
    // Keeps the copy below from running past the view. ASSERT needs a function returning void, and
    // a failure ends only this helper, not the test that called it.
    ASSERT_EQ(v.size(), n);
    std::copy(src, src + n, v.begin());
    pd.UnMapArray(v);
}

// Gives the known starting picture. 5 pixels take 15 bytes, padded to 16, and three such rows are
// exactly the 48 bytes of kBase.
void makeBase(QM_PicDeal &pd)
{
    pd.Create(5, 3);
    fill(pd, kBase.data(), kBase.size());
}

// One row of the expected-result table. The array length is fixed to the base picture, so another
// picture size needs another type.
struct EffectCase {
    // Key into effectCalls() and label in failure messages; it has to match the key there letter
    // for letter.
    const char *name;
    std::array<uint8_t, 48> bytes;
};

// Expected memory after each effect on the base picture. Greyscale, ShiftColors and Monochrome,
// among others, take the 48 bytes as 16 groups of blue, green, red and do not skip the padding.
// The group at offset 15 is therefore the padding byte 54 and the first two bytes of the next row,
// 125 and 196, which Greyscale turns into (54 + 125 + 196) / 3 = 125 three times. A loop that
// restarted at each row would give other bytes.
const std::vector<EffectCase> &effectCases()
{
    // The first group, 13, 84, 155, shows how arguments work. ShiftColors takes its addends as
    // red, green, blue, so 40, -30, 100 gives 113, 54, 195. FilterOutColors with true for red
    // keeps red and clears the others: 0, 0, 155. ExchangeRGB gives 84, 155, 13 in mode 1, 155,
    // 13, 84 in mode 2 and 155, 84, 13 in mode 3. Monochrome(128) compares the mean: 84 turns
    // black, while the third group's 168 turns white.
    static const std::vector<EffectCase> cases = {
        {"Greyscale", {84,  84,  84,  126, 126, 126, 168, 168, 168, 125, 125, 125, 168, 168, 168, 125,
                       125, 125, 82,  82,  82,  124, 124, 124, 166, 166, 166, 123, 123, 123, 166, 166,
                       166, 123, 123, 123, 80,  80,  80,  122, 122, 122, 164, 164, 164, 121, 121, 121}},
        {"InvertColors", {242, 171, 100, 29,  214, 143, 72,  1,   186, 115, 44,  229, 158, 87,  16,  201,
                          130, 59,  244, 173, 102, 31,  216, 145, 74,  3,   188, 117, 46,  231, 160, 89,
                          18,  203, 132, 61,  246, 175, 104, 33,  218, 147, 76,  5,   190, 119, 48,  233}},
        {"ShiftColors(40,-30,100)",
         {113, 54,  195, 255, 11,  152, 255, 224, 109, 240, 181, 66,  197, 138, 255, 154,
          95,  236, 111, 52,  193, 255, 9,   150, 255, 222, 107, 238, 179, 64,  195, 136,
          255, 152, 93,  234, 109, 50,  191, 255, 7,   148, 255, 220, 105, 236, 177, 62}},
        {"Brightness(-70)", {0,   14,  85, 156, 0,  42,  113, 184, 0,   70,  141, 0,   27,  98, 169, 0,
                             55,  126, 0,  12,  83, 154, 0,   40,  111, 182, 0,   68,  139, 0,  25,  96,
                             167, 0,   53, 124, 0,  10,  81,  152, 0,   38,  109, 180, 0,   66, 137, 0}},
        {"FilterOutColors(red)",
         {0, 0, 155, 0, 0, 112, 0, 0, 69,  0, 0, 26,  0, 0, 239, 0, 0, 196, 0, 0, 153, 0, 0, 110,
          0, 0, 67,  0, 0, 24,  0, 0, 237, 0, 0, 194, 0, 0, 151, 0, 0, 108, 0, 0, 65,  0, 0, 22}},
        {"ExchangeRGB(1)", {84,  155, 13,  41,  112, 226, 254, 69,  183, 211, 26,  140, 168, 239, 97,  125,
                            196, 54,  82,  153, 11,  39,  110, 224, 252, 67,  181, 209, 24,  138, 166, 237,
                            95,  123, 194, 52,  80,  151, 9,   37,  108, 222, 250, 65,  179, 207, 22,  136}},
        {"ExchangeRGB(2)", {155, 13,  84,  112, 226, 41,  69,  183, 254, 26,  140, 211, 239, 97,  168, 196,
                            54,  125, 153, 11,  82,  110, 224, 39,  67,  181, 252, 24,  138, 209, 237, 95,
                            166, 194, 52,  123, 151, 9,   80,  108, 222, 37,  65,  179, 250, 22,  136, 207}},
        {"ExchangeRGB(3)", {155, 84,  13,  112, 41,  226, 69, 254, 183, 26,  211, 140, 239, 168, 97,  196,
                            125, 54,  153, 82,  11,  110, 39, 224, 67,  252, 181, 24,  209, 138, 237, 166,
                            95,  194, 123, 52,  151, 80,  9,  108, 37,  222, 65,  250, 179, 22,  207, 136}},
        {"Monochrome(128)",
         {0,   0,   0,   0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0,   0,   0,   0, 0, 0,
          255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0,   0,   0,   0, 0, 0, 255, 255, 255, 0, 0, 0}},
        {"Flame", {0,   84,  239, 100, 41,  238, 15,  254, 237, 15,  211, 151, 0,   168, 255, 0,
                   125, 255, 0,   82,  235, 100, 39,  234, 15,  252, 233, 15,  209, 147, 0,   166,
                   255, 0,   123, 255, 0,   80,  231, 100, 37,  230, 15,  250, 229, 15,  207, 143}},
        {"Freeze(false)", {147, 24, 87,  255, 255, 232, 255, 255, 255, 255, 255, 255, 15,  48,  39,  60,
                           68,  26, 160, 28,  90,  255, 255, 230, 255, 255, 255, 255, 255, 255, 10,  52,
                           36,  60, 64,  28,  176, 33,  93,  255, 255, 226, 255, 255, 255, 255, 255, 255}},
        {"Freeze(true)", {255, 59, 104, 255, 255, 255, 255, 255, 255, 255, 255, 255, 13,  43,  47,  88,
                          72,  31, 255, 67,  108, 255, 255, 255, 255, 255, 255, 255, 255, 255, 4,   50,
                          43,  88, 67,  34,  255, 74,  112, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"Brown", {0,  0,  4, 4,  31, 36, 91, 129, 181, 27,  62,  115, 5,   23,  63, 0,
                   5,  26, 0, 0,  3,  3,  29, 34,  86,  125, 178, 26,  60,  112, 5,  22,
                   61, 0,  4, 24, 0,  0,  2,  3,   27,  32,  82,  121, 174, 24,  57, 109}},
        {"Aqua", {0,  1, 2,  255, 255, 2,   255, 255, 2,   180, 152, 2,   39,  72,  2,   3,
                  22, 2, 0,  1,   2,   255, 255, 2,   255, 255, 2,   171, 148, 2,   36,  69,
                  2,  3, 20, 2,   0,   0,   2,   255, 255, 2,   255, 251, 2,   161, 144, 2}},
        {"NightShade", {27,  27,  91, 16,  16, 48, 59, 59, 5,  26, 26, 38, 111, 111, 175, 68,
                        68,  132, 25, 25,  89, 18, 18, 46, 61, 61, 3,  24, 24,  40,  109, 109,
                        173, 66,  66, 130, 23, 23, 87, 20, 20, 44, 63, 63, 1,   22,  22,  42}},
        {"PurpleStain", {167, 55,  161, 210, 246, 97,  255, 255, 255, 255, 245, 224, 255, 181, 255, 250,
                         116, 223, 163, 52,  158, 206, 243, 94,  255, 255, 255, 255, 242, 221, 255, 178,
                         255, 246, 113, 220, 159, 49,  155, 202, 240, 91,  255, 255, 255, 255, 239, 218}},
        {"Spooky", {161, 197, 155, 225, 132, 112, 160, 196, 69,  96,  131, 26,  255, 255, 239, 223,
                    255, 196, 158, 194, 153, 222, 129, 110, 157, 193, 67,  93,  128, 24,  255, 255,
                    237, 220, 255, 194, 155, 191, 151, 219, 126, 108, 154, 190, 65,  90,  125, 22}},
        {"Psycho", {255, 70,  185, 83,  255, 71, 255, 168, 255, 255, 168, 255, 16,  71,  84,  56,
                    1,   136, 255, 73,  187, 82, 255, 68,  255, 168, 255, 255, 168, 255, 19,  69,
                    86,  67,  4,   138, 255, 77, 190, 82,  255, 66,  255, 168, 255, 255, 168, 255}},
        {"MakeEmboss(128,false,false)",
         {0,   171, 171, 171, 0,   171, 171, 171, 171, 171, 171, 0,   171, 171, 171, 171,
          171, 171, 0,   171, 171, 171, 0,   171, 171, 171, 171, 171, 171, 0,   171, 171,
          171, 171, 171, 171, 0,   171, 171, 171, 0,   171, 171, 171, 171, 136, 207, 22}},
        {"MakeEmboss(100,true,true)",
         {31,  31,  31,  105, 105, 105, 105, 105, 105, 105, 105, 105, 105, 105, 105, 105,
          105, 105, 31,  31,  31,  105, 105, 105, 105, 105, 105, 138, 209, 24,  95,  166,
          237, 52,  123, 194, 9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22}},
        {"Sharpen", {0,   15,  86,  255, 0,  43,  114, 255, 0,   71,  255, 0,   28,  99,  255, 0,
                     56,  255, 0,   13,  84, 255, 0,   41,  112, 255, 0,   138, 209, 24,  95,  166,
                     237, 52,  123, 194, 9,  80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22}},
        {"FastBlur", {13,  84,  155, 226, 41,  112, 183, 254, 69,  140, 211, 26,  97,  168, 239, 54,
                      125, 196, 11,  124, 110, 138, 124, 152, 138, 166, 109, 138, 209, 24,  95,  166,
                      237, 52,  123, 194, 9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22}},
        {"DynamicBlur(0x42,100)",
         {13,  84,  155, 226, 41, 112, 183, 254, 69, 140, 211, 26,  97,  168, 239, 54,
          125, 196, 11,  210, 25, 96,  167, 238, 53, 124, 195, 138, 209, 24,  95,  166,
          237, 52,  123, 194, 9,  80,  151, 222, 37, 108, 179, 250, 65,  136, 207, 22}},
        {"DynamicBlur(0xFF,1)",
         {13,  84,  155, 226, 41,  112, 183, 254, 69,  140, 211, 26,  97,  168, 239, 54,
          125, 196, 11,  103, 142, 181, 82,  121, 160, 209, 99,  138, 209, 24,  95,  166,
          237, 52,  123, 194, 9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22}},
        {"DynamicBlur(0x18,50)",
         {13,  84,  155, 226, 41,  112, 183, 254, 69,  140, 211, 26,  97,  168, 239, 54,
          125, 196, 11,  82,  153, 160, 103, 110, 181, 188, 67,  138, 209, 24,  95,  166,
          237, 52,  123, 194, 9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22}},
        {"ScanLines(50)",
         {0,   0,   0,  0,   0,   0,  0,  0,   0, 0, 0, 0, 0, 0, 0, 0, 125, 196, 11, 82, 153, 224, 39, 110,
          181, 252, 67, 138, 209, 24, 95, 166, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,  0,  0,   0,   0,  0}},
        {"ScanLines(30)", {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                           125, 196, 11,  82,  153, 224, 39,  110, 181, 252, 67,  138, 209, 24,  95,  166,
                           237, 52,  123, 194, 9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22}},
        {"ScanLines(200)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"FlipVert", {237, 52,  123, 194, 9,   80,  151, 222, 37,  108, 179, 250, 65,  136, 207, 22,
                      125, 196, 11,  82,  153, 224, 39,  110, 181, 252, 67,  138, 209, 24,  95,  166,
                      13,  84,  155, 226, 41,  112, 183, 254, 69,  140, 211, 26,  97,  168, 239, 54}},
        {"FlipHorZ", {97,  168, 239, 140, 211, 26,  183, 254, 69,  226, 41,  112, 13,  84,  155, 54,
                      209, 24,  95,  252, 67,  138, 39,  110, 181, 82,  153, 224, 125, 196, 11,  166,
                      65,  136, 207, 108, 179, 250, 151, 222, 37,  194, 9,   80,  237, 52,  123, 22}},
        {"FastRot", {136, 207, 22,  179, 250, 65,  222, 37,  108, 9,  80,  151, 52,  123, 194, 95,
                     166, 237, 138, 209, 24,  181, 252, 67,  224, 39, 110, 11,  82,  153, 54,  125,
                     196, 97,  168, 239, 140, 211, 26,  183, 254, 69, 226, 41,  112, 13,  84,  155}},
    };
    // In the table above, DynamicBlur counts true pixels from each row start and leaves the outer
    // rows and columns alone. Mask 0x42 takes the pixels above and below: byte 19 becomes (226 +
    // 194) / 2 = 210, and byte 27 becomes (26 + 250) / 2 = 138, which happens to equal its old
    // value. FlipVert moves rows together with their padding, FlipHorZ leaves the padding at the
    // row end, and FastRot reverses the order of the 16 groups, so padding bytes end up inside
    // pixels.
    return cases;
}

// Maps each case name to the call that produces it. Wrapping the calls in std::function gives
// effects with different parameters one common form, so a single loop can run them.
const std::map<std::string, std::function<void(QM_PicDeal &)>> &effectCalls()
{
    // Built once, on the first call, and handed out by reference. A new effect needs an entry here
    // and one in effectCases() under the same name.
    static const std::map<std::string, std::function<void(QM_PicDeal &)>> calls = {
        {"Greyscale", [](QM_PicDeal &p) { p.Greyscale(); }},
        {"InvertColors", [](QM_PicDeal &p) { p.InvertColors(); }},
        {"ShiftColors(40,-30,100)", [](QM_PicDeal &p) { p.ShiftColors(40, -30, 100); }},
        {"Brightness(-70)", [](QM_PicDeal &p) { p.Brightness(-70); }},
        {"FilterOutColors(red)", [](QM_PicDeal &p) { p.FilterOutColors(true, false, false); }},
        {"ExchangeRGB(1)", [](QM_PicDeal &p) { p.ExchangeRGB(1); }},
        {"ExchangeRGB(2)", [](QM_PicDeal &p) { p.ExchangeRGB(2); }},
        {"ExchangeRGB(3)", [](QM_PicDeal &p) { p.ExchangeRGB(3); }},
        {"Monochrome(128)", [](QM_PicDeal &p) { p.Monochrome(128); }},
        {"Flame", [](QM_PicDeal &p) { p.Flame(); }},
        {"Freeze(false)", [](QM_PicDeal &p) { p.Freeze(false); }},
        {"Freeze(true)", [](QM_PicDeal &p) { p.Freeze(true); }},
        {"Brown", [](QM_PicDeal &p) { p.Brown(); }},
        {"Aqua", [](QM_PicDeal &p) { p.Aqua(); }},
        {"NightShade", [](QM_PicDeal &p) { p.NightShade(); }},
        {"PurpleStain", [](QM_PicDeal &p) { p.PurpleStain(); }},
        {"Spooky", [](QM_PicDeal &p) { p.Spooky(); }},
        {"Psycho", [](QM_PicDeal &p) { p.Psycho(); }},
        {"MakeEmboss(128,false,false)", [](QM_PicDeal &p) { p.MakeEmboss(128, false, false); }},
        {"MakeEmboss(100,true,true)", [](QM_PicDeal &p) { p.MakeEmboss(100, true, true); }},
        {"Sharpen", [](QM_PicDeal &p) { p.Sharpen(); }},
        {"FastBlur", [](QM_PicDeal &p) { p.FastBlur(); }},
        {"DynamicBlur(0x42,100)", [](QM_PicDeal &p) { p.DynamicBlur(0x42, 100); }},
        {"DynamicBlur(0xFF,1)", [](QM_PicDeal &p) { p.DynamicBlur(0xFF, 1); }},
        {"DynamicBlur(0x18,50)", [](QM_PicDeal &p) { p.DynamicBlur(0x18, 50); }},
        {"ScanLines(50)", [](QM_PicDeal &p) { p.ScanLines(50); }},
        {"ScanLines(30)", [](QM_PicDeal &p) { p.ScanLines(30); }},
        {"ScanLines(200)", [](QM_PicDeal &p) { p.ScanLines(200); }},
        {"FlipVert", [](QM_PicDeal &p) { p.FlipVert(); }},
        {"FlipHorZ", [](QM_PicDeal &p) { p.FlipHorZ(); }},
        {"FastRot", [](QM_PicDeal &p) { p.FastRot(); }},
    };
    return calls;
}

} // namespace

// Fixes the memory layout that the byte offsets in the other tests rest on: row length, zeroed
// start, bottom-up order and blue-green-red order within a pixel.
TEST(PicDeal, CreateLaysOutBottomUpRowsPaddedToFourBytes)
{
    QM_PicDeal pd;
    EXPECT_FALSE(pd.hasBitmap());
    EXPECT_EQ(pd.RGBSize(), 0);
    pd.Create(5, 3);
    EXPECT_EQ(pd.Width(), 5);
    EXPECT_EQ(pd.Height(), 3);
    EXPECT_EQ(pd.RGBSize(), 48);
    std::span<uint8_t> v;
    // MapArray returns the row length in bytes and sets the span to the whole bitmap.
    EXPECT_EQ(pd.MapArray(v), 16);
    EXPECT_EQ(v.size(), 48u);
    // A new bitmap starts as zeros, and the loop covers the padding bytes 15, 31 and 47 too.
    for (uint8_t b : v)
        EXPECT_EQ(b, 0);
    pd.UnMapArray(v);
    // UnMapArray empties the caller's span, so a stale view cannot be read by mistake after it is
    // given back.
    EXPECT_TRUE(v.empty());

    // Row lengths of other widths: 3w rounded up to a multiple of 4.
    for (auto [w, s] : std::vector<std::pair<int, int>>{{1, 4}, {4, 12}, {6, 20}, {7, 24}, {1920, 5760}}) {
        // Create on an object that already has a bitmap replaces it; the view of the previous
        // round has been given back by then. Width 6, for example, needs 18 bytes, padded to 20,
        // so two rows make 40.
        pd.Create(w, 2);
        EXPECT_EQ(pd.MapArray(v), s) << w;
        pd.UnMapArray(v);
        EXPECT_EQ(pd.RGBSize(), 2 * s) << w;
    }

    // The top-left pixel of the device context is the first pixel of the
    // last memory row, blue first.
    pd.Create(5, 3);
    // Screen row 0 is memory row 2, so pixel (0, 0) starts at 2 * 16 = 32. Pixel (4, 2) lies in
    // memory row 0 at 4 * 3 = 12. Using opposite corners catches a flipped row order as well as a
    // wrong row length.
    pd.hdc().pset(0, 0, qm::colorFromRgbParts(10, 20, 30));
    pd.hdc().pset(4, 2, qm::colorFromRgbParts(1, 2, 3));
    const std::vector<uint8_t> b = bytesOf(pd);
    EXPECT_EQ(b[32], 30);
    EXPECT_EQ(b[33], 20);
    EXPECT_EQ(b[34], 10);
    EXPECT_EQ(b[12], 3);
    EXPECT_EQ(b[13], 2);
    EXPECT_EQ(b[14], 1);
}

// Cls reaches the padding, unlike drawing on the device context, which leaves it alone.
TEST(PicDeal, ClsClearsEveryByteIncludingThePadding)
{
    QM_PicDeal pd;
    // Without a bitmap the call has to return quietly.
    pd.Cls(); // nothing to clear
    makeBase(pd);
    pd.Cls();
    for (uint8_t b : bytesOf(pd))
        EXPECT_EQ(b, 0);
    // The cleared memory also has to show through the device context, here at the middle pixel.
    EXPECT_EQ(pd.hdc().point(2, 1), 0);
}

// Runs each table entry on a fresh picture and checks the outcome twice, in memory and through the
// device context.
TEST(PicDeal, EffectByteTablesOnFiveByThree)
{
    const auto &calls = effectCalls();
    // Together with at() below, which throws for an unknown name, equal sizes make sure that no
    // call is left without expected bytes, as long as the case names are distinct.
    ASSERT_EQ(calls.size(), effectCases().size());
    for (const EffectCase &c : effectCases()) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that one effect never starts from the result of another.
        QM_PicDeal pd;
        makeBase(pd);
        calls.at(c.name)(pd);
        const std::vector<uint8_t> got = bytesOf(pd);
        // Stops before the loop would index beyond a vector of the wrong size. The int casts in
        // that loop make failures print numbers instead of characters.
        ASSERT_EQ(got.size(), 48u);
        for (size_t i = 0; i < 48; ++i)
            EXPECT_EQ(int(got[i]), int(c.bytes[i])) << "byte " << i;
        // The device context shows the pixels the effect left.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Turns a screen position into a memory offset: (1, 0) gives (2 - 0) * 16 + 3 =
                // 35. Blue lies at o and red at o + 2, hence the reversed order of the arguments
                // below.
                const size_t o = size_t(2 - y) * 16 + 3 * x;
                EXPECT_EQ(pd.hdc().point(x, y),
                          qm::colorFromRgbParts(c.bytes[o + 2], c.bytes[o + 1], c.bytes[o]))
                    << x << "," << y;
            }
    }
}

// Covers arguments outside the working range and calls that work out to no change; each has to
// leave all 48 bytes as they were, without an error.
TEST(PicDeal, EffectsThatChangeNothing)
{
    // Mask 0x300 has only bits 8 and 9 set, so none of the eight neighbours is chosen and it
    // counts as mask 0. The AlphaBlend cases pass the picture as its own source, which is harmless
    // here because nothing may be written. The last case adds zero to each channel.
    const std::vector<std::pair<const char *, std::function<void(QM_PicDeal &)>>> cases = {
        {"DynamicBlur mask 0", [](QM_PicDeal &p) { p.DynamicBlur(0, 50); }},
        {"DynamicBlur strength 0", [](QM_PicDeal &p) { p.DynamicBlur(0xFF, 0); }},
        {"DynamicBlur strength 101", [](QM_PicDeal &p) { p.DynamicBlur(0xFF, 101); }},
        {"DynamicBlur only bits above the eight", [](QM_PicDeal &p) { p.DynamicBlur(0x300, 50); }},
        {"ExchangeRGB mode 4", [](QM_PicDeal &p) { p.ExchangeRGB(4); }},
        {"ScanLines 0", [](QM_PicDeal &p) { p.ScanLines(0); }},
        {"ScanLines negative", [](QM_PicDeal &p) { p.ScanLines(-5); }},
        {"AlphaBlend visibility 0", [](QM_PicDeal &p) { p.AlphaBlend(p, 0, 0, 0, -1); }},
        {"AlphaBlend visibility 101", [](QM_PicDeal &p) { p.AlphaBlend(p, 1, 0, 101, -1); }},
        {"AlphaBlend x beyond", [](QM_PicDeal &p) { p.AlphaBlend(p, 6, 0, 50, -1); }},
        {"ShiftColorsEx spares its colour",
         [](QM_PicDeal &p) {
             // Every group of the base picture has a colour of its own; spare
             // none of them but check the spared one below.
             p.ShiftColorsEx(0, 0, 0, 0);
         }},
    };
    for (const auto &[name, call] : cases) {
        SCOPED_TRACE(name);
        QM_PicDeal pd;
        makeBase(pd);
        call(pd);
        const std::vector<uint8_t> got = bytesOf(pd);
        // This form of std::equal reads as many bytes from kBase as got holds, so got must not be
        // longer than 48.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), kBase.begin()));
    }
    // Effects on an object without a bitmap do nothing and do not fail.
    QM_PicDeal empty;
    // From here on the object has never seen Create, so there is no memory to work on. The calls
    // cover a colour effect, a neighbourhood effect, a rotation, a flip and text.
    empty.Greyscale();
    empty.DynamicBlur(0xFF, 50);
    empty.RotatePic();
    empty.FlipVert();
    empty.PrintTxt(QStringLiteral("x"), 0, 0);
    // None of the calls above may create a bitmap as a side effect.
    EXPECT_EQ(empty.RGBSize(), 0);
}

// The fourth argument is a colour whose pixels are left alone. It is compared with a whole group,
// not with single channels.
TEST(PicDeal, ShiftColorsExLeavesTheSparedColour)
{
    QM_PicDeal pd;
    makeBase(pd);
    // The group at offset 3: blue 226, green 41, red 112.
    pd.ShiftColorsEx(10, 10, 10, 112 + 256 * 41 + 65536 * 226);
    const std::vector<uint8_t> got = bytesOf(pd);
    // The spared group keeps its three bytes, while its neighbours on both sides move: 13 + 10 =
    // 23 before it and 183 + 10 = 193 after it.
    EXPECT_EQ(got[3], 226);
    EXPECT_EQ(got[4], 41);
    EXPECT_EQ(got[5], 112);
    EXPECT_EQ(got[0], 23);
    EXPECT_EQ(got[6], 193);
    EXPECT_EQ(got[7], 255); // 254 + 10, clamped
    // Huge addends clamp like any large one.
    pd.ShiftColors(2147483647, -2147483647 - 1, 0);
    const std::vector<uint8_t> big = bytesOf(pd);
    EXPECT_EQ(big[2], 255);
    EXPECT_EQ(big[1], 0);
}

// The lowest group mean in the base picture is 80, so with threshold 0 each group counts as
// bright. The 48 bytes divide evenly by three, so the padding turns white as well.
TEST(PicDeal, MonochromeThresholdZeroMakesEveryPixelWhite)
{
    QM_PicDeal pd;
    makeBase(pd);
    pd.Monochrome(0);
    for (uint8_t b : bytesOf(pd))
        EXPECT_EQ(b, 255);
}

TEST(PicDeal, DynamicBlurHalvesRoundToEven)
{
    // Two neighbours (left and right) at full strength: the plain average,
    // an exact half rounding to the even neighbour.
    QM_PicDeal pd;
    // With 3 * 4 = 12 bytes a row there is no padding, and pixel 1 of memory row 1 sits at 12 + 3
    // = 15. A blurred pixel needs neighbours on all sides, so only pixels 1 and 2 of the middle
    // row can change.
    pd.Create(4, 3); // row length 12 = 3w
    std::vector<uint8_t> b(36, 0);
    // Memory row 1, pixels 0 and 2 around pixel 1 at offset 15.
    b[12] = 1; // left blue: (1 + 2) / 2 = 1.5 -> 2
    b[18] = 2;
    b[13] = 3; // left green: (3 + 2) / 2 = 2.5 -> 2
    b[19] = 2;
    b[14] = 10; // red: (10 + 1) / 2 = 5.5 -> 6
    b[20] = 1;
    fill(pd, b.data(), b.size());
    // Mask 0x18 picks the left and right neighbours. At strength 100 the pixel's own value, 0
    // here, no longer counts; the table's strength 50 goes halfway, as at byte 21: (224 + 96) / 2
    // = 160.
    pd.DynamicBlur(0x18, 100);
    const std::vector<uint8_t> got = bytesOf(pd);
    // The three results only fit together under rounding to even. Cutting off would give 1, 2, 5
    // and rounding halves up would give 2, 3, 6.
    EXPECT_EQ(got[15], 2);
    EXPECT_EQ(got[16], 2);
    EXPECT_EQ(got[17], 6);
}

// ScanLines blacks out every n-th memory row from row 0, with n = 100 / percent rounded. Both
// halves here tell the rounding rules apart, since rounding up would give steps of 13 and 3. The
// effect table adds 200 %, where 0.5 rounds to 0 and each row is cleared.
TEST(PicDeal, ScanLinesStepsRoundHalvesToEven)
{
    // 100 / 8 = 12.5 -> 12: rows 0 and 12 of 20; 100 / 40 = 2.5 -> 2.
    for (auto [percent, rows] : std::vector<std::pair<int, std::vector<int>>>{
             {8, {0, 12}}, {40, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}}, {100, {}}}) {
        QM_PicDeal pd;
        // Two pixels take 6 bytes, padded to 8, which is the row length used in the check below.
        pd.Create(2, 20);
        // Filling the padding with 7 as well shows that a cleared row loses its padding and a kept
        // row does not.
        std::vector<uint8_t> b(size_t(pd.RGBSize()), 7);
        fill(pd, b.data(), b.size());
        pd.ScanLines(percent);
        const std::vector<uint8_t> got = bytesOf(pd);
        for (int y = 0; y < 20; ++y) {
            // At 100 % the step is 1 and each row goes black, so the empty list stands for all
            // rows there. The row number y counts in memory, from the bottom of the picture.
            const bool cleared = percent == 100 || std::find(rows.begin(), rows.end(), y) != rows.end();
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(got[size_t(y) * 8 + i], cleared ? 0 : 7) << percent << " row " << y;
        }
    }
}

// Compares RotatePic with Qt's own rotation, first on a square picture and then on one whose
// width, height and row length all change.
TEST(PicDeal, RotatePicTurnsAQuarterCounterClockwise)
{
    // A square picture whose rows have no padding.
    QM_PicDeal pd;
    pd.Create(4, 4);
    QImage pic(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pic.setPixel(x, y, qRgb(x * 40, y * 40, x + 4 * y));
    // With false the existing bitmap of 4 x 4 is filled and has to be there already. With true,
    // further down, the object takes over the size of the picture.
    pd.Clone(pic, false);
    pd.RotatePic();
    // Counter-clockwise on the screen: the top row becomes the left column,
    // read from the bottom up.
    const QImage want = pic.transformed(QTransform().rotate(-90));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pd.hdc().point(x, y), qm::colorRefFromRgb(want.pixel(x, y))) << x << "," << y;

    // One that is not square becomes h wide and w high, turned the same way.
    QImage wide(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            wide.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    pd.Clone(wide, true);
    pd.RotatePic();
    ASSERT_EQ(pd.Width(), 3);
    ASSERT_EQ(pd.Height(), 5);
    // The new width of 3 needs 9 bytes, padded to 12, so the memory grows from 3 * 16 = 48 to 60
    // bytes although the number of pixels stays 15.
    EXPECT_EQ(pd.RGBSize(), 12 * 5);
    const QImage wantWide = wide.transformed(QTransform().rotate(-90));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pd.hdc().point(x, y), qm::colorRefFromRgb(wantWide.pixel(x, y))) << x << "," << y;
}

// Positions count from the top left of the screen picture, although memory runs bottom-up. The key
// colour names source pixels that are not blended, and -1 means that there is none.
TEST(PicDeal, AlphaBlendPlacesTheOtherPictureFromTheTopLeft)
{
    QM_PicDeal base, over;
    base.Create(4, 3);
    base.hdc().fillRect(0, 0, 4, 3, qm::colorFromRgbParts(100, 100, 100));
    over.Create(2, 2);
    over.hdc().fillRect(0, 0, 2, 2, qm::colorFromRgbParts(200, 0, 50));
    over.hdc().pset(1, 1, qm::colorFromRgbParts(1, 2, 3)); // the key colour

    // Visibility 100 copies the other's pixels but the key colour's.
    QM_PicDeal a;
    a.Create(4, 3);
    // Starts from a copy of base, so that base stays unchanged for the second part of the test.
    a.CloneHDC(base.hdc(), qm::rop::SRCCOPY, 0, 0);
    // Placed at (1, 1), the 2 x 2 source covers (1, 1) to (2, 2). Its key pixel (1, 1) falls on
    // (2, 2), which therefore keeps the grey.
    a.AlphaBlend(over, 1, 1, 100, qm::colorFromRgbParts(1, 2, 3));
    PictureBox &h = a.hdc();
    EXPECT_EQ(h.point(0, 0), qm::colorFromRgbParts(100, 100, 100));
    EXPECT_EQ(h.point(1, 1), qm::colorFromRgbParts(200, 0, 50));
    EXPECT_EQ(h.point(2, 1), qm::colorFromRgbParts(200, 0, 50));
    EXPECT_EQ(h.point(1, 2), qm::colorFromRgbParts(200, 0, 50));
    EXPECT_EQ(h.point(2, 2), qm::colorFromRgbParts(100, 100, 100)); // key left out
    EXPECT_EQ(h.point(3, 1), qm::colorFromRgbParts(100, 100, 100));

    // A negative place blends only the overlapping part; 30 % visibility:
    // (70 * 100 + 30 * 200) \ 100 = 130, (70 * 100 + 30 * 50) \ 100 = 85.
    QM_PicDeal b;
    b.Create(4, 3);
    b.CloneHDC(base.hdc(), qm::rop::SRCCOPY, 0, 0);
    b.AlphaBlend(over, -1, -1, 30, -1);
    PictureBox &hb = b.hdc();
    EXPECT_EQ(hb.point(0, 0), qm::colorFromRgbParts(70, 70, 70)); // its (1, 1), blended: no key
    EXPECT_EQ(hb.point(1, 0), qm::colorFromRgbParts(100, 100, 100));
    EXPECT_EQ(hb.point(0, 1), qm::colorFromRgbParts(100, 100, 100));
    b.AlphaBlend(over, 3, 2, 30, -1); // only its top-left pixel lies inside
    EXPECT_EQ(b.hdc().point(3, 2), qm::colorFromRgbParts(130, 70, 85));
    EXPECT_EQ(b.hdc().point(2, 2), qm::colorFromRgbParts(100, 100, 100));
}

// Changes made on either side have to be visible on the other, with no explicit step in between:
// first drawing read through memory, then an effect read through the context.
TEST(PicDeal, DeviceContextAndMemoryStayInStep)
{
    QM_PicDeal pd;
    makeBase(pd);
    // Drawing on the device context keeps the padding bytes.
    pd.hdc().fillRect(0, 0, 5, 3, qm::colorFromRgbParts(9, 8, 7));
    std::vector<uint8_t> got = bytesOf(pd);
    for (int y = 0; y < 3; ++y) {
        for (int i = 0; i < 15; i += 3) {
            EXPECT_EQ(got[size_t(y) * 16 + i], 7);
            EXPECT_EQ(got[size_t(y) * 16 + i + 2], 9);
        }
        EXPECT_EQ(got[size_t(y) * 16 + 15], kBase[size_t(y) * 16 + 15]);
    }
    // An effect after drawing works on what was drawn; the context shows it.
    pd.InvertColors();
    // Each channel is 255 minus the drawn one: 9, 8, 7 become 246, 247, 248. Had the effect worked
    // on the bytes from before the drawing, the colour would differ.
    EXPECT_EQ(pd.hdc().point(3, 2), qm::colorFromRgbParts(246, 247, 248));
    got = bytesOf(pd);
    // Drawing left the padding byte at 54, but InvertColors runs over the whole memory and makes
    // it 201.
    EXPECT_EQ(got[15], 255 - kBase[15]);
}

// Takes a frame through a complete round: size, copy in, effect, copy out. The order matters,
// since Clone with true creates the bitmap that CloneHDC then fills.
TEST(PicDeal, MonitoringFrameGreyThroughTheContexts)
{
    // As the receiver does it: fit to the frame, copy the frame in, grey,
    // copy it back.
    PictureBox frame(8, 4); // rows of 24 bytes: no padding
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            frame.pset(x, y, qm::colorFromRgbParts(30 * x, 60 * y, 90));
    QM_PicDeal pd;
    pd.Clone(frame.image(), true);
    EXPECT_EQ(pd.Width(), 8);
    EXPECT_EQ(pd.Height(), 4);
    pd.CloneHDC(frame, qm::rop::SRCCOPY, 0, 0);
    pd.Greyscale();
    pd.PaintTo(frame, 0, 0, qm::rop::SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // The sum is a multiple of 3, so no rounding is involved: at (7, 3) it is (210 + 180 +
            // 90) / 3 = 160. No grey goes above that, which is why the zoom check below can take
            // white as a sign of untouched pixels.
            const int v = (30 * x + 60 * y + 90) / 3;
            EXPECT_EQ(frame.point(x, y), qm::colorFromRgbParts(v, v, v)) << x << "," << y;
        }

    // PaintZoom: 50 % of 8 x 4 is 4 x 2 at (1, 1).
    PictureBox dst(10, 10);
    dst.fillRect(0, 0, 10, 10, 0xFFFFFF);
    pd.PaintZoom(dst, 1, 1, 50, qm::rop::SRCCOPY);
    // The 4 x 2 target covers x from 1 to 4 and y from 1 to 2. Its first and last pixels must have
    // changed, while (5, 2) and (3, 3) lie just outside on two sides.
    EXPECT_EQ(dst.point(0, 0), 0xFFFFFF);
    EXPECT_NE(dst.point(1, 1), 0xFFFFFF);
    EXPECT_NE(dst.point(4, 2), 0xFFFFFF);
    EXPECT_EQ(dst.point(5, 2), 0xFFFFFF);
    EXPECT_EQ(dst.point(3, 3), 0xFFFFFF);
}

// The new bitmap is black and the text white, so a pixel that is not 0 must come from the text.
// The limits repeat the rectangle: 5 + 32 = 37 and 7 + 50 = 57.
TEST(PicDeal, PrintTxtDrawsInsideItsRectangle)
{
    QM_PicDeal pd;
    pd.Create(80, 80);
    pd.hdc().setForeColor(0xFFFFFF);
    pd.PrintTxt(QStringLiteral("WW"), 5, 7);
    EXPECT_EQ(pd.textRect(), QRect(5, 7, 32, 50)); // (5, 7) to (37, 57), the right and bottom edges outside
    int lit = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (pd.hdc().point(x, y) != 0) {
                ++lit;
                EXPECT_TRUE(x >= 5 && x < 37 && y >= 7 && y < 57) << x << "," << y;
            }
    // Without this the test would pass when nothing is drawn. The bound is loose because the
    // number of pixels depends on the font.
    EXPECT_GT(lit, 10);
}

// Separates two kinds of refusal: a bad size throws PicDealError and drops the old bitmap, while a
// held view throws std::logic_error and keeps it.
TEST(PicDeal, ErrorsOfCreateAndClone)
{
    QM_PicDeal pd;
    try {
        // With false the picture is copied into an existing bitmap, and this object has none yet.
        pd.Clone(QImage(2, 2, QImage::Format_RGB32), false);
        ADD_FAILURE() << "no error";
    } catch (const PicDealError &e) {
        EXPECT_EQ(e.number(), -1);
        EXPECT_STREQ(e.what(), "DIB has to be created first");
    }
    pd.Create(3, 3);
    // A zero width, a negative height and a size that is too large. The last needs rows of 98304
    // bytes, times 8192 rows, which is 805306368 bytes; that still fits an int, so an overflow
    // check alone would not refuse it.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 3}, {3, -1}, {1 << 15, 1 << 13}}) {
        try {
            pd.Create(w, h);
            ADD_FAILURE() << "no error for " << w << " x " << h;
        } catch (const PicDealError &e) {
            EXPECT_EQ(e.number(), 825);
            EXPECT_STREQ(e.what(), "DIB failed to create\r\nPlease restart your system and try again");
        }
        // The 3 x 3 bitmap from before the loop is gone after the first failed Create, so a caller
        // cannot count on the old picture after this error.
        EXPECT_FALSE(pd.hasBitmap());
        EXPECT_EQ(pd.RGBSize(), 0);
    }
    // The bitmap is not made again under a view.
    pd.Create(2, 2);
    std::span<uint8_t> v;
    pd.MapArray(v);
    // Making the bitmap anew would leave v pointing at freed memory, so Create has to refuse
    // before it changes anything.
    EXPECT_THROW(pd.Create(3, 3), std::logic_error);
    EXPECT_EQ(pd.Width(), 2); // the picture under the view is kept
    EXPECT_EQ(v.size(), 16u);
    pd.UnMapArray(v);
    // Once the view is given back, the same call goes through.
    pd.Create(3, 3);
    EXPECT_EQ(pd.Width(), 3);
    // A view of an object without a bitmap is empty and holds nothing up.
    QM_PicDeal none;
    EXPECT_EQ(none.MapArray(v), 0);
    EXPECT_TRUE(v.empty());
    none.UnMapArray(v);
    // Had the empty view counted as held, this Create would throw.
    none.Create(2, 2);
    EXPECT_EQ(none.RGBSize(), 16);
}

// ---- saving ------------------------------------------------------------------------

namespace {

// With manyColours false it draws blocks of 4 x 3 pixels in four colours, which fit any palette.
// With true, red follows x and green follows y; for sides up to 255 each pixel has its own colour,
// so 40 x 30 gives 1200, too many for a GIF palette.
QImage testPicture(int w, int h, bool manyColours)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         manyColours ? qRgb(x * 255 / w, y * 255 / h, (x * y) % 256)
                                     : qRgb((x / 4) % 2 ? 255 : 0, (y / 3) % 2 ? 200 : 10, 60));
    return img;
}

// Returns up to n first bytes, fewer when the file is shorter, and nothing when it cannot be
// opened, so a comparison with a signature then simply fails.
QByteArray head(const QString &path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

// Largest difference of a single channel; 0 means that the colours agree at each pixel. Alpha is
// not compared, and pixel() resolves palettes, so images of different depth can be compared. b has
// to be at least as large as a.
int maxDiff(const QImage &a, const QImage &b)
{
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
        }
    return d;
}

// The first value of a tag of the first directory of a little-endian TIFF
// file (-1 when it is not there): 258 bits per sample, 259 compression
// (1 none, 5 LZW), 277 samples per pixel.
int tiffTag(const QString &path, int tag)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray d = f.readAll();
    // Reads two bytes, low byte first. The uint8_t casts stop a byte above 127 from turning
    // negative, and an offset whose bytes would run past the end gives -1.
    auto u16 = [&](qsizetype o) {
        return o + 2 <= d.size() ? int(uint8_t(d[o])) | int(uint8_t(d[o + 1])) << 8 : -1;
    };
    auto u32 = [&](qsizetype o) {
        return o + 4 <= d.size() ? qsizetype(u16(o)) | qsizetype(u16(o + 2)) << 16 : -1;
    };
    // II marks little-endian order, and the star is 42, the number that identifies a TIFF file.
    // Big-endian files are not handled.
    if (!d.startsWith("II*"))
        return -1;
    // Bytes 4 to 7 hold the offset of the first directory. It starts with a two-byte entry count,
    // followed by entries of 12 bytes: tag, type, number of values, and the value or its offset.
    const qsizetype ifd = u32(4);
    const int n = u16(ifd);
    for (int i = 0; i < n; ++i) {
        const qsizetype e = ifd + 2 + 12 * i;
        if (u16(e) != tag)
            continue;
        const int type = u16(e + 2);
        const qsizetype count = u32(e + 4);
        // One compression value is read straight from the entry. The bits per sample of a 24-bit
        // picture are three shorts, six bytes, so the entry holds an offset to them and the first
        // one is read there.
        if (type == 3) // shorts: inline when they fit in four bytes
            return count <= 2 ? u16(e + 8) : u16(u32(e + 8));
        return int(u32(e + 8));
    }
    return -1;
}

// Mean difference of the channels, for the lossy JPEG.
double meanDiff(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Spreads the sum over three channels a pixel. For 24 x 18 the divisor is 1296, so a limit of
    // 8 allows a total of 10368, however unevenly it is spread.
    return sum / (3.0 * a.width() * a.height());
}

// Hidden and System matter here: they bring in dot files, so a leftover temporary file shows, and
// named pipes. Folders are left out, and the names come sorted.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Saves with PicToPic, then checks the signature, the format Qt recognises, the size and the
// pixels, and for TIFF also the tags in the file.
TEST(PicDealSave, EachEncoderReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage sharp = testPicture(24, 18, false); // few colours: exact where the format is lossless
    const QImage smooth = testPicture(24, 18, true); // for the lossy JPEG
    struct Case {
        const char *file;
        int quality, depth, compression;
        const char *magic;
        const char *format; // as QImageReader names it
        // Also selects the picture: 0 takes the one with few colours, anything else the smooth
        // one.
        int tolerance;      // 0: exact, else the mean difference allowed
    };
    // The format follows the file extension without regard to case, and the unknown .dat ends up
    // as JPEG. For TIFF, compression 2 means LZW and 6 none. The 8-bit case can be exact because
    // its picture has only four colours.
    const std::vector<Case> cases = {
        {"a.bmp", 80, 24, 6, "BM", "bmp", 0},
        {"a.png", 80, 24, 6, "\x89PNG", "png", 0},
        {"a.jpg", 100, 24, 6, "\xFF\xD8\xFF", "jpeg", 8},
        {"b.JPG", 90, 24, 6, "\xFF\xD8\xFF", "jpeg", 12},
        {"c.jpeg", 90, 24, 6, "\xFF\xD8\xFF", "jpeg", 12},
        {"d.dat", 90, 24, 6, "\xFF\xD8\xFF", "jpeg", 12},
        {"a.tif", 80, 24, 6, "II*", "tiff", 0},
        {"lzw.tif", 80, 24, 2, "II*", "tiff", 0},
        {"long.tiff", 80, 24, 2, "II*", "tiff", 0},
        {"eight.tif", 80, 8, 6, "II*", "tiff", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        const QImage &pic = c.tolerance ? smooth : sharp;
        ASSERT_TRUE(QM_PicDeal::PicToPic(pic, path, c.quality, c.depth, c.compression));
        EXPECT_TRUE(head(path, 4).startsWith(QByteArray(c.magic)));
        QImageReader r(path);
        EXPECT_EQ(r.format(), QByteArray(c.format));
        const QImage back = r.read();
        // A failed read gives a null image, so this has to stop the test before size and pixels
        // are compared.
        ASSERT_FALSE(back.isNull()) << r.errorString().toStdString();
        ASSERT_EQ(back.size(), pic.size());
        if (c.tolerance == 0)
            EXPECT_EQ(maxDiff(back, pic), 0);
        else
            EXPECT_LE(meanDiff(back, pic), c.tolerance);
        if (QByteArray(c.format) == "tiff") {
            // A depth of 24 is stored as three samples of 8 bits, so the tag says 8; lower depths
            // use one sample of that many bits.
            EXPECT_EQ(tiffTag(path, 258), c.depth == 24 ? 8 : c.depth);
            // Samples per pixel: 1 where the tag is left out.
            EXPECT_EQ(std::max(tiffTag(path, 277), 1), c.depth == 24 ? 3 : 1);
            // The numbers in the file differ from the argument: 2 is written as tag value 5, and 6
            // as 1.
            EXPECT_EQ(tiffTag(path, 259), c.compression == 2 ? 5 : 1);
        }
    }
    // LZW makes a picture of long runs smaller than none.
    EXPECT_LT(QFileInfo(dir.filePath(QStringLiteral("lzw.tif"))).size(),
              QFileInfo(dir.filePath(QStringLiteral("a.tif"))).size());
    // A lower JPEG quality gives a smaller file.
    const QImage many = testPicture(64, 64, true);
    ASSERT_TRUE(QM_PicDeal::PicToPic(many, dir.filePath(QStringLiteral("q90.jpg")), 90, 24, 6));
    ASSERT_TRUE(QM_PicDeal::PicToPic(many, dir.filePath(QStringLiteral("q10.jpg")), 10, 24, 6));
    EXPECT_LT(QFileInfo(dir.filePath(QStringLiteral("q10.jpg"))).size(),
              QFileInfo(dir.filePath(QStringLiteral("q90.jpg"))).size());

    // One bit: a black and white picture comes back exactly.
    QImage bw(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            bw.setPixel(x, y, (x + y) % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QString one = dir.filePath(QStringLiteral("one.tif"));
    // Depth 1 leaves just two colours, so only a picture of pure black and white can survive
    // unchanged.
    ASSERT_TRUE(QM_PicDeal::PicToPic(bw, one, 80, 1, 6));
    const QImage oneBack = QImageReader(one).read();
    EXPECT_EQ(oneBack.depth(), 1);
    EXPECT_EQ(tiffTag(one, 258), 1);
    EXPECT_EQ(std::max(tiffTag(one, 277), 1), 1);
    EXPECT_EQ(maxDiff(oneBack, bw), 0);
}

// Reads the file with giflib, so that the palette and the pixel indexes can be checked directly.
// The upper-case .GIF also tests that the extension is matched without regard to case.
TEST(PicDealSave, GifThroughGiflib)
{
    QTemporaryDir dir;
    for (bool many : {false, true}) {
        SCOPED_TRACE(many ? "many colours" : "few colours");
        const QImage pic = testPicture(40, 30, many);
        const QString path = dir.filePath(many ? QStringLiteral("many.gif") : QStringLiteral("few.GIF"));
        ASSERT_TRUE(QM_PicDeal::PicToPic(pic, path, 80, 24, 6));
        EXPECT_TRUE(head(path, 6).startsWith("GIF8"));
        int err = 0;
        GifFileType *gif = DGifOpenFileName(QFile::encodeName(path).constData(), &err);
        ASSERT_NE(gif, nullptr);
        // Opening reads only the header; DGifSlurp loads the images, and ImageCount and
        // SavedImages can be used only after it.
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 1);
        EXPECT_EQ(gif->SWidth, 40);
        EXPECT_EQ(gif->SHeight, 30);
        // A GIF can carry one palette for the whole file or one for each image, and either is
        // accepted.
        const ColorMapObject *map = gif->SColorMap ? gif->SColorMap : gif->SavedImages[0].ImageDesc.ColorMap;
        ASSERT_NE(map, nullptr);
        const GifByteType *px = gif->SavedImages[0].RasterBits;
        int worst = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // The raster holds one palette index a pixel, without row padding: pixel (3, 2) is
                // at 2 * 40 + 3 = 83.
                const GifColorType c = map->Colors[px[y * 40 + x]];
                const QRgb want = pic.pixel(x, y);
                worst = std::max({worst, std::abs(c.Red - qRed(want)), std::abs(c.Green - qGreen(want)),
                                  std::abs(c.Blue - qBlue(want))});
            }
        // A picture of at most 256 colours keeps them exactly.
        EXPECT_LE(worst, many ? 48 : 0);
        // Frees the palette and the raster that map and px point into, so it has to come after the
        // comparison.
        DGifCloseFile(gif, &err);
    }
}

// Goes through failing saves first and then a good one, using the list of files in the folder to
// show that nothing is left behind.
TEST(PicDealSave, FailuresLeaveTheOldFileAndNoTemporaryOne)
{
    QTemporaryDir dir;
    const QImage pic = testPicture(8, 8, false);
    const QString target = dir.filePath(QStringLiteral("keep.tif"));
    {
        // The inner block closes the file at its end, so that the three bytes are on disk before
        // they are read back.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Compressions and depths the writer does not have.
    EXPECT_FALSE(QM_PicDeal::PicToPic(pic, target, 80, 24, 4));
    EXPECT_FALSE(QM_PicDeal::PicToPic(pic, target, 80, 16, 6));
    // Asking for 10 bytes while expecting 3 also notices anything appended to the old content.
    EXPECT_EQ(head(target, 10), QByteArray("old"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("keep.tif")});
    // No picture, a missing folder, a missing or unreadable source.
    EXPECT_FALSE(QM_PicDeal::PicToPic(QImage(), dir.filePath(QStringLiteral("x.png")), 80, 24, 6));
    EXPECT_FALSE(QM_PicDeal::PicToPic(pic, dir.filePath(QStringLiteral("no/x.png")), 80, 24, 6));
    EXPECT_FALSE(QM_PicDeal::FileToPic(dir.filePath(QStringLiteral("none.png")),
                                       dir.filePath(QStringLiteral("x.jpg")), 80, 24, 6));
    // The source exists but holds only the text old, so it cannot be decoded; the next call passes
    // a folder as the source.
    EXPECT_FALSE(QM_PicDeal::FileToPic(target, dir.filePath(QStringLiteral("x.jpg")), 80, 24, 6));
    EXPECT_FALSE(QM_PicDeal::FileToPic(dir.path(), dir.filePath(QStringLiteral("x.jpg")), 80, 24, 6));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("keep.tif")});
    // A good save replaces the old file whole and keeps its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    EXPECT_TRUE(QM_PicDeal::PicToPic(pic, target, 80, 24, 6));
    EXPECT_EQ(QImageReader(target).read().size(), QSize(8, 8));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("keep.tif")});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask removes the file type from st_mode and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Never over a folder or a pipe (and never waiting on the pipe).
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.png")));
    EXPECT_FALSE(QM_PicDeal::PicToPic(pic, dir.filePath(QStringLiteral("sub.png")), 80, 24, 6));
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    // A plain open of a pipe waits until the other end is opened, which nobody does here. Code
    // that opened it without looking at the file type first would hang the test instead of failing
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(QM_PicDeal::PicToPic(pic, fifo, 80, 24, 6));
    EXPECT_FALSE(QM_PicDeal::FileToPic(fifo, dir.filePath(QStringLiteral("x.png")), 80, 24, 6));
    // The pipe is still there and no x.png was made. The folder sub.png is missing from the list
    // only because filesIn skips folders.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("keep.tif"), QStringLiteral("pipe.jpg")}));
}

// FileToPic decodes the source and saves it in the format of the target name. Qt writes the source
// here, so PicToPic is not involved in preparing it, and since PNG and BMP are both lossless the
// pixels must match exactly.
TEST(PicDealSave, FileToPicConverts)
{
    QTemporaryDir dir;
    const QImage pic = testPicture(12, 10, false);
    const QString png = dir.filePath(QStringLiteral("src.png"));
    ASSERT_TRUE(pic.save(png));
    const QString bmp = dir.filePath(QStringLiteral("out.bmp"));
    ASSERT_TRUE(QM_PicDeal::FileToPic(png, bmp, 80, 24, 6));
    EXPECT_TRUE(head(bmp, 2) == "BM");
    EXPECT_EQ(maxDiff(QImageReader(bmp).read(), pic), 0);
}
