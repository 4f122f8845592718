// The RTF writer: a header with the code page and the font and colour tables,
// then each block as one paragraph and each fragment as one run.
#include "render/rtf/codepages.h"
#include "render/rtf/rtf.h"

#include "platform/codepage.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace qm::rtf {

namespace {

// RTF measures in twips, 1440 to the inch, so at 96 pixels an inch one pixel is 15 twips. 10.5 px
// gives 157.5, which rounds away from zero to 158.
int twips(qreal px) { return int(std::lround(px * 15.0)); }

// The document's own family property wins, then the first font family of the format, then the
// default font, so a run ends up with some entry of the font table.
QString familyOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    const QString named = f.stringProperty(DocumentFamilyProperty);
    if (!named.isEmpty())
        return named;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return doc.defaultFont().family();
}

// One Writer serves one document. Indexes into fonts_ and colours_ are already in the body text
// when the tables are printed, so the two lists may only be appended to, never sorted or trimmed.
class Writer {
public:
    Writer(const QTextDocument &doc, const WriteOptions &opt) : doc_(doc), pictures_(opt.pictures)
    {
        codePage_ = opt.codePage > 0 ? opt.codePage : qm::cp::codePage();
        if (codePage_ == 65001)
            codePage_ = 1252; // RTF bytes are never UTF-8: the rest goes as \uN
    }

    QByteArray run();

private:
    // The position in fonts_ is the number after \f. A new family is appended on first use, so
    // asking also changes the table.
    int fontIndex(const QString &family)
    {
        int i = int(fonts_.indexOf(family));
        if (i < 0) {
            i = int(fonts_.size());
            fonts_.append(family);
        }
        return i;
    }
    int colourIndex(const QColor &c)
    {
        // Alpha is masked off, so two colours that differ only in opacity share one entry.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        int i = int(colours_.indexOf(rgb));
        if (i < 0) {
            i = int(colours_.size());
            colours_.append(rgb);
        }
        return i + 1; // 0 is the automatic colour
    }
    void text(QStringView s, QByteArray &out);
    void paragraph(const QTextBlock &block, QByteArray &out);
    void run(const QTextCharFormat &f, QByteArray &out);
    void picture(const QTextImageFormat &f, QByteArray &out);
    QImage imageOf(const QString &name) const;

    // Held by reference: the document has to outlive the writer.
    const QTextDocument &doc_;
    PictureCache *pictures_ = nullptr;
    int codePage_ = 936;
    Converters conv_;
    QStringList fonts_;
    QList<QRgb> colours_;
    QHash<char32_t, QByteArray> encoded_; // characters converted so far (empty: written as \uN)
};

void Writer::text(QStringView s, QByteArray &out)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out.append('\\').append(char(u));
        } else if (u == u'\t') {
            // The space ends the control word and is not printed; without it a following letter
            // would be read as part of the word.
            out.append("\\tab ");
        } else if (u == 0x2028) {
            // U+2028 is the line separator that Qt keeps for a soft break inside a block.
            out.append("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else if (u < 0x20 || u == 0xFFFC) {
            // Control characters have no place in the text, and object placeholders are drawn by
            // paragraph() as pictures. The tab is below 0x20 too, so its test has to come earlier.
            continue;
        } else {
            // A proper surrogate pair is handled as one character of two units; a lone surrogate
            // counts as one unit.
            const qsizetype n = (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
            const QStringView ch = s.sliced(i, n);
            const char32_t key = n == 2 ? QChar::surrogateToUcs4(s[i], s[i + 1]) : char32_t(u);
            auto known = encoded_.constFind(key);
            if (known == encoded_.constEnd()) {
                // Failures are stored as well, as empty bytes, so a character is converted once
                // per document however often it occurs.
                QByteArray found = conv_.encode(ch, codePage_);
                if (!found.isEmpty() && conv_.decode(found, codePage_) != ch)
                    found.clear(); // a mapping that does not come back: \uN keeps the character
                known = encoded_.insert(key, found);
            }
            const QByteArray &bytes = *known;
            if (!bytes.isEmpty()) {
                for (char b : bytes) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    // The cast keeps bytes above 0x7F from becoming negative indexes into kHex.
                    // Byte 0xC4 is written as \'c4.
                    const auto v = static_cast<unsigned char>(b);
                    out.append("\\'").append(kHex[v >> 4]).append(kHex[v & 15]);
                }
            } else {
                for (qsizetype k = 0; k < n; ++k)
                    out.append("\\u").append(QByteArray::number(qint16(s[i + k].unicode()))).append('?');
            }
            i += n - 1;
        }
    }
}

// A resource may be stored as an image, a pixmap or encoded bytes. For other types the result is a
// null image, which picture() leaves out.
QImage Writer::imageOf(const QString &name) const
{
    const QVariant v = doc_.resource(QTextDocument::ImageResource, QUrl(name));
    if (v.typeId() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.typeId() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QByteArray)
        return QImage::fromData(v.toByteArray());
    return {};
}

void Writer::picture(const QTextImageFormat &f, QByteArray &out)
{
    const QImage image = imageOf(f.name());
    if (image.isNull())
        return;
    PictureCache::Entry *kept = nullptr;
    if (pictures_) {
        // The entry is created if absent and marked before anything can fail, so write() keeps it.
        kept = &pictures_->entries[f.name()];
        kept->used = true;
        // The name alone is not enough, since the resource behind it may have been replaced; a
        // different cacheKey discards the stored hex.
        if (kept->key != image.cacheKey() || kept->png.isEmpty()) {
            kept->key = image.cacheKey();
            kept->png.clear();
        }
    }
    QByteArray hex = kept ? kept->png : QByteArray();
    if (hex.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        if (!writer.write(image))
            return;
        buffer.close();
        hex = png.toHex();
        if (kept)
            kept->png = hex;
    }
    // A format without a size shows the image at its own pixel size. An image 200 pixels wide
    // shown at 100 gets \picw200 but \picwgoal1500, as the goal is in twips.
    const qreal w = f.width() > 0 ? f.width() : image.width();
    const qreal h = f.height() > 0 ? f.height() : image.height();
    out.append("{\\pict\\pngblip\\picw").append(QByteArray::number(image.width()));
    out.append("\\pich").append(QByteArray::number(image.height()));
    out.append("\\picwgoal").append(QByteArray::number(twips(w)));
    out.append("\\pichgoal").append(QByteArray::number(twips(h)));
    out.append("\r\n");
    // Lines of 128 digits hold 64 bytes each; the minimum cuts the last one short.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out.append(hex.constData() + i, std::min<qsizetype>(128, hex.size() - i)).append("\r\n");
    out.append('}');
}

void Writer::run(const QTextCharFormat &f, QByteArray &out)
{
    // \plain clears the character formatting of the run before, so each run has to state all of
    // its own.
    out.append("\\plain\\f").append(QByteArray::number(fontIndex(familyOf(f, doc_))));
    qreal pt = f.fontPointSize();
    // A font set in pixels reports no point size, hence the second fallback to 12.
    if (pt <= 0)
        pt = doc_.defaultFont().pointSizeF() > 0 ? doc_.defaultFont().pointSizeF() : 12;
    // \fs counts half points: 10.5 pt becomes \fs21.
    out.append("\\fs").append(QByteArray::number(int(std::lround(pt * 2))));
    if (f.fontWeight() >= QFont::DemiBold)
        out.append("\\b");
    if (f.fontItalic())
        out.append("\\i");
    if (f.fontUnderline())
        out.append("\\ul");
    if (f.fontStrikeOut())
        out.append("\\strike");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out.append("\\super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out.append("\\sub");
    // A format without a brush writes no \cf, which leaves the automatic colour in place.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        out.append("\\cf").append(QByteArray::number(colourIndex(f.foreground().color())));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        out.append("\\highlight").append(QByteArray::number(colourIndex(f.background().color())));
    out.append(' ');
}

void Writer::paragraph(const QTextBlock &block, QByteArray &out)
{
    const QTextBlockFormat f = block.blockFormat();
    out.append("\\pard");
    if (QTextList *list = block.textList()) {
        const auto style = list->format().style();
        const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
                            || style == QTextListFormat::ListSquare;
        // The \* groups may be skipped by readers that do not know them; \pntext gives such
        // readers a plain bullet. List styles other than the three bullets are written as decimal
        // numbers.
        out.append(bullet ? "{\\pntext\\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\u8226?}}"
                          : "{\\*\\pn\\pnlvlbody\\pndec\\pnindent0{\\pntxta.}}");
    }
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        out.append("\\qj");
    else if (a & Qt::AlignHCenter)
        out.append("\\qc");
    else if (a & Qt::AlignRight)
        out.append("\\qr");
    else
        out.append("\\ql");
    // Zero is left out because \pard has already reset these values.
    auto num = [&](const char *word, int v) {
        if (v != 0)
            out.append(word).append(QByteArray::number(v));
    };
    num("\\li", twips(f.leftMargin()));
    num("\\ri", twips(f.rightMargin()));
    num("\\fi", twips(f.textIndent()));
    num("\\sb", twips(f.topMargin()));
    num("\\sa", twips(f.bottomMargin()));
    // \sl with \slmult1 counts 240 for single spacing, so 150 percent becomes 360. With \slmult0
    // it is in twips: negative means exactly that height, positive at least that height.
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (f.lineHeight() > 0)
            out.append("\\sl").append(QByteArray::number(int(std::lround(f.lineHeight() * 2.4)))).append("\\slmult1");
        break;
    case QTextBlockFormat::FixedHeight:
        if (f.lineHeight() > 0)
            out.append("\\sl-").append(QByteArray::number(twips(f.lineHeight()))).append("\\slmult0");
        break;
    case QTextBlockFormat::MinimumHeight:
        if (f.lineHeight() > 0)
            out.append("\\sl").append(QByteArray::number(twips(f.lineHeight()))).append("\\slmult0");
        break;
    default: break;
    }
    out.append(' ');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            // One fragment may hold several pictures of the same format.
            for (QChar c : frag.text())
                if (c == QChar::ObjectReplacementCharacter)
                    picture(img, out);
            continue;
        }
        run(cf, out);
        text(frag.text(), out);
    }
    out.append("\\par\r\n");
}

// The body is built first because writing it fills the font and colour tables that must stand
// before it in the output. The default font is registered ahead of it, so that it gets index 0,
// the one \deff0 names.
QByteArray Writer::run()
{
    fontIndex(doc_.defaultFont().family());
    QByteArray body;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
        paragraph(b, body);

    QByteArray out = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(codePage_) + "\\deff0\\uc1";
    out.append("{\\fonttbl");
    const int charset = codePageCharset(codePage_);
    for (int i = 0; i < fonts_.size(); ++i) {
        out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset").append(QByteArray::number(charset)).append(' ');
        QString name = fonts_[i];
        // A semicolon ends a font name in the table, so one inside the name would cut it short.
        name.remove(u';');
        text(name, out);
        out.append(";}");
    }
    out.append('}');
    if (!colours_.isEmpty()) {
        // The empty first entry is the automatic colour, which is why colourIndex() counts from 1.
        out.append("{\\colortbl ;");
        for (QRgb c : colours_)
            out.append("\\red").append(QByteArray::number(qRed(c))).append("\\green").append(QByteArray::number(qGreen(c)))
                .append("\\blue").append(QByteArray::number(qBlue(c))).append(';');
        out.append('}');
    }
    out.append("\r\n\\viewkind4\r\n");
    out.append(body);
    out.append("}\r\n");
    return out;
}

} // namespace

// The picture cache is swept by marks: all entries are cleared, the writer marks those it meets,
// and the rest are removed afterwards. A cache therefore suits one document; writing another with
// it drops the first one's pictures.
QByteArray write(const QTextDocument &doc, const WriteOptions &options)
{
    if (options.pictures)
        for (PictureCache::Entry &e : options.pictures->entries)
            e.used = false;
    Writer writer(doc, options);
    QByteArray out = writer.run();
    if (options.pictures)
        options.pictures->entries.removeIf([](const auto &it) { return !it.value().used; });
    return out;
}

} // namespace qm::rtf
