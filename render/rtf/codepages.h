#pragma once
// Code page conversion for one read or write of rich text: RTF names a
// Windows code page per document (\ansicpg) and per font (\fcharset), so the
// converters are opened as the text asks for them and closed at the end.

#include <QByteArray>
#include <QString>

#include <iconv.h>
#include <vector>

namespace qm::rtf {

// Windows code page of an RTF \fcharset value; 0 when the charset names none
// (the document's code page applies).
int charsetCodePage(int charset);
// The \fcharset value of a Windows code page (1, "default", when none fits).
int codePageCharset(int codePage);

class Converters {
public:
    Converters() = default;
    Converters(const Converters &) = delete;
    Converters &operator=(const Converters &) = delete;
    ~Converters();

    // Bytes in the code page to text; a sequence that is not valid gives "?".
    QString decode(const QByteArray &bytes, int codePage);
    // One character (one or two UTF-16 units) in the code page; empty when the
    // code page lacks it.
    QByteArray encode(QStringView ch, int codePage);

private:
    struct Pair {
        int codePage;
        iconv_t to;   // UTF-16LE -> code page
        iconv_t from; // code page -> UTF-16LE
    };
    Pair *open(int codePage);
    std::vector<Pair> pairs_;
};

} // namespace qm::rtf
