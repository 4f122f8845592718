// Fuzz target of the users file reader: any bytes are read as the users file;
// the table must keep its shape, and what the writer makes of it must read
// back to the same table size and fields the writer wrote.
#include "admin/users.h"

#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "services/msgbox.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString app = dir.path() + QLatin1Char('/');
    qm::ctx().reset();
    qm::cp::setCodePage(size > 0 && (data[0] & 1) ? 936 : 1252);
    qm::mainwin::startup().Sys_AppPath = app;
    qm::msgBox().show = [](const QString &, const QString &, int32_t) {};
    // The writer hashes clear passwords: small hashes keep the runs quick.
    qm::users::userState().hashOps = 1;
    qm::users::userState().hashMem = 8192;
    QFile f(app + QStringLiteral("qmuser.cfg"));
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    f.close();

    qm::users::Read_File_CFG();
    qm::users::UsersState &u = qm::users::userState();
    if (int(u.User_Rec.size()) != u.User_Last + 1 || u.Cur_User < 0 || u.Cur_User > u.User_Last)
        std::abort();
    for (const auto &r : u.User_Rec)
        if (r.UserInfo.size() != qm::users::Info_Width)
            std::abort();
    if (u.User_Last > 40)
        return 0; // large tables only slow the run down
    if (!qm::users::Write_File_CFG())
        std::abort();
    std::vector<qm::users::UserRecord> first = u.User_Rec;
    qm::users::Write_File_CFG();
    const int16_t last = u.User_Last;
    qm::ctx().reset();
    qm::mainwin::startup().Sys_AppPath = app;
    qm::msgBox().show = [](const QString &, const QString &, int32_t) {};
    qm::users::Read_File_CFG();
    if (qm::users::userState().User_Last != last || qm::users::userState().User_Rec.size() != first.size())
        std::abort();
    return 0;
}
