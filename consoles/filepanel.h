#pragma once
// The file panel that several consoles carry: an open button, a folder box
// and a list of the documents of that folder whose names match a pattern.
// Enter or a double-click on a listed document hands it to the console's own
// action; Enter in the folder box moves the list to the typed folder (and
// Sys_FilePath with it); the open button runs the main window's open command
// and moves the panel to the folder of the document it opened.
//
// Headless: FilePanelModel holds the folder, the pattern, the listed names and
// the chosen one and does all of the above without a window, reporting
// through FilePanelModel::hooks. The widget FilePanel (below) is a thin view
// over one model, created by each console inside its own window:
//
//     auto *panel = new qm::consoles::FilePanel(this, QStringLiteral("*.zpp"));
//     panel->model().hooks.Activate = [this](const QString &name) { ... };
//     panel->model().hooks.Opened = [this](const QString &path) { ... };
//     panel->setGeometry(...);            // or place its three controls:
//     panel->SSCmdFilePlay()->move(...);  // each is a child of the panel
//
// Rules every member shares:
// - Activate runs only for a listed entry: Enter or a double-click without a
//   chosen entry does nothing.
// - A folder that is not there (folder box Enter, or the folder given at
//   load) shows the path error and leaves the list on its folder and
//   Sys_FilePath unchanged.
// - The list shows regular files only (no hidden ones), names matched case-insensitively as
//   the stored program's file list did, sorted.
//
// Sys_FileListName, the name (without folder) of the document last played
// from a file panel, lives in FilePanelState. An empty value tells the next
// play to take the name of Sys_FileName instead of the list's choice.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace qm::consoles {

// Module state shared by every panel (qm::ctx()).
struct FilePanelState {
    QString Sys_FileListName; // document last played from a panel, name only; empty: take Sys_FileName's
};

FilePanelState &filePanel();

// What a panel's owner answers.
struct FilePanelHooks {
    // Enter or a double-click on a listed entry: its name (no folder). The
    // full path is FilePanelModel::Path(name).
    std::function<void(const QString &name)> Activate;
    // The open button (Open_Click): the document the main window's open
    // command opened (Sys_FileName changed), after the panel moved to its
    // folder. Not called when the open was cancelled or failed.
    std::function<void(const QString &path)> Opened;
    // Replaces the open button's own command (the notice manager's file
    // dialog, the second button of the stage-text and live consoles). When
    // set, Open_Click calls it and does nothing else.
    std::function<void()> Open_Override;
    // The Delete key in the list with an entry chosen (stage-text console).
    std::function<void(const QString &name)> Delete;
    // The names listed or the folder changed (the window refills its views).
    std::function<void()> Changed;
    // The path error: without it the main window's plain warning box
    // (mainwin's FileHooks::Message, else the program's message box).
    std::function<void(const QString &text)> Error_Box;
};

// One panel: folder, pattern, names and choice.
class FilePanelModel {
public:
    explicit FilePanelModel(QString pattern = QStringLiteral("*.zpp"));

    FilePanelHooks hooks;

    const QString &Folder() const { return folder_; } // native, no trailing separator unless root
    const QString &Pattern() const { return pattern_; }
    const QStringList &Names() const { return names_; }
    int Chosen() const { return chosen_; } // index into Names(), -1 none
    QString ChosenName() const;            // empty when none

    // The pattern ("*.zpp", "*.zpt?"): the list is read again.
    void Pattern_Set(const QString &pattern);
    // Folder box Enter or a console's load: false (path error shown, nothing
    // changed) when the folder does not exist. writePath: Sys_FilePath takes
    // the text (the folder box does, a load does not).
    bool Folder_Set(const QString &text, bool writePath = true);
    // Reads the folder's list again, keeping the chosen name when still there.
    void Refresh();
    // The list's choice (-1 none); an index outside the list chooses none.
    void Choose(int index);
    // Chooses an entry by name (case-insensitive); false when not listed.
    bool Choose(const QString &name);

    // Enter or a double-click in the list: Activate with the chosen name, or
    // nothing without a choice. True when Activate ran.
    bool Activate();
    // Delete in the list: Delete with the chosen name, or nothing.
    bool Delete();
    // The open button: Open_Override when set; else the main window's open
    // command (SSCmdOpen_Click 0). When Sys_FileName changed, Sys_FilePath
    // and the panel move to its folder and Opened follows with the path.
    // Returns the opened path, empty when nothing was opened.
    QString Open_Click();

    // Folder + separator + name.
    QString Path(const QString &name) const;

private:
    QString folder_;
    QString pattern_;
    QStringList names_;
    int chosen_ = -1;
};

// The regular files of folder whose names match pattern (wildcards * and ?,
// case-insensitive; several patterns separated by ";"), sorted; empty when
// the folder cannot be read.
QStringList FilePanel_List(const QString &folder, const QString &pattern);
// A stored folder text as this system takes it: Windows separators read,
// trailing separators dropped (the root kept).
QString FilePanel_Folder(const QString &text);
// The folder part of a document path (Windows or native separators), empty
// without one.
QString FilePanel_FolderOf(const QString &path);
// The name part of a document path (after its last separator of either kind).
QString FilePanel_NameOf(const QString &path);

// The widget: open button, folder box and list over one model. Placed by
// default as the layout file list places them (button 25 x 23 at 4,4; box
// at 28,4 on the rest of the width; list from 4,36 to the bottom); a console
// may move the three controls itself.
class FilePanel : public QWidget {
    Q_OBJECT
public:
    explicit FilePanel(QWidget *parent = nullptr, const QString &pattern = QStringLiteral("*.zpp"));

    FilePanelModel &model() { return model_; }
    QToolButton *SSCmdFilePlay() const { return button_; }
    QLineEdit *TextFileBox() const { return box_; }
    QListWidget *FileOpenBox() const { return list_; }

    // The three tool tips (the language switch calls it with the console's texts).
    void Tips_Set(const QString &button, const QString &box, const QString &list);
    // The folder given at load (Sys_FilePath): the box shows it; a folder that
    // is not there leaves the box's text and shows the path error.
    bool Folder_Load(const QString &folder);
    // The views refilled from the model.
    void Views_Refresh();
    // Places the controls for the panel's size (the default layout).
    void Controls_Place();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    FilePanelModel model_;
    QToolButton *button_ = nullptr;
    QLineEdit *box_ = nullptr;
    QListWidget *list_ = nullptr;
    bool filling_ = false;
};

} // namespace qm::consoles
