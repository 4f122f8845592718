// Fuzz target of the log box's loader: any bytes, as rich text or as text,
// into the coloured runs; what the box shows gives the same text back, and
// saved as rich text it opens again to the same runs.
#include "net/controller/logtab.h"

#include "render/rtf/rtf.h"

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

namespace {

void fail(const char *why)
{
    std::fprintf(stderr, "logbox_fuzz: %s\n", why);
    std::abort();
}

} // namespace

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
    for (const QChar end : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator),
                            QChar(0xFDD0), QChar(0xFDD1)})
        expect.replace(end, QChar(u'\n'));
    expect.remove(QChar::ObjectReplacementCharacter);
    QString got = shown.plain();
    got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (got != expect)
        fail("the shown log differs from what was loaded");
    // Saved as rich text and opened again: the same text in the same colours.
    QTextDocument saved;
    shown.toDocument(saved);
    const LogText again = Log_FromBytes(qm::rtf::write(saved));
    if (again.plain() != shown.plain())
        fail("the log saved as rich text reads back to another text");
    if (again.runs != shown.runs)
        fail("the log saved as rich text reads back in other colours");
    return 0;
}
