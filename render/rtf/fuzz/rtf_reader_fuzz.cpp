// Fuzz target of the RTF reader: any bytes read into a document within the
// limits; what was read is written back, and the written RTF reads again to
// the same text, also when it replaces the document's changed paragraphs.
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
    // The written RTF put into the first document in place of what it holds
    // (its changed paragraphs only) gives the text of a full read, and so
    // does the input put back.
    doc.setUndoRedoEnabled(false);
    qm::rtf::ReadMemo memo;
    qm::rtf::update(bytes, doc, memo);
    qm::rtf::update(written, doc, memo);
    if (doc.toPlainText() != again.toPlainText() || doc.blockCount() != again.blockCount()) {
        std::fprintf(stderr, "rtf_reader_fuzz: the written RTF put in place differs from a full read\n");
        std::abort();
    }
    qm::rtf::update(bytes, doc, memo);
    if (doc.toPlainText() != text) {
        std::fprintf(stderr, "rtf_reader_fuzz: the input put back differs from a full read\n");
        std::abort();
    }
    return 0;
}
