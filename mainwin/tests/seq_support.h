#pragma once
// Fakes of the window side for the tests of the file commands, the start-up
// and the shut-down: questions answered from a table, dialogs that return a
// chosen path, a record of what was called.

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/tests/mainwin_support.h"
#include "services/lang.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace qm::test {

class SeqTest : public MainwinTest {
protected:
    void SetUp() override
    {
        MainwinTest::SetUp();
        answers.clear();
        asked.clear();
        dialogs.clear();
        dialogAnswer.reset();
        lang().Sys_Lang[0] = 1033;         // English texts
        msgBox().Command_Line = QString(); // not the test program's arguments
        mainwin::FileHooks &h = mainwin::fileHooks();
        h.Ask = [this](const mainwin::Question &q) {
            asked.push_back(q);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << q.text.toStdString();
                return q.defaultAnswer;
            }
            const mainwin::Answer a = answers.front();
            answers.pop_front();
            return a;
        };
        h.Dialog = [this](const mainwin::FileDialog &d) {
            dialogs.push_back(d);
            return dialogAnswer;
        };
        h.Message = [this](const QString &text, const QString &title, int32_t style) {
            boxes.push_back({text, title, style});
        };
        layoutHooks().Caption_Set = [this](const QString &p) { caption = p; };
    }

    // A small layout on screen s: `pages` play pages of one window with one
    // text item each, marked as a document that was read.
    static void makeLayout(int16_t s, int pages, const QString &word)
    {
        LayoutState &st = layout();
        QM_Layout_Blank(s);
        st.Screen_PageCount(s) = static_cast<int16_t>(pages);
        for (int p = 1; p <= pages; ++p) {
            st.Page_WinCount(p, s) = 1;
            st.Win_FileCount(0, p, s) = 1;
            PageRecord &rec = st.Page_Rec(p, s);
            rec.WinWidth(0) = 100;
            rec.WinHeight(0) = 50;
            rec.FileInfo(itemSlot(0, 0)) = fixedWidth(QStringLiteral("01"), 200);
            rec.FileText(itemSlot(0, 0)) = word + QString::number(p);
        }
        st.Screen_Modified[s] = 0;
    }

    // The first item text of page 1 of screen s.
    static QString firstText(int16_t s)
    {
        return std::as_const(layout()).Page_Rec(1, s).FileText(itemSlot(0, 0));
    }

    std::deque<mainwin::Answer> answers;
    std::vector<mainwin::Question> asked;
    std::optional<QString> dialogAnswer;
    std::vector<mainwin::FileDialog> dialogs;
    QString caption;
};

} // namespace qm::test
