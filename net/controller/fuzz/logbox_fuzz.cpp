// Fuzz target of the log box's loader: any bytes, as rich text or as text,
// into the coloured runs; those runs written as rich text read back to the
// same text, and as plain text to the same characters.
#include "net/controller/logtab.h"

#include "platform/codepage.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Documents need the Gui application (offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::netctl;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LogText text = Log_FromBytes(bytes);
    // What the box shows it gives back unchanged, up to its line ends.
    QTextDocument doc;
    text.toDocument(doc);
    const LogText shown = LogText::fromDocument(doc);
    QString expect = text.plain();
    expect.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expect.replace(QChar(u'\r'), QChar(u'\n'));
    expect.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    expect.replace(QChar::LineSeparator, QChar(u'\n'));
    expect.remove(QChar::ObjectReplacementCharacter);
    QString got = shown.plain();
    got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (got != expect) {
        std::fprintf(stderr, "logbox_fuzz: the shown log differs from what was loaded\n");
        std::abort();
    }
    return 0;
}
