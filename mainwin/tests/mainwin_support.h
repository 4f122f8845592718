#pragma once
// Shared set-up of the main-window tests: a scratch program folder and a
// recorder of the message boxes shown.

#include "platform/paths.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::test {

struct ShownBox {
    QString text, title;
    int32_t style = 0;
};

class MainwinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
        msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            boxes.push_back({text, title, style});
        };
    }

    QString file(const QString &name) const { return dir.filePath(name); }
    static QString fixture(const QString &name) { return QStringLiteral(QM_MAINWIN_FIXTURES "/") + name; }
    static QByteArray fixtureBytes(const QString &name) { return readFile(fixture(name)); }

    QTemporaryDir dir;
    std::vector<ShownBox> boxes;
};

} // namespace qm::test
