// Fuzz target of the RTF reader: any bytes read into a document within the
// limits; what was read is written back, and the written RTF reads again to
// the same text. (The update in place has a target of its own,
// rtf_update_fuzz.)
#include "render/rtf/rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Documents and images need the Gui application (offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    const qm::rtf::ReadResult r = qm::rtf::read(bytes, doc);
    if (!r.isRtf)
        return 0;
    const QString text = doc.toPlainText();
    const QByteArray written = qm::rtf::write(doc);
    QTextDocument again;
    const qm::rtf::ReadResult r2 = qm::rtf::read(written, again);
    if (!r2.isRtf || r2.unbalanced || r2.depthCapped || r2.binTruncated) {
        std::fprintf(stderr, "rtf_reader_fuzz: written RTF does not read cleanly\n");
        std::abort();
    }
    if (again.toPlainText() != text) {
        std::fprintf(stderr, "rtf_reader_fuzz: written RTF reads to another text\n");
        std::abort();
    }
    return 0;
}
