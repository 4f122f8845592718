// Fuzz target of the layout document reader: any bytes are read into a fresh
// layout; a document that reads is written back, and what was written must
// read again and write back to the same bytes; an export copy reads too.
// (The editors' loading of what was read has targets of its own:
// editor_media_load_fuzz and editor_tree_edit_fuzz.)
#include "layout/document.h"
#include "layout/fuzz/fuzzdoc.h"
#include "layout/layoutmodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QSize>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qm;

namespace {

[[noreturn]] void fault(const char *what, const doc::ReadResult &r)
{
    std::fprintf(stderr, "reader_fuzz: %s (status %d, error %d at %lld: %s)\n", what, int(r.status),
                 int(r.errNumber), static_cast<long long>(r.errOffset), r.errText.toLocal8Bit().constData());
    std::abort();
}

// What the program writes: the screen size (the design size once the layout
// is scaled to it) and "04" function pages in the screen text.
QByteArray writeBack(const ScreenLayout &layout, DocScreenFields fields, QSize screen, bool exportMode)
{
    fillTo(fields.Doc_ScreenText, 50);
    if (screen.isValid() && !screen.isEmpty())
        doc::putScreenSize(fields.Doc_ScreenText, screen);
    else
        setColumns(fields.Doc_ScreenText, 9, 2, QStringLiteral("04"));
    doc::WriteOptions w;
    w.when = QDateTime(QDate(2021, 1, 9), QTime(8, 5, 3));
    w.exportMode = exportMode;
    return doc::writeDocument(layout, fields, w);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QSize screen = fuzz::Fuzz_ScreenOf(size);
    ScreenLayout first;
    DocScreenFields fields;
    const doc::ReadResult r1 = fuzz::Fuzz_ReadDocument(bytes, screen, first, fields);
    if (!r1.ok())
        return 0;

    // Written back it reads again, as a current document, and the layout holds.
    const QByteArray written = writeBack(first, fields, screen, false);
    ScreenLayout second;
    DocScreenFields fields2 = fields;
    const doc::ReadResult r2 = fuzz::Fuzz_ReadDocument(written, screen, second, fields2);
    if (!r2.ok())
        fault("a document written back does not read", r2);
    if (r2.version != doc::V86)
        fault("a document written back is not read as current", r2);
    if (writeBack(second, fields2, screen, false) != written)
        fault("a document written back changes when read and written again", r2);

    // An export copy reads too.
    ScreenLayout exported;
    DocScreenFields fields3 = fields;
    const doc::ReadResult r3 =
        fuzz::Fuzz_ReadDocument(writeBack(first, fields, screen, true), screen, exported, fields3);
    if (!r3.ok())
        fault("an export copy does not read", r3);
    return 0;
}
