#pragma once
// The play-out form the hosted items' tests start from: one screen of one
// page whose window 0 (one item) stands at 100, 50 sized 320 x 180, its
// controls built and its box shown.
#include "engine/tests/engine_fixture.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace qm::test {

class OneWindowTest : public EngineTest {
protected:
    // folder, when given, is the screen's folder (ending in '/').
    void oneWindow(const QString &folder = QString())
    {
        screens(1, 1);
        if (!folder.isEmpty())
            layout().Screen_Path[1] = folder;
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(0) = 100;
        rec.WinTop(0) = 50;
        rec.WinWidth(0) = 320;
        rec.WinHeight(0) = 180;
        QM_Program_Screen_Controls(1, 0);
        Win_Controls(0, 1, 1).WinBox->setVisible(true);
    }

    // Draws the item of window 0 once, which leaves its drawing rectangle
    // as it stands before a show.
    void drawItem()
    {
        int16_t frame = 3;
        QM_Program_Item_Draw(1, 1, 0, 0, frame);
    }
    // The item of window 0, of kind: FileInfo info with fields written over
    // it (column, text), path its file.
    ItemTexts &windowItem(const QString &kind, QString info,
                          std::initializer_list<std::pair<int, QString>> fields, const QString &path)
    {
        ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
        it.FileInfo = std::move(info);
        for (const auto &[col, text] : fields)
            setColumns(it.FileInfo, col, int(text.size()), text);
        it.FilePath = path;
        it.FileTitle.clear();
        play::Win_Kind(0, 1, 1) = kind;
        return it;
    }
    // That item staying stay seconds.
    ItemTexts &windowItem(const QString &kind, QString info,
                          std::initializer_list<std::pair<int, QString>> fields, const QString &path, int stay)
    {
        ItemTexts &it = windowItem(kind, std::move(info), fields, path);
        MoveParams m;
        m.seconds = stay;
        it.FileMove = moveText(m);
        return it;
    }
};

} // namespace qm::test
