#include "hosted/office/officebridge.h"

#include "mainwin/startup.h"
#include "platform/context.h"

namespace qm::hosted::office {

namespace {

// Until the real bridge lands: every request fails.
class StubBridge final : public OfficeBridge {
public:
    BridgeExport Word_Export(const QString &, const QString &, double, double) override { return {}; }
    ExcelInfo Excel_Info(const QString &) override { return {}; }
    BridgeExport Excel_Export(const QString &, const QString &, int32_t, int32_t,
                              const std::vector<CellRange> &) override
    {
        return {};
    }
    BridgeExport Point_Export(const QString &, const QString &) override { return {}; }
    void Quit() override {}
};

} // namespace

OfficeBridgeState &officeBridgeState()
{
    return ctx().get<OfficeBridgeState>();
}

std::shared_ptr<OfficeBridge> officeBridge()
{
    OfficeBridgeState &st = officeBridgeState();
    if (!st.bridge)
        st.bridge = std::make_shared<StubBridge>();
    return st.bridge;
}

void Office_SetBridge(std::shared_ptr<OfficeBridge> bridge)
{
    officeBridgeState().bridge = std::move(bridge);
}

void Office_BridgeInstall()
{
    mainwin::laterHooks().Office_Quit = [](int16_t) {
        if (const auto &b = officeBridgeState().bridge)
            b->Quit();
    };
}

} // namespace qm::hosted::office
