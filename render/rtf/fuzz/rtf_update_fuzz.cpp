// Fuzz target of the rich-text reader's update in place: any bytes read in
// full, written, and the written RTF put into the first document in place of
// what it holds (its changed paragraphs only) must give the text of a full
// read, and so must the input put back.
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
    // The first update reads in full and keeps its memo.
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    qm::rtf::ReadMemo memo;
    const qm::rtf::ReadResult r = qm::rtf::update(bytes, doc, memo);
    if (!r.isRtf)
        return 0;
    // A full read of the written RTF gives the same text (rtf_reader_fuzz).
    const QString text = doc.toPlainText();
    const int blocks = doc.blockCount();
    const QByteArray written = qm::rtf::write(doc);
    // The written RTF put into the document in place of what it holds (its
    // changed paragraphs only) gives the text of a full read, and so does
    // the input put back.
    qm::rtf::update(written, doc, memo);
    if (doc.toPlainText() != text || doc.blockCount() != blocks) {
        std::fprintf(stderr, "rtf_update_fuzz: the written RTF put in place differs from a full read\n");
        std::abort();
    }
    qm::rtf::update(bytes, doc, memo);
    if (doc.toPlainText() != text) {
        std::fprintf(stderr, "rtf_update_fuzz: the input put back differs from a full read\n");
        std::abort();
    }
    return 0;
}
