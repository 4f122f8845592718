// Fuzzes the clock editor's loading and writing with junk item texts: the
// input is split at NUL bytes into FileInfo, FileFont, FileText and a text
// typed into the controls. Whatever the bytes, loading shows a row of every
// list and a direction of 0 to 3, no handler crashes (a number beyond 32
// bits is the handler's error), and a write never changes the length of
// FileInfo or FileFont.
#include "editor/frame/itemframe.h"
#include "editor/text/timeedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "services/globals.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>

#include <cstdlib>
#include <exception>

namespace {

using namespace qm;
using namespace qm::editor::clock;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

template <class F> void tolerate(F f)
{
    try {
        f();
    } catch (const std::exception &) {
        // The handler's error trap would show it.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    auto part = [&](int i) { return i < parts.size() ? cp::fromAnsi(parts.at(i)) : QString(); };

    qm::fuzz::Fuzz_ResetContext();
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 1;
    blankPage(lay.Page_Rec(1, 1), lay);
    lay.Cur_Page = 1;
    ItemTexts &it = lay.Page_Rec(1, 1).item(itemSlot(0, 0));
    it.FileInfo = part(0);
    it.FileFont = part(1);
    it.FileText = part(2);
    const QString typed = part(3);

    const ClockShow v = Clock_Show(it, QDate(2026, 1, 1));
    check(v.faceShape >= 0 && v.faceShape < Face_ShapeRows);
    check(v.faceStyle >= 0 && v.faceStyle < Face_StyleRows);
    check(v.direction >= 0 && v.direction <= 3);
    check(v.vAlignOption >= 4 && v.vAlignOption <= 6);
    check(v.align >= 0 && v.align <= 2);
    check(!v.targetDate || v.targetDate->isValid());
    check(v.zoneTime.isValid() && v.targetTime.isValid());

    it.FileInfo = it.FileInfo.leftJustified(200, u' ');
    it.FileFont = it.FileFont.leftJustified(100, u' ');
    const qsizetype infoLen = it.FileInfo.size(), fontLen = it.FileFont.size();
    tolerate([&] { ComboWordFont_Commit(typed); });
    tolerate([&] { ComboWordSize_Commit(typed); });
    for (int16_t i = 0; i < 2; ++i) {
        tolerate([&] { ComboNo_Change(i, typed); });
        tolerate([&] { TextNo_Change(i, typed); });
        tolerate([&] {
            ComboMode_Change();
            ComboMode_Commit(i, typed);
        });
    }
    for (int16_t i = 0; i < 7; ++i)
        tolerate([&] { OptMode_Click(i); });
    tolerate([&] { TextWord_Change(typed); });
    tolerate([&] { TextWordFile_Change(typed); });
    check(it.FileInfo.size() == infoLen && it.FileFont.size() == fontLen);
    const ClockShow after = Clock_Show(it, QDate(2026, 1, 1));
    check(after.direction == 3 && after.vAlignOption == 6);
    return 0;
}
