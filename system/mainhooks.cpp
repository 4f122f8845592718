#include "system/mainhooks.h"

#include "consoles/matchmodel.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/timers.h"
#include "system/score.h"
#include "system/screentable.h"
#include "system/screentest.h"
#include "system/serialport.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace qm::system {

void Sys_MainHooks_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> main(&mdi);
    // The first panel of the main window's status bar.
    scoreState().Status_Show = [main](const QString &text) {
        if (!main)
            return;
        if (QLabel *panel = main->StatusPanel(1))
            panel->setText(text);
    };
    // The hardware console of the match console polls on slot 1.
    consoles::match().hooks.Com_Close = [] { QM_ProPlay_Com_Close(1); };
    // The screen test's frames: a copy of the screen table, unless the
    // settings dialog is open, whose copy holds edits not yet saved.
    screenTestHooks().RecEdit_Take = [] {
        if (mainwin::timers().Sys_SettingsOpen == 1)
            return;
        ScreenTableState &st = screenTable();
        st.Screen_CountEdit = layout().Screen_Count;
        st.Screen_RecEdit = mainwin::cfg().Screen_Rec;
        if (st.Screen_RecEdit.size() <= st.Screen_CountEdit)
            st.Screen_RecEdit.resize(st.Screen_CountEdit + 1);
        st.Screen_CurEdit =
            std::clamp<int16_t>(st.Screen_CurEdit, 1, std::max<int16_t>(1, st.Screen_CountEdit));
        ScreenTable_HooksInstall();
    };
}

} // namespace qm::system
