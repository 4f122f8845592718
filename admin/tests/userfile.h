#pragma once
// The users file of a program's folder, for tests that start the real
// program: user 0 (no name) with the first-level password, hashed with low
// limits as it is stored, or in the clear columns of an older file. An
// empty password leaves user 0 without one. Further users (name, first-level
// password) follow user 0, their passwords kept the same way.

#include "admin/users.h"
#include "mainwin/startup.h"
#include "platform/context.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <utility>

namespace qm::test {

inline bool writeUsersFile(const QString &folder, const QString &password, bool clear = false,
                           const QList<std::pair<QString, QString>> &others = {})
{
    ctx().reset();
    mainwin::startup().Sys_AppPath = folder;
    users::UsersState &u = users::userState();
    u.hashOps = 1;
    u.hashMem = 8192;
    users::UserRecord r;
    r.UserInfo = QString(users::Info_Width, QLatin1Char(' '));
    r.Identity = u.nextIdentity++;
    if (clear)
        users::setField(r, 11, 10, password);
    u.User_Rec = {r};
    for (const auto &[name, pw] : others) {
        users::UserRecord o;
        o.UserInfo = QString(users::Info_Width, QLatin1Char(' '));
        o.Identity = u.nextIdentity++;
        users::setField(o, 1, 10, name);
        if (clear)
            users::setField(o, 11, 10, pw);
        u.User_Rec.push_back(o);
    }
    u.User_Last = u.EditLast = int16_t(u.User_Rec.size() - 1);
    if (!clear && !password.isEmpty())
        users::setPassword(0, 0, password);
    for (int i = 1; !clear && i < int(u.User_Rec.size()); ++i)
        users::setPassword(i, 0, others[i - 1].second);
    bool ok;
    if (clear) {
        // The writer hashes clear passwords: an older program's file is
        // written as bytes.
        QSaveFile f(users::usersFilePath());
        const QByteArray bytes = users::usersFileBytes();
        ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    } else {
        ok = users::Write_File_CFG();
    }
    ctx().reset();
    return ok;
}

} // namespace qm::test
