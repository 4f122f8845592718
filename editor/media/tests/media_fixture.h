/*
 * Gives the media editor tests a current item to work on and records what the editor asks of its
 * surroundings. SetUp builds the layout, selects window 2 and writes a new video item, then points
 * the global hooks at lambdas that count or collect into the fixture's members. A test changes the
 * item or calls an editor function and then compares the stored columns, the view and those
 * records. The hooks hold a pointer to the fixture, so they are valid just as long as the running
 * test. Choosers for files, folders, discs and colours are set by the tests that need them.
 */
#pragma once
// One screen with a media item as the current item (window 2, item 0 of
// page 1), counting fakes for every hook of the media editor and for the
// main window's item redraw.
#include "editor/frame/itemframe.h"
#include "editor/media/aviedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "services/globals.h"
#include "tests/support/layoutfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::editor::media::test {

inline QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// A new media item's FileInfo: kind, picture mode, colour none, volume 100, sound on.
inline QString newInfo(const char *kind)
{
    QString info = QString::fromLatin1(kind) + QStringLiteral("000000001");
    // Filled to the full 200 characters before the volume is set: the text is 11 characters long
    // up to here, and position 54 would lie past its end.
    info += QString(200 - info.size(), QLatin1Char(' '));
    info.replace(54, 4, QStringLiteral("1000"));
    return info;
}

class MediaEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Cur_Layer = 1;
        lay.Cur_Win = 2;
        lay.Cur_File = 0;
        // The window must hold an item, because handlers such as the stay time box ignore input
        // when the count is 0.
        lay.Win_FileCount(2, 1, 1) = 1;
        lay.Screen_Modified[1] = 0;
        setKind("07");
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) {
            ++draws;
            // Copied at the moment of the draw, since the title may be different again by the time
            // a test looks.
            titleAtDraw = item().FileTitle;
        };
        itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
        AviHooks &h = aviEdit().hooks;
        h.Audio_Set = [this](int32_t v) { audio.push_back(v); };
        h.Help_Info = [this](int32_t t) { helps.push_back(t); };
        h.Play_Click = [this](int16_t i) { plays.push_back(i); };
        h.Prompt_Box = [this](int32_t t, int32_t title) { prompts.push_back({t, title}); };
        h.View_Changed = [this] { ++views; };
    }

    void setKind(const char *kind)
    {
        layout().Cur_FileKind = QString::fromLatin1(kind);
        // Replaces the whole FileInfo, so columns a test has set before are lost. Path, title and
        // FileMove stay.
        item().FileInfo = newInfo(kind);
    }
    ItemTexts &item() { return Current_Item(); }
    // Columns count from 1 and string positions from 0: replace(30, 8, ...) in a test is column 31
    // here.
    QString info(int col, int width) { return item().FileInfo.mid(col - 1, width); }
    int16_t modified() { return layout().Screen_Modified[1]; }
    void unmark() { layout().Screen_Modified[1] = 0; }
    QString winState(int col, int width)
    {
        const LayoutState &lay = layout();
        return screenTables().Win_State.at(1).at(size_t(lay.Cur_Layer)).at(2).mid(col - 1, width);
    }
    AviView &view() { return aviEdit().view; }

    int draws = 0;
    int views = 0;
    QString titleAtDraw;
    std::vector<QString> errors;
    std::vector<int32_t> audio, helps;
    std::vector<int16_t> plays;
    std::vector<std::pair<int32_t, int32_t>> prompts;
};

} // namespace qm::editor::media::test
