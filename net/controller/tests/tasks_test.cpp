#include "net/controller/ctlstate.h"
#include "net/controller/tasks.h"

#include <gtest/gtest.h>

using namespace qm::netctl;

TEST(NetTaskColumns, EmptyTaskIsHundredBlanks)
{
    NetTask t;
    EXPECT_EQ(t.TaskInfo, QString(100, QLatin1Char(' ')));
    Task_SetCol(t, task_col::Name, QStringLiteral("A very long name"));
    EXPECT_EQ(Task_Col(t, task_col::Name), QStringLiteral("A very lon"));
    EXPECT_EQ(t.TaskInfo.size(), 100);
}
