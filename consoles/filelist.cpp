/*
 * Takes a document picked in a file panel and plays it on the screens that the play bar addresses.
 * A double-click and the open button's follow-up both end in FileList_Play, which settles the
 * screen choice, asks about modified layouts, sets the document names and caption, and then hands
 * a file record to the play command. The choice travels inside that record as three digits.
 * Sys_FileName in the layout state and Sys_FileListName in the panel state are shared with other
 * modules, so the question has to come before either changes.
 */
#include "consoles/filelist.h"

#include "consoles/playbar.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/cmdrecord.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <exception>

namespace qm::consoles {

FileListState &fileList()
{
    return ctx().get<FileListState>();
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The document a screen holds: the current one's is Sys_FileName, the
// others' their screen record's (the stage-text file in work mode 9).
QString screenDocument(int16_t s)
{
    if (s == layout().Cur_Screen)
        return layout().Sys_FileName;
    const mainwin::ScreenRecord &rec = mainwin::cfg().Screen_Rec[s];
    return sys().Sys_WorkMode == 9 ? rec.File2 : rec.File1;
}

// The keep-or-save question for a screen that is not the current one.
bool keepOther(int16_t s)
{
    using namespace mainwin;
    const QString name = screenDocument(s);
    Question q;
    q.text = QM_ProPlay_Lang_Text(217) + name + CRLF + QM_ProPlay_Lang_Text(218) + CRLF;
    q.title = QM_ProPlay_Lang_Text(224);
    q.buttons = Buttons::YesNoCancel;
    q.defaultAnswer = Answer::Cancel;
    switch (Ask(q)) {
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        QMF_Write_File(0, name, s);
        // The outcome of the write is read from the modified flag: a flag still at 1 afterwards
        // counts as a failed save and ends the play.
        return layout().Screen_Modified[s] != 1;
    case Answer::No:
        return true;
    }
    return false;
}

void captionSet(const QString &caption)
{
    if (auto h = fileList().hooks.Caption_Set)
        h(caption);
}

} // namespace

int16_t FileList_Choice()
{
    if (playBar().Bar_Loaded)
        return playBar().Bar_Choice;
    if (mainwin::cfg().Opt_PlayShow[0] == 1)
        return mainwin::playControl().PlayBar_Choice;
    return mainwin::startup().Play_BarScreen;
}

std::vector<int16_t> FileList_Screens(int16_t choice)
{
    const int16_t count = layout().Screen_Count;
    std::vector<int16_t> out;
    // With four screens, choice 2 gives just screen 2, while 0 or 5 gives 1 to 4. A single chosen
    // screen that is disabled gives an empty list, and then no question is asked.
    const bool all = choice <= 0 || choice > count;
    for (int16_t s = all ? 1 : choice; s <= (all ? count : choice); ++s)
        if (!Screen_Disabled(s))
            out.push_back(s);
    return out;
}

QString FileList_Entry(int16_t choice)
{
    // Position 64 counts from zero and is column 65. The clamp to 0..999 holds the number to three
    // digits, so the entry stays 150 long: choice 2 is written as "002".
    QString entry(150, u' ');
    const int v = choice < 0 ? 0 : choice > 999 ? 999 : choice;
    entry.replace(64, 3, QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')));
    return entry;
}

bool FileList_KeepScreens(int16_t choice)
{
    LayoutState &st = layout();
    for (int16_t s : FileList_Screens(choice)) {
        if (st.Screen_Modified[s] != 1)
            continue;
        const bool go = s == st.Cur_Screen ? mainwin::QM__MDI_File_Keep(s, true) : keepOther(s);
        if (!go)
            return false;
    }
    return true;
}

void FileList_Load(FilePanelModel &panel)
{
    const QString folder = mainwin::startup().Sys_FilePath;
    // An unset folder is skipped, because Folder_Set would answer it with the path error.
    if (!folder.isEmpty())
        panel.Folder_Set(folder, false);
    filePanel().Sys_FileListName = layout().Sys_FileName;
}

bool FileList_Play(const QString &folder, const QString &name)
{
    try {
        if (name.isEmpty())
            return false;
        const int16_t choice = FileList_Choice();
        // A cancel here leaves Sys_FileName, Sys_FileListName and the caption as they were, since
        // they are set further down.
        if (!FileList_KeepScreens(choice))
            return false;
        LayoutState &st = layout();
        const QString before = st.Sys_FileName;
        QString dir = folder;
        // Folder "/shows" and name "a.zpp" join as "/shows/a.zpp". An empty folder gets no
        // separator, which would otherwise turn a bare name into a path at the root.
        if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
            dir += QLatin1Char('/');
        filePanel().Sys_FileListName = name;
        st.Sys_FileName = path::toNative(dir + name);
        captionSet(name);
        if (!QM_ProPlay_Play_Command_Do(0, st.Sys_FileName, FileList_Entry(choice))) {
            // Not there (reported): the name stays on the layout in memory.
            st.Sys_FileName = before;
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
        return false;
    }
}

bool FileList_DblClick(FilePanelModel &panel)
{
    const QString name = panel.ChosenName();
    if (name.isEmpty())
        return false;
    return FileList_Play(panel.Folder(), name);
}

bool FileList_OpenFollow(const QString &opened)
{
    // FileList_Play sets the name again once the question is passed; after a cancel it stays
    // empty.
    filePanel().Sys_FileListName.clear();
    return FileList_Play(FilePanel_FolderOf(opened), FilePanel_NameOf(opened));
}

} // namespace qm::consoles
