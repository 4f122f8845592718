#pragma once
// The users file of a program's folder, for tests that start the real
// program: user 0 (no name) with the first-level password, hashed with low
// limits as it is stored, or in the clear columns of an older file. An
// empty password leaves user 0 without one.

#include "admin/users.h"
#include "mainwin/startup.h"
#include "platform/context.h"

#include <QString>

namespace qm::test {

inline bool writeUsersFile(const QString &folder, const QString &password, bool clear = false)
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
    u.User_Last = u.EditLast = 0;
    if (!clear && !password.isEmpty())
        users::setPassword(0, 0, password);
    const bool ok = users::Write_File_CFG();
    ctx().reset();
    return ok;
}

} // namespace qm::test
