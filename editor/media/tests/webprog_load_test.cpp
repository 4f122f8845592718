// Loading any item text (random attribute strings, with digits, signs,
// blanks, letters and numbers beyond 32 bits) into the three editors never
// writes the item, never marks the layout modified, never draws, and always
// puts Sys_Loading back.
#include "editor/media/captureedit.h"
#include "editor/media/orderedit.h"
#include "editor/media/tests/webprog_fixture.h"
#include "editor/media/webedit.h"

#include <QRandomGenerator>

#include <functional>

using namespace qm;
using namespace qm::editor;
using namespace webprog_test;

namespace {

class WebProgLoad : public EditorFixture {};

QString Random_Text(QRandomGenerator &r, int len)
{
    static const QString chars = QStringLiteral("0123456789      -+.eE1aZ\x01\r\n");
    QString t;
    for (int i = 0; i < len; ++i)
        t.push_back(chars.at(int(r.bounded(int(chars.size())))));
    return t;
}

TEST_F(WebProgLoad, RandomItemsLoadWithoutWriting)
{
    struct Editor {
        const char *kind;
        ItemHook hook;
        std::function<void()> load;
    };
    const Editor editors[] = {
        {"13", ItemHook::Web, [] { web::LIST_UpDn(); }},
        {"17", ItemHook::Program, [] { order::LIST_UpDn(); }},
        {"12", ItemHook::Capture,
         [] {
             capture::Form_Load();
             capture::StatusBarList_Info();
             // Lists of several entries, so that every stored index is looked at.
             for (int i :
                  {capture::List_Video, capture::List_Audio, capture::List_Input, capture::List_Standard})
                 capture::captureEdit().show.lists[size_t(i)].entries = {s("a"), s("b"), s("c")};
             capture::LIST_UpDn();
         }},
    };
    QRandomGenerator r(20);
    for (const Editor &e : editors) {
        SCOPED_TRACE(e.kind);
        for (int round = 0; round < 300; ++round) {
            Prepare(e.kind, e.hook);
            ItemTexts &it = item();
            it.FileInfo = QString::fromLatin1(e.kind) + Random_Text(r, int(r.bounded(1, 200)));
            it.FileMove = Random_Text(r, int(r.bounded(0, 50)));
            it.FilePath = Random_Text(r, 20);
            const ItemTexts before = it;
            e.load();
            EXPECT_EQ(item().FileInfo, before.FileInfo);
            EXPECT_EQ(item().FileMove, before.FileMove);
            EXPECT_EQ(item().FilePath, before.FilePath);
            EXPECT_EQ(item().FileTitle, before.FileTitle);
            EXPECT_EQ(modified(), 0);
            EXPECT_EQ(previews + redraws, 0);
            EXPECT_EQ(sys().Sys_Loading, -1);
        }
    }
}

} // namespace
