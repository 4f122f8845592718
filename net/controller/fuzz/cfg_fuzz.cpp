// Fuzzes the reader of qmnet.cfg and the link values of a settings text: no
// crash, values within their lists, a written file reads back to the same
// bytes with the password column blank, and window places keep their value.
#include "net/controller/netcfg.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

using namespace qm::netctl;
namespace net = qm::net;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    NetCfg cfg;
    if (NetCfg_Read(bytes, cfg).ok) {
        if (cfg.Net_Setting.size() != net::Net_SettingWidth)
            std::abort();
        const QByteArray file = NetCfg_Write(cfg, QStringLiteral("p"), QStringLiteral("NOVK QMPLAY 0008.70"));
        NetCfg back;
        if (!NetCfg_Read(file, back).ok)
            std::abort();
        if (!net::Net_Field(back.Net_Setting, net::setting_col::FtpPassword).isEmpty())
            std::abort();
        if (NetCfg_Write(back, QStringLiteral("p"), QStringLiteral("NOVK QMPLAY 0008.70")) != file)
            std::abort();
        if (back.Net_TaskFile != cfg.Net_TaskFile || back.Net_NameList != cfg.Net_NameList)
            std::abort();
    }
    // The raw bytes as a settings text.
    const QString text = QString::fromLatin1(bytes);
    net::NetSettingState st;
    NetCfg_TakeLink(text, st);
    const int32_t sizes[] = {256, 512, 1024, 2048, 4096, 6144};
    if (st.Net_ChunkCode < 0 || st.Net_ChunkCode > 5 || st.Net_ChunkSize != sizes[st.Net_ChunkCode])
        std::abort();
    if (st.Net_TimeOut < 1000 || st.Net_TimeOut > 50000 || st.Net_CopyRule < 0 || st.Net_CopyRule > 2
        || st.Net_RelayRefresh < 1)
        std::abort();
    // Four places from the first bytes, within the columns' range.
    if (size >= 16) {
        std::array<int32_t, 4> place{};
        std::memcpy(place.data(), data, 16);
        for (int32_t &v : place)
            v = v % 100000;
        QString s = text;
        NetCfg_SetPlace(s, place);
        const std::array<int32_t, 4> got = NetCfg_Place(s);
        for (int i = 0; i < 4; ++i)
            if (got[size_t(i)] != std::max(place[size_t(i)], -9999))
                std::abort();
    }
    return 0;
}
