// Fuzzes the receiver's configuration reader and the values derived from a
// settings text: no crash, values within their lists, and the written file
// reads back to the same texts with the password column blank.
#include "net/link/settings.h"
#include "platform/context.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace qm::net;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    NetNetCfg cfg;
    if (Net_CfgRead(bytes, cfg).ok) {
        if (cfg.Net_Setting.size() != Net_SettingWidth || cfg.NetNet_Setting.size() != NetNet_SettingWidth)
            std::abort();
        const QByteArray file = Net_CfgWrite(cfg);
        NetNetCfg back;
        if (!Net_CfgRead(file, back).ok)
            std::abort();
        if (!Net_Field(back.Net_Setting, setting_col::FtpPassword).isEmpty())
            std::abort();
        if (Net_CfgWrite(back) != file)
            std::abort();
    }
    // The raw bytes as a settings text.
    const QString text = QString::fromLatin1(bytes);
    NetSettingState st;
    Net_Setting_TakeController(text, st);
    const int32_t sizes[] = {256, 512, 1024, 2048, 4096, 6144};
    if (st.Net_ChunkCode < 0 || st.Net_ChunkCode > 5 || st.Net_ChunkSize != sizes[st.Net_ChunkCode])
        std::abort();
    if (st.Net_TimeOut < 1000 || st.Net_TimeOut > 50000 || st.Net_CopyRule < 0 || st.Net_CopyRule > 2
        || st.Net_RelayRefresh < 1)
        std::abort();
    Net_Setting_TakeReceiver(text, st);
    if (st.Net_ChunkSize != 4096 || st.Net_TimeOut != 3000)
        std::abort();
    return 0;
}
