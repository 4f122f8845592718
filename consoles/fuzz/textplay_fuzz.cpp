// Fuzzes the stage-text grid reload over arbitrary page tables: the input's
// first byte is the play mode, the next two the number of pages claimed,
// then a count of table entries, the entries themselves (32 bits each) and
// the item's text. Whatever the table says, the grid has at least one data
// row, one row per page it shows, every page text is a piece of the item's
// text, and a row change on any row leaves the cursor inside the grid.
#include "consoles/textplay.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

namespace {

using namespace qm;
using namespace qm::consoles;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t mode = byte();
    const int32_t count = int16_t(uint16_t(byte() << 8 | byte()));
    const size_t entries = byte();
    std::vector<int32_t> starts;
    for (size_t i = 0; i < entries && at + 4 <= size; ++i) {
        int32_t v;
        std::memcpy(&v, data + at, 4);
        at += 4;
        starts.push_back(v);
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + at), qsizetype(size - at));

    qm::fuzz::Fuzz_ResetContext();
    msgBox().show = [](const QString &, const QString &, int32_t) {};
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Cur_Page = 1;
    lay.Screen_PageCount(1) = 1;
    lay.Page_Rec(1, 1).FileText(itemSlot(0, 0)) = text;
    TextDrawState &td = textDraw();
    td.Opt_TextConsole[22] = QChar(u'0' + mode % 5);
    td.Text_PageStarts = starts;
    td.Text_PageCount = count;
    td.Text_PageTableState = 1;
    TextPlayCalls &c = textPlay().calls;
    c.Later = [](int, std::function<void()> action) { action(); };

    LIST_UpDn_Refresh();
    const TextPlayState &t = textPlay();
    check(t.Grid_Rows >= 2);
    check(t.Grid_Texts.size() == size_t(t.Grid_Rows - 1) && t.Grid_Numbers.size() == t.Grid_Texts.size());
    check(t.Grid_Rows == 2 || t.Grid_Rows - 1 <= count);
    for (const QString &page : t.Grid_Texts)
        check(page.isEmpty() || text.contains(page));
    check(td.Text_PageTableState == 0);

    sys().Play_State = int16_t(mode & 1);
    for (int32_t row : {0, 1, 2, count, count + 1, t.Grid_Rows + 5}) {
        GridText_RowColChange(row);
        check(t.Grid_Row >= 1 && t.Grid_Row <= std::max(1, t.Grid_Rows - 1));
    }
    GridText_KeyPress(13);
    GridText_KeyDown(Qt::Key_End, false);
    check(t.Grid_Row >= 1 && t.Grid_Row <= std::max(1, t.Grid_Rows - 1));
    return 0;
}
