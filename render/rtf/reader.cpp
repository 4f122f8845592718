// The RTF reader: one pass over the bytes with an explicit stack of group
// states (no recursion) gathers the text into paragraphs of runs of one
// format (ReadContent); a builder then puts them into the document through a
// cursor, all of them, or, for a changed text read into the document that
// shows the text before it, only the paragraphs that differ.
#include "render/rtf/codepages.h"
#include "render/rtf/pictures.h"
#include "render/rtf/rtf.h"

#include "platform/codepage.h"
#include "platform/context.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <string_view>
#include <vector>

namespace qm::rtf {

namespace {

// What the bytes of a group are taken as. Inner groups inherit it with the rest of GroupState, so
// a single \fonttbl redirects what is nested in its group until the closing brace.
enum class Dest : quint8 {
    Text,       // document text
    Skip,       // a group whose content is not taken
    FontTable,  // \fonttbl
    ColorTable, // \colortbl
    Pict,       // \pict
    Pn,         // \*\pn: bullet and numbering of the paragraph
};

enum class ListKind : quint8 { None, Bullet, Number };

// Character properties of a group; the indices refer to the tables.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    int halfPoints = 24;
    int fg = 0, bg = 0; // colour table indices; 0 = automatic
    int vertical = 0;   // 1 superscript, 2 subscript
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    bool operator==(const CharState &) const = default;
};

// Paragraph properties, in twips.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    ListKind list = ListKind::None;
    bool operator==(const ParaState &) const = default;
};

// openGroup pushes a copy of the innermost state and closeGroup drops it, which is how a change
// made inside braces ends with them. Whatever must outlive a group has to be stored elsewhere in
// Reader.
struct GroupState {
    Dest dest = Dest::Text;
    int uc = 1;
    CharState ch;
    ParaState para;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's
};

// The enumerators are spelled like their control words; SkippedDestination covers the words that
// do no more than turn their group to Dest::Skip. A new word needs an enumerator here, a row at
// its sorted place in kWords and a branch in Reader::word, while a new skipped destination needs
// just the row.
enum class W : quint8 {
    Unknown,
    SkippedDestination,
    ansicpg,
    b,
    blue,
    bullet,
    cb,
    cell,
    cf,
    chcbpat,
    colortbl,
    cpg,
    deff,
    dibitmap,
    emdash,
    emfblip,
    emspace,
    endash,
    enspace,
    f,
    fcharset,
    fi,
    field,
    fldrslt,
    fonttbl,
    fs,
    green,
    highlight,
    i,
    jpegblip,
    ldblquote,
    li,
    line,
    lquote,
    ls,
    macpict,
    object,
    page,
    par,
    pard,
    pich,
    pichgoal,
    picscalex,
    picscaley,
    pict,
    picw,
    picwgoal,
    plain,
    pmmetafile,
    pn,
    pndec,
    pngblip,
    pnlcltr,
    pnlcrm,
    pnlvlblt,
    pnlvlbody,
    pnucltr,
    pnucrm,
    qc,
    qd,
    qj,
    ql,
    qr,
    rdblquote,
    red,
    result,
    ri,
    row,
    rquote,
    sa,
    sb,
    sect,
    shppict,
    sl,
    slmult,
    strike,
    striked,
    sub,
    super,
    nosupersub,
    tab,
    u,
    uc,
    ul,
    uld,
    uldash,
    uldashd,
    uldashdd,
    uldb,
    ulhair,
    ulnone,
    ulth,
    ulthd,
    ulthdash,
    ulw,
    ulwave,
    v,
    wbitmap,
    wbmbitspixel,
    wbmplanes,
    wbmwidthbytes,
    wmetafile,
};

struct WordEntry {
    std::string_view name;
    W id;
};

// The control words the reader knows, sorted by name.
constexpr WordEntry kWords[] = {
    {"aftncn", W::SkippedDestination},
    {"aftnsep", W::SkippedDestination},
    {"aftnsepc", W::SkippedDestination},
    {"annotation", W::SkippedDestination},
    {"ansicpg", W::ansicpg},
    {"atnauthor", W::SkippedDestination},
    {"atnid", W::SkippedDestination},
    {"author", W::SkippedDestination},
    {"b", W::b},
    {"bkmkend", W::SkippedDestination},
    {"bkmkstart", W::SkippedDestination},
    {"blipuid", W::SkippedDestination},
    {"blue", W::blue},
    {"bullet", W::bullet},
    {"cb", W::cb},
    {"cell", W::cell},
    {"cf", W::cf},
    {"chcbpat", W::chcbpat},
    {"colorschememapping", W::SkippedDestination},
    {"colortbl", W::colortbl},
    {"comment", W::SkippedDestination},
    {"cpg", W::cpg},
    {"datastore", W::SkippedDestination},
    {"deff", W::deff},
    {"dibitmap", W::dibitmap},
    {"doccomm", W::SkippedDestination},
    {"docvar", W::SkippedDestination},
    {"emdash", W::emdash},
    {"emfblip", W::emfblip},
    {"emspace", W::emspace},
    {"endash", W::endash},
    {"enspace", W::enspace},
    {"f", W::f},
    {"falt", W::SkippedDestination},
    {"fchars", W::SkippedDestination},
    {"fcharset", W::fcharset},
    {"fi", W::fi},
    {"field", W::field},
    {"filetbl", W::SkippedDestination},
    {"fldinst", W::SkippedDestination},
    {"fldrslt", W::fldrslt},
    {"fonttbl", W::fonttbl},
    {"footer", W::SkippedDestination},
    {"footerf", W::SkippedDestination},
    {"footerl", W::SkippedDestination},
    {"footerr", W::SkippedDestination},
    {"footnote", W::SkippedDestination},
    {"fs", W::fs},
    {"ftncn", W::SkippedDestination},
    {"ftnsep", W::SkippedDestination},
    {"ftnsepc", W::SkippedDestination},
    {"generator", W::SkippedDestination},
    {"green", W::green},
    {"header", W::SkippedDestination},
    {"headerf", W::SkippedDestination},
    {"headerl", W::SkippedDestination},
    {"headerr", W::SkippedDestination},
    {"highlight", W::highlight},
    {"i", W::i},
    {"info", W::SkippedDestination},
    {"jpegblip", W::jpegblip},
    {"keywords", W::SkippedDestination},
    {"latentstyles", W::SkippedDestination},
    {"lchars", W::SkippedDestination},
    {"ldblquote", W::ldblquote},
    {"li", W::li},
    {"line", W::line},
    {"listoverridetable", W::SkippedDestination},
    {"listpicture", W::SkippedDestination},
    {"listtable", W::SkippedDestination},
    {"listtext", W::SkippedDestination},
    {"lquote", W::lquote},
    {"ls", W::ls},
    {"macpict", W::macpict},
    {"mmathPr", W::SkippedDestination},
    {"nonshppict", W::SkippedDestination},
    {"nosupersub", W::nosupersub},
    {"objclass", W::SkippedDestination},
    {"objdata", W::SkippedDestination},
    {"object", W::object},
    {"objname", W::SkippedDestination},
    {"operator", W::SkippedDestination},
    {"page", W::page},
    {"panose", W::SkippedDestination},
    {"par", W::par},
    {"pard", W::pard},
    {"pgdsctbl", W::SkippedDestination},
    {"pich", W::pich},
    {"pichgoal", W::pichgoal},
    {"picprop", W::SkippedDestination},
    {"picscalex", W::picscalex},
    {"picscaley", W::picscaley},
    {"pict", W::pict},
    {"picw", W::picw},
    {"picwgoal", W::picwgoal},
    {"plain", W::plain},
    {"pmmetafile", W::pmmetafile},
    {"pn", W::pn},
    {"pndec", W::pndec},
    {"pngblip", W::pngblip},
    {"pnlcltr", W::pnlcltr},
    {"pnlcrm", W::pnlcrm},
    {"pnlvlblt", W::pnlvlblt},
    {"pnlvlbody", W::pnlvlbody},
    {"pnseclvl", W::SkippedDestination},
    {"pntext", W::SkippedDestination},
    {"pntxta", W::SkippedDestination},
    {"pntxtb", W::SkippedDestination},
    {"pnucltr", W::pnucltr},
    {"pnucrm", W::pnucrm},
    {"private", W::SkippedDestination},
    {"qc", W::qc},
    {"qd", W::qd},
    {"qj", W::qj},
    {"ql", W::ql},
    {"qr", W::qr},
    {"rdblquote", W::rdblquote},
    {"red", W::red},
    {"result", W::result},
    {"revtbl", W::SkippedDestination},
    {"ri", W::ri},
    {"row", W::row},
    {"rquote", W::rquote},
    {"rsidtbl", W::SkippedDestination},
    {"rxe", W::SkippedDestination},
    {"sa", W::sa},
    {"sb", W::sb},
    {"sect", W::sect},
    {"shpinst", W::SkippedDestination},
    {"shppict", W::shppict},
    {"shptxt", W::SkippedDestination},
    {"sl", W::sl},
    {"slmult", W::slmult},
    {"sn", W::SkippedDestination},
    {"sp", W::SkippedDestination},
    {"strike", W::strike},
    {"striked", W::striked},
    {"stylesheet", W::SkippedDestination},
    {"sub", W::sub},
    {"subject", W::SkippedDestination},
    {"super", W::super},
    {"sv", W::SkippedDestination},
    {"tab", W::tab},
    {"tc", W::SkippedDestination},
    {"template", W::SkippedDestination},
    {"themedata", W::SkippedDestination},
    {"title", W::SkippedDestination},
    {"txe", W::SkippedDestination},
    {"u", W::u},
    {"uc", W::uc},
    {"ul", W::ul},
    {"uld", W::uld},
    {"uldash", W::uldash},
    {"uldashd", W::uldashd},
    {"uldashdd", W::uldashdd},
    {"uldb", W::uldb},
    {"ulhair", W::ulhair},
    {"ulnone", W::ulnone},
    {"ulth", W::ulth},
    {"ulthd", W::ulthd},
    {"ulthdash", W::ulthdash},
    {"ulw", W::ulw},
    {"ulwave", W::ulwave},
    {"userprops", W::SkippedDestination},
    {"v", W::v},
    {"wbitmap", W::wbitmap},
    {"wbmbitspixel", W::wbmbitspixel},
    {"wbmplanes", W::wbmplanes},
    {"wbmwidthbytes", W::wbmwidthbytes},
    {"wmetafile", W::wmetafile},
    {"xe", W::SkippedDestination},
    {"xmlnstbl", W::SkippedDestination},
};

// wordId searches by halves and relies on this order. A row put in the wrong place stops the build
// instead of becoming a word that is not found.
static_assert(std::is_sorted(std::begin(kWords), std::end(kWords),
                             [](const WordEntry &a, const WordEntry &b) { return a.name < b.name; }));

// Case counts in control words, and the whole name must match. lower_bound gives the first name
// not less than the key, so "foo" lands on "footer" and the comparison after it turns that into
// Unknown.
W wordId(QByteArrayView name)
{
    const std::string_view key(name.data(), size_t(name.size()));
    const auto it = std::lower_bound(std::begin(kWords), std::end(kWords), key,
                                     [](const WordEntry &e, std::string_view k) { return e.name < k; });
    return it != std::end(kWords) && it->name == key ? it->id : W::Unknown;
}

// Pictures decoded by the reads before, by their data: an item's text is read
// again after every change, its pictures mostly stay as they were.
struct PictureCacheState {
    struct Entry {
        PictureData pict;
        // The limit the picture was decoded under. It is part of the match, because the same data
        // may be refused under one limit and decoded under another.
        qint64 budget = 0;
        QImage image;
    };
    // Keyed by a hash of the data and the kind. Different pictures can share a key, so a hit still
    // has to pass samePicture.
    QMultiHash<size_t, Entry> entries;
    qint64 bytes = 0; // of the pictures' data and pixels
};

// Bytes and pictures kept at most; beyond them the cache starts again.
constexpr qint64 kCachedBytes = 64LL * 1024 * 1024;
constexpr qsizetype kCachedPictures = 256;

// Compares the declared sizes as well as the data: a device bitmap's layout and the size a
// metafile is drawn at come from these fields. The data comes last, as the longest comparison.
bool samePicture(const PictureData &a, const PictureData &b)
{
    return a.kind == b.kind && a.picw == b.picw && a.pich == b.pich && a.goalw == b.goalw && a.goalh == b.goalh
           && a.scalex == b.scalex && a.scaley == b.scaley && a.bitsPixel == b.bitsPixel && a.planes == b.planes
           && a.widthBytes == b.widthBytes && a.data == b.data;
}

// Returns the image of an earlier read when data, properties and budget agree. Failed decodes are
// stored too, as null images, so a damaged picture is not tried again on each read. A hit hands
// back the same shared QImage, and its unchanged cacheKey is what lets PictureEntry see that a
// picture stayed as it was.
QImage cachedDecode(const PictureData &pict, qint64 budget)
{
    PictureCacheState &c = ctx().get<PictureCacheState>();
    const size_t key = qHash(pict.data) ^ size_t(pict.kind);
    // Entries under one key lie next to each other, so the walk stops at the first other key.
    for (auto it = c.entries.constFind(key); it != c.entries.constEnd() && it.key() == key; ++it) {
        if (it->budget == budget && samePicture(it->pict, pict))
            return it->image;
    }
    QImage image = decodePicture(pict, budget);
    const qint64 bytes = image.sizeInBytes() + pict.data.size();
    // A picture larger than the whole cache is returned without being stored, since even an
    // emptied cache could not hold it. Otherwise the cache is emptied when the sum would pass the
    // limit: with 60 MB held and 10 MB to come, it starts again at 10 MB.
    if (bytes <= kCachedBytes) {
        if (c.bytes + bytes > kCachedBytes || c.entries.size() >= kCachedPictures) {
            c.entries.clear();
            c.bytes = 0;
        }
        c.entries.insert(key, {pict, budget, image});
        c.bytes += bytes;
    }
    return image;
}

constexpr int kMaxShown = 16384; // largest shown picture side, pixels
// Largest side of a placeholder, whose size is nothing but what the text declares.
constexpr int kMaxPlaceholder = 2048;

// Takes 64 bits so that a value is clamped before it is narrowed to int.
int clampInt(qint64 v, int lo, int hi) { return int(std::clamp<qint64>(v, lo, hi)); }

} // namespace

// What a character format of the text is made of, with the tables resolved,
// so that the formats of two reads compare.
struct FormatKey {
    QString family;
    int halfPoints = 24;
    QColor fg, bg; // invalid: none
    int vertical = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    bool operator==(const FormatKey &) const = default;
};

struct PictureEntry {
    QString name; // its resource
    QImage image; // null for a placeholder
    QSize shown;
    bool placeholder = false;
    // Images compare by cacheKey, so two separate decodes of the same bytes count as different;
    // two reads agree through the image shared by cachedDecode. The name carries the picture's
    // running number, so a picture inserted earlier in the text makes the later ones compare
    // unequal too.
    bool operator==(const PictureEntry &o) const
    {
        return name == o.name && shown == o.shown && placeholder == o.placeholder
               && image.cacheKey() == o.image.cacheKey();
    }
};

// A run of text in one format, or a picture.
struct Piece {
    int format = -1;  // into ReadContent::keys; -1: a picture
    int picture = -1; // into ReadContent::pictures
    QString text;
};

// What a read puts into one block.
struct Paragraph {
    ParaState para;
    std::vector<Piece> pieces;
};

struct ReadContent {
    std::vector<FormatKey> keys;
    std::vector<QTextCharFormat> formats; // one for each key
    std::vector<PictureEntry> pictures;
    // Builder and replaceChanged rely on this one entry: front() and back() are valid from the
    // start.
    std::vector<Paragraph> paragraphs{1}; // a document has at least one block
    bool plain = false;                   // not RTF: one text put in as it stands
};

namespace {

class Reader {
public:
    Reader(QByteArrayView in, ReadContent &out, const ReadOptions &opt)
        : in_(in), out_(out), opt_(opt)
    {
        // The code page until an \ansicpg in the text sets another one.
        docCodePage_ = opt.codePage > 0 ? opt.codePage : qm::cp::codePage();
        pixelBudget_ = opt.maxDocumentPixels;
    }

    ReadResult run();

private:
    // Input
    bool atEnd() const { return pos_ >= in_.size(); }
    char peek() const { return in_[pos_]; }
    void controlWord();
    void controlSymbol(char c);
    void word(QByteArrayView name, bool hasParam, int param);
    void openGroup();
    void closeGroup();
    void takeBin(qint64 count);

    // Text
    GroupState &st() { return stack_.empty() ? outer_ : stack_.back(); }
    int fontCodePage(int font) const;
    void textByte(char c);
    void flushBytes();
    void appendText(QStringView text);
    void flushText();
    void breakParagraph();
    void startBlockIfPending();
    void finishParagraph(const ParaState &para);
    int formatIndex(const CharState &ch);

    // Tables and pictures
    void fontTableText(char c);
    void colourTableText(char c);
    void pictByte(char c);
    void endPicture();
    void placePicture(const QImage &image, QSize shown, bool placeholder);

    // Skipping after \uN
    bool skipFallback()
    {
        // Uses up one of the awaited fallback characters and tells the caller to drop what it has
        // just read. A plain byte, a \'xx, a control symbol, a control word and a \bin block count
        // as one each.
        if (ucSkip_ > 0) {
            --ucSkip_;
            return true;
        }
        return false;
    }

    QByteArrayView in_;
    ReadContent &out_;
    ReadOptions opt_;
    ReadResult result_;
    qsizetype pos_ = 0;

    std::vector<GroupState> stack_;
    GroupState outer_;       // the state outside every group
    Converters conv_;
    int overDepth_ = 0;      // groups open beyond the depth cap
    bool ignorable_ = false; // \* seen: the next destination may be skipped
    int ucSkip_ = 0;
    int docCodePage_ = 936;
    int defaultFont_ = 0;
    int tables_ = 0;      // counts the changes of the above and of the font table
    int bytesTables_ = -1; // tables_ when bytes_ started

    // Font table being read
    QHash<int, FontEntry> fonts_;
    // -1 between entries; name bytes that arrive then are dropped.
    int tableFont_ = -1;
    int tableCharset_ = -1;
    QByteArray tableName_;
    // Colour table being read
    std::vector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Tells black, whose three parts are 0, from an entry that names no colour and so means
    // automatic.
    bool colourSet_ = false;

    // Text not yet in the document
    QByteArray bytes_;
    int bytesCodePage_ = 0;
    QString text_;
    CharState textState_;
    // Properties of the paragraph the latest text or picture stood in. run() gives them to a last
    // paragraph without \par, whose group is closed by then and no longer on the stack.
    ParaState lastPara_;
    bool blockPending_ = false; // a \par ended the last block; the next one starts on text

    // Picture being read
    PictureData pict_;
    // -1 while no picture is read. closeGroup ends the picture when the stack is back at this
    // size, so groups nested in the \pict group do not end it.
    int pictDepth_ = -1; // stack size of the \pict group
    // The high half of a byte whose second hex digit has not come yet; -1 when there is none.
    int nibble_ = -1;
    // Pixels the pictures still to come may take together.
    qint64 pixelBudget_ = 0;
    int pictureCount_ = 0;
};

// The code page for the bytes of a font; a negative number means the default font. A font missing
// from the table, or one without a code page of its own, falls back to the document's.
int Reader::fontCodePage(int font) const
{
    auto it = fonts_.constFind(font < 0 ? defaultFont_ : font);
    if (it != fonts_.constEnd() && it->codePage > 0)
        return it->codePage;
    return docCodePage_;
}

QTextCharFormat charFormat(const FormatKey &k, const ReadOptions &opt)
{
    QTextCharFormat f;
    if (!k.family.isEmpty()) {
        // The caller may map the family to another one for drawing. The document's own name is
        // then kept in DocumentFamilyProperty, so it is not lost; an empty answer means no mapping
        // and the own name is used.
        const QString drawn = opt.fontFamily ? opt.fontFamily(k.family) : k.family;
        f.setFontFamilies(QStringList{drawn.isEmpty() ? k.family : drawn});
        if (!drawn.isEmpty() && drawn != k.family)
            f.setProperty(DocumentFamilyProperty, k.family);
    }
    // RTF counts sizes in half points, so \fs25 is 12.5 points.
    f.setFontPointSize(k.halfPoints / 2.0);
    if (k.bold)
        f.setFontWeight(QFont::Bold);
    if (k.italic)
        f.setFontItalic(true);
    if (k.underline)
        f.setFontUnderline(true);
    if (k.strike)
        f.setFontStrikeOut(true);
    if (k.vertical)
        f.setVerticalAlignment(k.vertical == 1 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (k.fg.isValid())
        f.setForeground(k.fg);
    if (k.bg.isValid())
        f.setBackground(k.bg);
    return f;
}

// Resolves font and colour numbers to their names and values, then looks for an equal key. The
// numbers alone would not do for comparing reads: \cf1 may be red in one text and blue in the
// next.
int Reader::formatIndex(const CharState &ch)
{
    FormatKey k;
    auto font = fonts_.constFind(ch.font < 0 ? defaultFont_ : ch.font);
    if (font != fonts_.constEnd())
        k.family = font->name;
    k.halfPoints = ch.halfPoints;
    k.bold = ch.bold;
    k.italic = ch.italic;
    k.underline = ch.underline;
    k.strike = ch.strike;
    k.vertical = ch.vertical;
    // Entry 0 is the automatic colour. It and a number past the end of the table leave the colour
    // invalid, and charFormat then sets none.
    if (ch.fg > 0 && ch.fg < int(colours_.size()) && colours_[ch.fg].isValid())
        k.fg = colours_[ch.fg];
    if (ch.bg > 0 && ch.bg < int(colours_.size()) && colours_[ch.bg].isValid())
        k.bg = colours_[ch.bg];
    // A document uses few formats: the last ones are the likely ones.
    for (size_t i = out_.keys.size(); i-- > 0;)
        if (out_.keys[i] == k)
            return int(i);
    // keys and formats are parallel lists and must grow together. charFormat reads k, so this line
    // has to come before k is moved away.
    out_.formats.push_back(charFormat(k, opt_));
    out_.keys.push_back(std::move(k));
    return int(out_.keys.size()) - 1;
}

// Collects bytes instead of decoding one at a time, because a character may take two of them: in
// code page 936, \'c4\'e3 is one character that arrives in two calls. A run is cut when its format
// or its code page changes.
void Reader::textByte(char c)
{
    const CharState &ch = st().ch;
    if (ch.hidden)
        return;
    // The next byte of a run: the same format, the same code page.
    if (!bytes_.isEmpty() && bytesTables_ == tables_ && ch == textState_) {
        bytes_.append(c);
        return;
    }
    bytesTables_ = tables_;
    const int cp = fontCodePage(st().ch.font);
    // Reached after a change of format or of the tables. A table change alone does not cut the run
    // when the font still has the same code page.
    if (!bytes_.isEmpty() && (cp != bytesCodePage_ || !(st().ch == textState_)))
        flushBytes();
    if (bytes_.isEmpty()) {
        // Text decoded earlier in another format has to become its own Piece before textState_ is
        // overwritten.
        if (!text_.isEmpty() && !(st().ch == textState_))
            flushText();
        textState_ = st().ch;
        bytesCodePage_ = cp;
    }
    bytes_.append(c);
}

void Reader::flushBytes()
{
    if (bytes_.isEmpty())
        return;
    const QString decoded = conv_.decode(bytes_, bytesCodePage_);
    bytes_.clear();
    // The bytes were taken in textState_; appendText compares with it.
    const CharState keep = st().ch;
    st().ch = textState_;
    appendText(decoded);
    st().ch = keep;
}

// Adds decoded characters in the current format. Bytes still held come earlier in the text, so
// they are decoded first; after that, text of another format is closed off as a Piece.
void Reader::appendText(QStringView text)
{
    if (st().ch.hidden)
        return;
    if (!bytes_.isEmpty())
        flushBytes(); // clears bytes_ before it comes back here
    if (!text_.isEmpty() && !(st().ch == textState_))
        flushText();
    textState_ = st().ch;
    lastPara_ = st().para;
    // Characters that would break the document's structure or are not text.
    const auto kept = [](char16_t u) {
        return !((u < 0x20 && u != u'\t') || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC
                 || u == 0xFFFE || u == 0xFFFF);
    };
    if (std::all_of(text.begin(), text.end(), [&](QChar c) { return kept(c.unicode()); })) {
        text_.append(text);
        return;
    }
    for (QChar c : text)
        if (kept(c.unicode()))
            text_.append(c);
}

void Reader::startBlockIfPending()
{
    // A paragraph is begun when something arrives for it, not at the \par before it. So "a\par
    // b\par" makes two paragraphs, without an empty third one.
    if (blockPending_) {
        out_.paragraphs.emplace_back();
        blockPending_ = false;
    }
}

void Reader::flushText()
{
    if (text_.isEmpty())
        return;
    startBlockIfPending();
    Piece piece;
    piece.format = formatIndex(textState_);
    piece.text = text_;
    out_.paragraphs.back().pieces.push_back(std::move(piece));
    text_.clear();
}

void Reader::finishParagraph(const ParaState &p)
{
    out_.paragraphs.back().para = p;
}

QTextBlockFormat blockFormat(const ParaState &p)
{
    QTextBlockFormat f;
    // The distances are twips at 15 to a pixel: \li720 gives a margin of 48. Properties that are
    // zero are left unset.
    f.setAlignment(p.align);
    if (p.li)
        f.setLeftMargin(p.li / 15.0);
    if (p.ri)
        f.setRightMargin(p.ri / 15.0);
    if (p.fi)
        f.setTextIndent(p.fi / 15.0);
    if (p.sb)
        f.setTopMargin(p.sb / 15.0);
    if (p.sa)
        f.setBottomMargin(p.sa / 15.0);
    // With \slmult the value counts in 240ths of a line, so 360 is 150 percent. Without it, a
    // positive value is a least height and a negative one an exact height: -300 gives a fixed 20
    // pixels.
    if (p.sl != 0) {
        if (p.slMult)
            f.setLineHeight(std::abs(p.sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(p.sl / 15.0, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.sl / 15.0, QTextBlockFormat::FixedHeight);
    }
    return f;
}

// The order matters: the held text goes into the paragraph that ends here. startBlockIfPending
// comes after it for the case of no text at all, so that the second of two \par in a row makes an
// empty paragraph instead of overwriting the properties of the one before.
void Reader::breakParagraph()
{
    flushBytes();
    flushText();
    startBlockIfPending();
    finishParagraph(st().para);
    lastPara_ = st().para;
    blockPending_ = true;
}

void Reader::placePicture(const QImage &image, QSize shown, bool placeholder)
{
    // A picture without a known size leaves nothing in the text.
    if (shown.isEmpty())
        return;
    // The text before the picture has to be in the paragraph first, or the picture would come
    // before it.
    flushBytes();
    flushText();
    startBlockIfPending();
    PictureEntry e;
    if (placeholder) {
        // Placeholders share one name and with it one resource. Decoded pictures are numbered from
        // 1 in the order of the text.
        e.name = QStringLiteral("%1:placeholder").arg(QLatin1String(kPictureScheme));
        e.placeholder = true;
    } else {
        e.name = QStringLiteral("%1:%2").arg(QLatin1String(kPictureScheme)).arg(++pictureCount_);
        e.image = image;
        ++result_.pictures;
    }
    e.shown = shown;
    Piece piece;
    piece.picture = int(out_.pictures.size());
    out_.pictures.push_back(std::move(e));
    out_.paragraphs.back().pieces.push_back(std::move(piece));
    lastPara_ = st().para;
}

void Reader::endPicture()
{
    if (nibble_ >= 0) // a lone hex digit at the end counts as its high half
        pict_.data.append(char(nibble_ << 4));
    nibble_ = -1;
    // The limit is the smaller of the one for a single picture and what is left for the document.
    // At 0 decodePicture returns a null image, so the pictures after that become placeholders.
    const qint64 budget = std::min(opt_.maxPicturePixels, pixelBudget_);
    QImage image = cachedDecode(pict_, budget);
    if (!image.isNull()) {
        // A picture of 1000 by 800 takes 800,000 from what the later ones may use.
        pixelBudget_ -= qint64(image.width()) * image.height();
        placePicture(image, shownSize(pict_, image, kMaxShown), false);
    } else {
        // Kept as an empty box of its declared size, when it declares one.
        ++result_.placeholders;
        placePicture({}, shownSize(pict_, {}, kMaxPlaceholder), true);
    }
    pict_ = PictureData();
}

void Reader::pictByte(char c)
{
    int v;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return; // blanks and line breaks between the digits
    // Two digits make one byte: "4" waits in nibble_, then "d" completes 0x4D. Since the half is
    // kept in a member, line breaks and calls may come between the two.
    if (nibble_ < 0) {
        nibble_ = v;
    } else {
        pict_.data.append(char((nibble_ << 4) | v));
        nibble_ = -1;
    }
}

void Reader::fontTableText(char c)
{
    if (c == ';') {
        // The first entry for a font number wins; a later one with the same number is dropped.
        if (tableFont_ >= 0 && !fonts_.contains(tableFont_)) {
            FontEntry e;
            e.codePage = tableCharset_ >= 0 ? charsetCodePage(tableCharset_) : 0;
            // The name was gathered as raw bytes because it is written in the font's own code
            // page, which is known once \fcharset has been read.
            e.name = conv_.decode(tableName_, e.codePage > 0 ? e.codePage : docCodePage_).trimmed();
            fonts_.insert(tableFont_, e);
            // Tells textByte that the code page it looked up may be out of date.
            ++tables_;
        }
        tableName_.clear();
        tableFont_ = -1;
        tableCharset_ = -1;
        return;
    }
    // Caps the name at 256 bytes, so an entry that lacks its ";" cannot gather without end.
    if (tableFont_ >= 0 && tableName_.size() < 256)
        tableName_.append(c);
}

void Reader::colourTableText(char c)
{
    if (c != ';')
        return;
    // Each ";" ends one entry, whether or not it names a colour. In ";\red255\green0\blue0;" entry
    // 0 is invalid, the automatic colour, and entry 1 is red.
    colours_.push_back(colourSet_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colourSet_ = false;
}

void Reader::openGroup()
{
    // The held bytes belong to the group that is current now, and appendText reads its paragraph
    // state through st(), so they are decoded before the stack changes.
    flushBytes();
    // Groups past the cap are counted and their content is dropped. The count lets closeGroup pair
    // their braces without popping a state that belongs to an outer group.
    if (overDepth_ > 0 || int(stack_.size()) >= opt_.maxDepth) {
        ++overDepth_;
        result_.depthCapped = true;
        return;
    }
    // The copy is made before push_back, which may move the elements of the stack.
    GroupState s = stack_.empty() ? GroupState() : stack_.back();
    stack_.push_back(s);
    ignorable_ = false;
}

void Reader::closeGroup()
{
    flushBytes();
    ucSkip_ = 0;
    ignorable_ = false;
    if (overDepth_ > 0) {
        --overDepth_;
        return;
    }
    if (stack_.empty())
        return;
    // Runs before the pop, so placePicture still finds the paragraph state of the picture's group
    // in st().
    if (int(stack_.size()) == pictDepth_) {
        pictDepth_ = -1;
        endPicture();
    }
    const Dest closing = stack_.back().dest;
    // Also runs for the inner groups of the table. After an entry that had its ";", tableFont_ is
    // -1 and nothing is added twice.
    if (closing == Dest::FontTable)
        fontTableText(';'); // a last entry without its ";"
    stack_.pop_back();
}

void Reader::takeBin(qint64 count)
{
    // A count beyond the end of the input is cut to what is left and reported in the result, so a
    // damaged \bin ends the read instead of overrunning it.
    const qint64 left = in_.size() - pos_;
    if (count > left) {
        result_.binTruncated = true;
        count = left;
    }
    if (count < 0)
        count = 0;
    // Outside a picture the bytes are dropped but still passed over: raw data may contain braces
    // and backslashes, which must not be read as RTF.
    if (!stack_.empty() && st().dest == Dest::Pict && overDepth_ == 0 && pictDepth_ > 0)
        pict_.data.append(in_.data() + pos_, qsizetype(count));
    pos_ += qsizetype(count);
}

void Reader::controlWord()
{
    // Letters, an optional signed number, one optional blank delimiter.
    const qsizetype start = pos_;
    while (!atEnd() && pos_ - start < 32 && ((peek() >= 'a' && peek() <= 'z') || (peek() >= 'A' && peek() <= 'Z')))
        ++pos_;
    const QByteArrayView name(in_.data() + start, pos_ - start);
    bool neg = false, hasParam = false;
    qint64 value = 0;
    if (!atEnd() && peek() == '-') {
        neg = true;
        ++pos_;
    }
    int digits = 0;
    while (!atEnd() && peek() >= '0' && peek() <= '9') {
        // Takes the first ten digits, which 64 bits hold with ease, and passes over the rest, so a
        // long number cannot overflow.
        if (digits < 10)
            value = value * 10 + (peek() - '0');
        ++digits;
        ++pos_;
        hasParam = true;
    }
    if (!atEnd() && peek() == ' ')
        ++pos_;
    if (neg)
        value = -value;
    // The lower bound is one above INT_MIN, so that the negated parameter is still an int.
    const int param = clampInt(value, INT_MIN + 1, INT_MAX);
    // Handled before word(), which returns early in skipped and too deep groups; the raw bytes
    // have to be jumped over there as well.
    if (name == "bin") {
        // Raw bytes follow; in the middle of a \uN fallback they are one character.
        skipFallback();
        takeBin(hasParam ? value : 0);
        return;
    }
    word(name, hasParam, param);
}

void Reader::controlSymbol(char c)
{
    if (c == '\'') {
        int v = 0, n = 0;
        // Takes up to two hex digits and stops at the first other character, which stays in the
        // input. They are read before skipFallback is asked, so a dropped \'xx goes as a whole.
        while (n < 2 && !atEnd()) {
            const char h = peek();
            int d;
            if (h >= '0' && h <= '9')
                d = h - '0';
            else if (h >= 'a' && h <= 'f')
                d = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                d = h - 'A' + 10;
            else
                break;
            v = v * 16 + d;
            ++n;
            ++pos_;
        }
        if (skipFallback() || n == 0)
            return;
        // In groups past the depth cap, and outside all groups, the byte is read but not used.
        if (overDepth_ > 0 || stack_.empty())
            return;
        switch (st().dest) {
        case Dest::Text: textByte(char(v)); break;
        case Dest::FontTable: fontTableText(char(v)); break;
        default: break;
        }
        return;
    }
    if (skipFallback())
        return;
    if (overDepth_ > 0 || stack_.empty())
        return;
    if (c == '*') {
        // Stays set until the next control word takes it, or a brace clears it.
        ignorable_ = true;
        return;
    }
    const Dest d = st().dest;
    // Escaped braces and backslashes are part of a font name here.
    if (d == Dest::FontTable && (c == '\\' || c == '{' || c == '}')) {
        fontTableText(c);
        return;
    }
    if (d != Dest::Text)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': textByte(c); break;
    case '~': appendText(u"\u00A0"); break;
    case '_': appendText(u"\u2011"); break;
    case '-': break; // optional hyphen
    case '\r':
    // Of a CR LF pair the CR makes the break; run() then passes over the LF, so one line end gives
    // one paragraph.
    case '\n': breakParagraph(); break; // "\" at a line's end is a \par
    case '\t': appendText(u"\t"); break;
    default: break;
    }
}

// Acts on one control word. Words that switch the destination come first, then those that the
// current destination understands; what follows the switch is reached in document text alone. The
// order of the tests is therefore part of the behaviour.
void Reader::word(QByteArrayView w, bool hasParam, int param)
{
    if (overDepth_ > 0 || stack_.empty())
        return;
    const W id = wordId(w);
    if (id != W::u && skipFallback())
        return;
    GroupState &s = st();
    const bool ignorable = ignorable_;
    ignorable_ = false;
    // A toggle without a number turns its property on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || param != 0;

    // Destinations
    if (s.dest == Dest::Skip)
        return;
    if (id == W::fonttbl) { s.dest = Dest::FontTable; return; }
    // A later colour table replaces the one before instead of extending it.
    if (id == W::colortbl) { s.dest = Dest::ColorTable; colours_.clear(); return; }
    if (id == W::pict) {
        // pict_ holds one picture at a time, so a \pict inside another one, or inside a table, is
        // skipped with its group.
        if (s.dest == Dest::Text && pictDepth_ < 0) {
            s.dest = Dest::Pict;
            pictDepth_ = int(stack_.size());
            pict_ = PictureData();
            nibble_ = -1;
        } else {
            s.dest = Dest::Skip;
        }
        return;
    }
    if (id == W::pn) {
        s.dest = s.dest == Dest::Text ? Dest::Pn : Dest::Skip;
        return;
    }
    // Containers whose text is document text.
    if (id == W::shppict || id == W::fldrslt || id == W::result || id == W::object || id == W::field)
        return;
    // nonshppict is among these while shppict was let through above, so a picture written in both
    // forms is taken once.
    if (id == W::SkippedDestination) {
        s.dest = Dest::Skip;
        return;
    }

    switch (s.dest) {
    case Dest::FontTable:
        // A new \f starts an entry afresh and forgets the charset and name bytes of one that was
        // not finished.
        if (id == W::f && hasParam) {
            tableFont_ = param;
            tableCharset_ = -1;
            tableName_.clear();
        } else if (id == W::fcharset && hasParam) {
            tableCharset_ = param;
        } else if (id == W::cpg && hasParam && tableFont_ >= 0) {
            tableCharset_ = -1;
            // A font's own code page: kept as the charset of that code page.
            tableCharset_ = codePageCharset(param);
        } else if (ignorable) {
            s.dest = Dest::Skip;
        }
        return;
    case Dest::ColorTable:
        // The parts are limited to 0..255. A single one is enough to make the entry a colour, the
        // others staying 0.
        if (id == W::red) { red_ = clampInt(param, 0, 255); colourSet_ = true; }
        else if (id == W::green) { green_ = clampInt(param, 0, 255); colourSet_ = true; }
        else if (id == W::blue) { blue_ = clampInt(param, 0, 255); colourSet_ = true; }
        else if (ignorable) s.dest = Dest::Skip;
        return;
    case Dest::Pict:
        // The two kinds without a decoder become Unknown, which decodePicture answers with a null
        // image and endPicture with a placeholder. Sizes are limited here; bits and planes are
        // taken as given, because deviceBitmap refuses the values it does not know.
        if (id == W::pngblip) pict_.kind = PictKind::Png;
        else if (id == W::jpegblip) pict_.kind = PictKind::Jpeg;
        else if (id == W::dibitmap) pict_.kind = PictKind::Dib;
        else if (id == W::wbitmap) pict_.kind = PictKind::DeviceBitmap;
        else if (id == W::wmetafile) pict_.kind = PictKind::Wmf;
        else if (id == W::emfblip) pict_.kind = PictKind::Emf;
        else if (id == W::macpict || id == W::pmmetafile) pict_.kind = PictKind::Unknown;
        else if (id == W::picw) pict_.picw = clampInt(param, 0, 1 << 24);
        else if (id == W::pich) pict_.pich = clampInt(param, 0, 1 << 24);
        else if (id == W::picwgoal) pict_.goalw = clampInt(param, 0, 1 << 24);
        else if (id == W::pichgoal) pict_.goalh = clampInt(param, 0, 1 << 24);
        else if (id == W::picscalex) pict_.scalex = clampInt(param, 1, 10000);
        else if (id == W::picscaley) pict_.scaley = clampInt(param, 1, 10000);
        else if (id == W::wbmbitspixel) pict_.bitsPixel = param;
        else if (id == W::wbmplanes) pict_.planes = param;
        else if (id == W::wbmwidthbytes) pict_.widthBytes = clampInt(param, 0, 1 << 20);
        else if (ignorable) s.dest = Dest::Skip;
        return;
    case Dest::Pn:
        if (id == W::pnlvlblt) s.para.list = ListKind::Bullet;
        else if (id == W::pnlvlbody || id == W::pndec || id == W::pnucltr || id == W::pnlcltr || id == W::pnucrm || id == W::pnlcrm)
            s.para.list = ListKind::Number;
        else if (ignorable) s.dest = Dest::Skip;
        // The \pn group's own state is dropped at its closing brace, so the list kind has to be
        // written to the group around it to reach the paragraph.
        if (stack_.size() >= 2 && stack_[stack_.size() - 2].dest == Dest::Text)
            stack_[stack_.size() - 2].para.list = s.para.list; // the paragraph the \pn group describes
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    // Document-level words
    if (id == W::ansicpg) {
        if (hasParam && param > 0) {
            docCodePage_ = param;
            // The code page of fonts without their own has changed, so textByte must look it up
            // again.
            ++tables_;
        }
        return;
    }
    if (id == W::deff) { defaultFont_ = param; ++tables_; return; }
    if (id == W::uc) { s.uc = clampInt(param, 0, 16); return; }
    if (id == W::u) {
        // The parameter is a signed 16-bit number, so units from 0x8000 up are written as
        // negatives: -10179 + 65536 = 55357, which is 0xD83D, the first half of a surrogate pair.
        qint64 v = param;
        if (v < 0)
            v += 65536;
        if (v >= 0 && v <= 0xFFFF) {
            const QChar c{char16_t(v)};
            appendText(QStringView(&c, 1));
        }
        // Set even when the value was out of range and gave no character: its fallback is dropped
        // as well.
        ucSkip_ = s.uc;
        return;
    }

    // Text
    if (id == W::par || id == W::sect || id == W::page || id == W::row) { breakParagraph(); return; }
    // U+2028 breaks the line and stays in the same paragraph.
    if (id == W::line) { appendText(u"\u2028"); return; }
    // Together with \row, which ends a paragraph above, this turns a table into lines of cells
    // separated by tabs.
    if (id == W::tab || id == W::cell) { appendText(u"\t"); return; }
    if (id == W::emdash) { appendText(u"\u2014"); return; }
    if (id == W::endash) { appendText(u"\u2013"); return; }
    if (id == W::bullet) { appendText(u"\u2022"); return; }
    if (id == W::lquote) { appendText(u"\u2018"); return; }
    if (id == W::rquote) { appendText(u"\u2019"); return; }
    if (id == W::ldblquote) { appendText(u"\u201C"); return; }
    if (id == W::rdblquote) { appendText(u"\u201D"); return; }
    if (id == W::emspace) { appendText(u"\u2003"); return; }
    if (id == W::enspace) { appendText(u"\u2002"); return; }

    // Character format
    flushBytes();
    // The held bytes were decoded just before this, while the state was still the one they were
    // read in; appendText copies the paragraph part of it to lastPara_.
    CharState &c = s.ch;
    if (id == W::plain) { c = CharState(); return; }
    if (id == W::f) { if (hasParam) c.font = param; return; }
    // Without a number the size goes back to 24 half points, that is 12 points. The lower limit
    // keeps it at one point or more.
    if (id == W::fs) { c.halfPoints = clampInt(hasParam ? param : 24, 2, 3276); return; }
    if (id == W::b) { c.bold = on; return; }
    if (id == W::i) { c.italic = on; return; }
    if (id == W::ul || id == W::uld || id == W::uldash || id == W::uldashd || id == W::uldashdd || id == W::uldb
        || id == W::ulth || id == W::ulw || id == W::ulwave || id == W::ulhair || id == W::ulthd || id == W::ulthdash) {
        c.underline = on;
        return;
    }
    if (id == W::ulnone) { c.underline = false; return; }
    if (id == W::strike || id == W::striked) { c.strike = on; return; }
    if (id == W::v) { c.hidden = on; return; }
    if (id == W::super) { c.vertical = on ? 1 : 0; return; }
    if (id == W::sub) { c.vertical = on ? 2 : 0; return; }
    if (id == W::nosupersub) { c.vertical = 0; return; }
    if (id == W::cf) { c.fg = clampInt(param, 0, INT_MAX); return; }
    // Three words share one background, and the last one read wins.
    if (id == W::cb || id == W::highlight || id == W::chcbpat) { c.bg = clampInt(param, 0, INT_MAX); return; }

    // Paragraph format
    ParaState &p = s.para;
    // Also ends the list, since the list kind is part of the paragraph state.
    if (id == W::pard) { p = ParaState(); return; }
    if (id == W::ql) { p.align = Qt::AlignLeft; return; }
    if (id == W::qc) { p.align = Qt::AlignHCenter; return; }
    if (id == W::qr) { p.align = Qt::AlignRight; return; }
    if (id == W::qj || id == W::qd) { p.align = Qt::AlignJustify; return; }
    if (id == W::li) { p.li = clampInt(param, -32767, 32767); return; }
    if (id == W::ri) { p.ri = clampInt(param, -32767, 32767); return; }
    if (id == W::fi) { p.fi = clampInt(param, -32767, 32767); return; }
    if (id == W::sb) { p.sb = clampInt(param, 0, 32767); return; }
    if (id == W::sa) { p.sa = clampInt(param, 0, 32767); return; }
    if (id == W::sl) { p.sl = clampInt(param, -32767, 32767); return; }
    // The list tables are skipped destinations, so what the number refers to is not known here and
    // the paragraph gets a bullet.
    if (id == W::ls) { if (param > 0) p.list = ListKind::Bullet; return; }
    if (id == W::slmult) { p.slMult = on; return; }

    // An unknown destination after \* is skipped; any other unknown word is ignored.
    if (ignorable)
        s.dest = Dest::Skip;
}

// Drives the whole read and fills out_; the document is not touched here. Each turn of the loop
// takes one byte, and controlWord or controlSymbol take the rest of what belongs to it.
ReadResult Reader::run()
{
    if (!in_.startsWith("{\\rtf")) {
        // Plain text: one run in the default format.
        out_.plain = true;
        Piece piece;
        // The piece keeps format -1, which makes insertPieces use the cursor's own format.
        piece.text = conv_.decode(in_.toByteArray(), docCodePage_);
        if (!piece.text.isEmpty())
            out_.paragraphs.back().pieces.push_back(std::move(piece));
        return result_;
    }
    result_.isRtf = true;
    stack_.reserve(64);
    while (!atEnd()) {
        const char c = in_[pos_++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            if (atEnd())
                break;
            if ((peek() >= 'a' && peek() <= 'z') || (peek() >= 'A' && peek() <= 'Z')) {
                controlWord();
            } else {
                const char sym = in_[pos_++];
                controlSymbol(sym);
            }
            break;
        case '\r':
        case '\n':
            break;
        default:
            // The stack is empty again after the outermost closing brace, so bytes behind it are
            // dropped.
            if (overDepth_ > 0 || stack_.empty())
                break;
            // Comes before skipFallback, so that digits of picture data are not counted as
            // fallback characters.
            if (st().dest == Dest::Pict) {
                pictByte(c);
                break;
            }
            if (skipFallback())
                break;
            switch (st().dest) {
            case Dest::Text: textByte(c); break;
            case Dest::FontTable: fontTableText(c); break;
            case Dest::ColorTable: colourTableText(c); break;
            default: break;
            }
            break;
        }
    }
    // Closing the open groups runs their usual ends, so a picture or a font entry cut off by the
    // end of the input is still taken. Each call lowers overDepth_ or the stack by one, which ends
    // the loop.
    if (!stack_.empty() || overDepth_ > 0) {
        result_.unbalanced = true;
        while (!stack_.empty() || overDepth_ > 0)
            closeGroup();
    }
    flushBytes();
    flushText();
    // When a \par came last, its paragraph already has its properties and lastPara_ is not needed.
    if (!blockPending_)
        finishParagraph(lastPara_);
    return result_;
}

} // namespace

namespace {

// Puts paragraphs into the document through one cursor, as a reading of the
// whole text from its start does.
class Builder {
public:
    Builder(QTextDocument &doc, const ReadContent &c) : doc_(doc), c_(c), cursor_(&doc) {}
    QTextCursor &cursor() { return cursor_; }
    void insertPieces(const Paragraph &p);
    void finish(const Paragraph &p); // its block format and list

private:
    QTextDocument &doc_;
    const ReadContent &c_;
    QTextCursor cursor_;
    QTextList *list_ = nullptr;
    ListKind listKind_ = ListKind::None;
};

void Builder::insertPieces(const Paragraph &p)
{
    for (const Piece &piece : p.pieces) {
        if (piece.picture < 0) {
            // Format -1 occurs in plain text, which has no entry in formats.
            if (piece.format >= 0)
                cursor_.insertText(piece.text, c_.formats[size_t(piece.format)]);
            else
                cursor_.insertText(piece.text);
            continue;
        }
        const PictureEntry &e = c_.pictures[size_t(piece.picture)];
        const QUrl url(e.name);
        if (!e.placeholder) {
            doc_.addResource(QTextDocument::ImageResource, url, e.image);
        } else if (!doc_.resource(QTextDocument::ImageResource, url).isValid()) {
            // One transparent pixel serves all placeholders; the width and height of the image
            // format stretch it to the declared size. It is added once per document.
            QImage empty(1, 1, QImage::Format_ARGB32);
            empty.fill(Qt::transparent);
            doc_.addResource(QTextDocument::ImageResource, url, empty);
        }
        QTextImageFormat f;
        f.setName(e.name);
        f.setWidth(e.shown.width());
        f.setHeight(e.shown.height());
        cursor_.insertImage(f);
    }
}

void Builder::finish(const Paragraph &para)
{
    const ParaState &p = para.para;
    // Comes before the list: membership is part of the block format, and setting the format
    // afterwards would take the block out of its list.
    cursor_.setBlockFormat(blockFormat(p));
    if (p.list != ListKind::None) {
        // Neighbouring paragraphs of the same kind join one list, so the numbers run on. A change
        // of kind starts a new list.
        if (list_ && listKind_ == p.list) {
            list_->add(cursor_.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(p.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            lf.setIndent(0);
            list_ = cursor_.createList(lf);
            listKind_ = p.list;
        }
    } else {
        // A paragraph outside a list ends it, and a numbered one after it begins again at 1.
        list_ = nullptr;
        listKind_ = ListKind::None;
    }
}

void buildAll(QTextDocument &doc, const ReadContent &c)
{
    doc.clear();
    Builder b(doc, c);
    // Plain text is one Paragraph, but insertText breaks it into blocks at its line ends.
    // Paragraphs and blocks then do not match by number, which is why update() does not patch such
    // a document.
    if (c.plain) {
        b.insertPieces(c.paragraphs.front());
        return;
    }
    b.cursor().beginEditBlock(); // one change for the document's layout, not one a run
    for (size_t k = 0; k < c.paragraphs.size(); ++k) {
        // An empty document already has its first block.
        if (k > 0)
            b.cursor().insertBlock();
        b.insertPieces(c.paragraphs[k]);
        b.finish(c.paragraphs[k]);
    }
    b.cursor().endEditBlock();
}

bool sameFormat(const ReadContent &a, int fa, const ReadContent &b, int fb)
{
    // Format numbers belong to their own read, so the keys behind them are compared, not the
    // numbers; -1 equals just -1.
    if (fa < 0 || fb < 0)
        return fa == fb;
    return a.keys[size_t(fa)] == b.keys[size_t(fb)];
}

bool samePiece(const ReadContent &a, const Piece &pa, const ReadContent &b, const Piece &pb)
{
    if (pa.picture >= 0 || pb.picture >= 0)
        return pa.picture >= 0 && pb.picture >= 0 && a.pictures[size_t(pa.picture)] == b.pictures[size_t(pb.picture)];
    return pa.text == pb.text && sameFormat(a, pa.format, b, pb.format);
}

// The piece whose format a block started after paragraph k takes (the last
// character before it); null when there is none (the document's first block).
const Piece *tailOf(const ReadContent &c, size_t k)
{
    // Counts down from k to 0 without letting the unsigned index go below zero. Paragraphs without
    // pieces are passed over, as they hold no character to take a format from.
    for (size_t i = k + 1; i-- > 0;)
        if (!c.paragraphs[i].pieces.empty())
            return &c.paragraphs[i].pieces.back();
    return nullptr;
}

bool sameTail(const ReadContent &a, const Piece *ta, const ReadContent &b, const Piece *tb)
{
    if (!ta || !tb)
        return ta == tb;
    if (ta->picture >= 0 || tb->picture >= 0)
        return ta->picture >= 0 && tb->picture >= 0 && a.pictures[size_t(ta->picture)] == b.pictures[size_t(tb->picture)];
    return sameFormat(a, ta->format, b, tb->format);
}

// Paragraph i of a and j of b make the same block: the same pieces, the same
// block format and the same character format before them.
bool sameBlock(const ReadContent &a, size_t i, const ReadContent &b, size_t j)
{
    const Paragraph &pa = a.paragraphs[i], &pb = b.paragraphs[j];
    if (!(pa.para == pb.para) || pa.pieces.size() != pb.pieces.size())
        return false;
    for (size_t k = 0; k < pa.pieces.size(); ++k)
        if (!samePiece(a, pa.pieces[k], b, pb.pieces[k]))
            return false;
    // An empty paragraph shows why this is compared: its own pieces and properties may be equal
    // while the text before it changed size, and with it the height of the empty line.
    return sameTail(a, i > 0 ? tailOf(a, i - 1) : nullptr, b, j > 0 ? tailOf(b, j - 1) : nullptr);
}

// Looks at from up to, but not including, to.
bool listed(const ReadContent &c, size_t from, size_t to)
{
    for (size_t k = from; k < to; ++k)
        if (c.paragraphs[k].para.list != ListKind::None)
            return true;
    return false;
}

// Replaces the blocks of `was` that differ from those of `now` in the
// document that shows `was`; false when it cannot (lists), the document is
// then as before.
bool replaceChanged(QTextDocument &doc, const ReadContent &was, const ReadContent &now, ReadChange &change)
{
    const size_t n = was.paragraphs.size(), m = now.paragraphs.size();
    size_t p = 0;
    // p becomes the number of equal paragraphs at the start.
    while (p < n && p < m && sameBlock(was, p, now, p))
        ++p;
    if (p == n && p == m) {
        change = {false, 0, 0, 0};
        return true;
    }
    size_t s = 0;
    // s counts the equal ones at the end and stays within what p left over, so no paragraph is
    // counted on both sides. From A B C to A X C, p and s are both 1.
    while (s < n - p && s < m - p && sameBlock(was, n - 1 - s, now, m - 1 - s))
        ++s;
    // Both sides of the change hold at least one block.
    if (p + s == n || p + s == m) {
        // From A C to A B C, p = 1 and s = 1 leave no old block to write into. Giving up C (s = 0)
        // makes the step replace C by B and C. With s at 0 the paragraph is taken from the front
        // instead, where p is at least 1.
        if (s > 0)
            --s;
        else
            --p; // p == n or p == m, and both hold a block
    }
    const size_t q = n - s, r = m - s;
    // The paragraph before the change is looked at too: new list items might have to join its
    // list, and a fresh Builder does not know lists that are already in the document.
    const size_t before = p > 0 ? p - 1 : 0;
    if (listed(was, before, q) || listed(now, before, r))
        return false;

    Builder b(doc, now);
    QTextCursor &c = b.cursor();
    c.beginEditBlock();
    // The text of blocks p..q-1 goes, and block p stays, empty.
    const QTextBlock first = doc.findBlockByNumber(int(p));
    const QTextBlock last = doc.findBlockByNumber(int(q - 1));
    // Stops before the last block's own separator, so one block is left. For "ab" and "cde", from
    // is 0 and to is 3 + 4 - 1 = 6: both texts and the separator between them go.
    const int from = first.position(), to = last.position() + last.length() - 1;
    c.setPosition(from);
    if (to > from) {
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // The first new paragraph goes into the emptied block p; a block is inserted for each one
    // after it.
    for (size_t k = p; k < r; ++k) {
        if (k > p)
            c.insertBlock();
        b.insertPieces(now.paragraphs[k]);
        b.finish(now.paragraphs[k]);
    }
    c.endEditBlock();
    // The first changed block, the number of old blocks taken out and the number of new ones put
    // in their place.
    change = {false, int(p), int(q - p), int(r - p)};
    return true;
}

} // namespace

ReadMemo::ReadMemo() = default;
ReadMemo::~ReadMemo() = default;

// Forgets the last read, so the next update() builds the whole document.
void ReadMemo::clear()
{
    content_.reset();
    doc_ = nullptr;
    change_ = ReadChange();
}

ReadResult read(QByteArrayView rtf, QTextDocument &doc, const ReadOptions &options)
{
    // A fresh memo holds no content, so update() has nothing to compare with and builds
    // everything.
    ReadMemo memo;
    return update(rtf, doc, memo, options);
}

// Reads the whole text each time and saves on the document instead: blocks that stayed equal keep
// their place and layout. The memo describes the document as this call leaves it, so the same memo
// and document belong together from one call to the next.
ReadResult update(QByteArrayView rtf, QTextDocument &doc, ReadMemo &memo, const ReadOptions &options)
{
    auto now = std::make_shared<ReadContent>();
    Reader reader(rtf, *now, options);
    const ReadResult result = reader.run();
    // Points into the memo's content, which therefore must not be replaced before replaceChanged
    // is done with it.
    const ReadContent *was = memo.doc_ == &doc ? memo.content_.get() : nullptr;
    // Only a document that shows what the memo holds, keeps no undo history
    // (it would keep every change) and is not plain text takes the change.
    const bool shows = was && !was->plain && !now->plain && !doc.isUndoRedoEnabled()
                       && doc.blockCount() == int(was->paragraphs.size()) && doc.revision() == memo.revision_
                       && doc.characterCount() == memo.characters_;
    ReadChange change;
    // A change that cannot be patched ends in the same document by way of a full build, and
    // change_ goes back to its default.
    if (!shows || !replaceChanged(doc, *was, *now, change)) {
        buildAll(doc, *now);
        change = ReadChange();
    }
    memo.change_ = change;
    memo.content_ = std::move(now);
    memo.doc_ = &doc;
    // Taken after the edits. An edit made elsewhere moves the revision on, and the next update()
    // then builds afresh instead of patching blocks that are no longer what the memo says.
    memo.revision_ = doc.revision();
    memo.characters_ = doc.characterCount();
    return result;
}

} // namespace qm::rtf
