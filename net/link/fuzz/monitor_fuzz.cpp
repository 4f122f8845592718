// Fuzzes the monitoring request reader and the controller's picture
// packets. Whatever comes: an accepted 'E' 1 leaves sides of 1 to 8192
// pixels and the quality of its index, and builds back to its own first 12
// bytes; anything refused leaves the settings as they were; picture packets
// never write more than the limit and never crash.
//
// Input: records of a length byte and that many bytes. Even records are
// monitoring requests ('E' + the bytes), odd ones picture packets on a
// controller slot ('F' 'F' + the bytes).
#include "net/link/monitor.h"

#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "tests/support/fuzzcontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "monitor_fuzz: %s\n", what);
        std::abort();
    }
}

bool same(const qm::net::MonitorSettings &a, const qm::net::MonitorSettings &b)
{
    auto tie = [](const qm::net::MonitorSettings &s) {
        return std::make_tuple(s.Net_LookCell, s.Net_LookCells, s.Net_LookWidth, s.Net_LookHeight, s.Net_LookNormal,
                               s.Net_LookFull, s.Net_LookColor, s.Net_LookQuality, s.Net_LookPercent,
                               s.Net_LookResize);
    };
    return tie(a) == tie(b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::net;
    static QTemporaryDir dir;
    qm::fuzz::Fuzz_ResetContext();
    qm::path::setAppPath(dir.path());
    qm::sys().Sys_WorkMode = 4;
    monitorState().maxPicture = 4096;
    Net_SetTransport(std::make_unique<FakeTransport>());
    Net_Link_Dim();
    size_t at = 0;
    int record = 0;
    while (at < size) {
        const size_t len = std::min<size_t>(data[at], size - at - 1);
        const QByteArray body(reinterpret_cast<const char *>(data + at + 1), qsizetype(len));
        at += 1 + len;
        if (record++ % 2 == 0) {
            const QByteArray p = QByteArray(1, 'E') + body;
            MonitorSettings s = monitorState().look;
            const MonitorSettings before = s;
            const NetMonRead r = NetMon_Read(p, s);
            if (r == NetMonRead::First) {
                check(s.Net_LookWidth >= 1 && s.Net_LookWidth <= NetMon_MaxSide, "width");
                check(s.Net_LookHeight >= 1 && s.Net_LookHeight <= NetMon_MaxSide, "height");
                check(s.Net_LookPercent == NetMon_Percent(s.Net_LookQuality), "quality");
                check(NetMon_FirstPayload(s) == p.left(NetMon_FirstSize), "round trip");
            } else if (r == NetMonRead::Next) {
                check(s.Net_LookCell == uint8_t(p[2]), "cell");
                MonitorSettings cellOnly = before;
                cellOnly.Net_LookCell = s.Net_LookCell;
                check(same(cellOnly, s), "next changes only the cell");
            } else {
                check(same(before, s), "refused: unchanged");
            }
            monitorState().look = s;
        } else {
            QM_Net_Picture(0, QByteArrayLiteral("FF") + body);
            const QFileInfo fi(NetMon_StorePath(0));
            check(!fi.exists() || fi.size() <= monitorState().maxPicture, "picture limit");
        }
    }
    monitorState().receiving.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
