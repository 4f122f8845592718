#pragma once
// The queue manager window QM__PlayFile: the start window of the queue player
// (qmshow). A thin form over the headless entry editor (queue/entryedit.h)
// and the queue's state (queue/queuestate.h): the queue and layout file
// lists (QFileSystemModel) beside the queue grid (QTableWidget) in a
// QSplitter, the edit panel and the preview under the grid, the menus, the
// command tool bar, the three-panel status bar with the clock, and the tray
// icon.
//
// Everything the window reaches outside its room (the main window's
// commands, the play bar, the help window, the scheduler's start and stop,
// the exit) goes through PlayFileHooks, filled at start; a hook left empty
// leaves its step out. The dialogs and questions are hooks too, so that a
// test answers them; left empty they are the platform's own.
//
// Construct it once the program's modules are set up:
//     auto *w = new qm::queue::QM__PlayFile;   // fills captions, grid, lists
//     w->Screen_Add(0);
//     w->Queue_Grid_Fill();                    // after the queue was opened
//     w->show();

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDateEdit;
class QFileSystemModel;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;
class QSystemTrayIcon;
class QTableWidget;
class QTimeEdit;
class QToolBar;
class QToolButton;
class QWidget;

namespace qm::queue {

struct QM__PlayFile_Parts;
struct EntryPanel;

// What the window asks of a file dialog.
struct PlayFileAsk {
    QString title;  // the dialog's title
    QString folder; // first folder
    QString filter; // Qt filter text ("name (*.zee);;all (*)")
    bool save = false;
};

struct PlayFileHooks {
    // Dialogs and questions, seams for tests; unset: QFileDialog and QMessageBox.
    std::function<std::optional<QString>(const PlayFileAsk &)> File_Dialog; // nullopt when cancelled
    // The folder of the layout list (title, first folder); unset: QFileDialog.
    std::function<std::optional<QString>(const QString &title, const QString &folder)> Folder_Dialog;
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;

    // The main window (play engine) behind this window.
    std::function<void(int16_t index)> Main_Tools_Click;      // its tools menu (13: date and time)
    std::function<void(int16_t index)> Main_Sys_Click;        // its system menu (14 functions, 15 hardware)
    std::function<void()> IDD_QM_Sys;                         // display-screen settings
    std::function<void()> IDD_QM_About;                       // about box
    std::function<void()> IDD_QM_Update;                      // remote update
    std::function<void()> IDD_QM_SysLog;                      // play-log browser
    std::function<void(int16_t index)> Main_Play_Click;       // its play menu (5: play bar shown/hidden)
    std::function<void(const QPoint &global)> Main_Play_Menu; // pops up its play menu
    std::function<void(int16_t screen)> Screen_Black;         // black screen
    std::function<void(int16_t screen, bool down)> Page_Spin; // previous (down) or next page
    std::function<QString()> Page_Counter;                    // "current/count" of the current screen
    std::function<void(int16_t screen)> Screen_Window_Show;   // edit entry 5: create, show, to the front
    std::function<void(bool visible)> Screen_Windows_Set;     // edit entry 6: every play-out window
    std::function<bool()> Screen_Window_Visible;              // edit entry 6: current screen's window
    std::function<void(int16_t screen, int16_t command)> Screen_Play_Key; // play command 99 toggles
    std::function<bool(int16_t screen, const QString &path)> Read_File;   // preview: read into a screen
    // The language switch, a seam for tests; unset: QM_ProPlay_Lang_Set.
    std::function<void(int16_t language)> Lang_Set;

    // Windows of other rooms.
    std::function<void()> Play_Bar_Show;         // the floating play bar
    std::function<void()> PlayLive_Show;         // the notice manager
    std::function<void()> UpdateDemo_Show;       // the news window
    std::function<void()> Udisk_Show;            // the USB-disk export dialog
    std::function<void(int32_t text)> Help_Info; // the help window with a help text
    std::function<bool()> PassUser_Open;         // the operator password dialog is open

    // The queue manager's life and scheduler.
    std::function<void()> QM_Playing_PlayFile;             // timed queue on or off
    std::function<void()> IDD_EXIT_Click;                  // exit of the queue player
    std::function<bool(int16_t unloadMode)> Close_Request; // close box: true cancels; unset: hides the window
};

PlayFileHooks &playFileHooks();

class QM__PlayFile : public QMainWindow {
public:
    explicit QM__PlayFile(QWidget *parent = nullptr);
    ~QM__PlayFile() override;

    // Captions, tips, lists and headings in the current language.
    void StatusBarList_Info();
    // Sys_Loading on when the queue holds an entry.
    void LIST_UpDn();
    // Grid column widths from the window's width.
    void LIST_UpDn_Show();
    // Screen list: 0 refills, 1 relabels.
    void Screen_Add(int16_t mode);

    // Menus by index.
    void I_FILE_Click(int16_t index);
    void I_EDIT_Click(int16_t index);
    void I_TOOLS_Click(int16_t index);
    void I_SYS_Click(int16_t index);
    void I_SYS_Play_Click(int16_t index);
    void I_HELP_Click(int16_t index); // 0 help, 1 about, 3 language, 4 update, 5 log
    void I_HELP_Language_Click(int16_t index);
    void ToolbarMenu_Click(int16_t button);
    void ToolbarMode_Click(int16_t button);
    void StatusBar_Click(int16_t panel);
    void LabTime_Click();
    void Tray_Message(int32_t message); // 513 left down, 517 right up

    // Queue views.
    void Queue_Grid_Fill();                      // every row, after a queue was opened or made
    void QM__PlayFile_Queue_Grid_Row(int32_t n); // row n from entry n
    void QM__PlayFile_Queue_Row_Show();          // the edit panel from the selected entry
    void QM__PlayFile_Name_List_Fill();          // the name box's list
    void QM__PlayFile_Option_Marks();            // play-property check marks
    void Show_DemoFile(const QString &path);     // preview a layout file
    void Show_DemoFile_Page();
    void Grid_Select(int32_t row); // a click on a grid row
    void Title_Show();             // caption from the queue file

    // Captions the queue timer and the life steps write.
    void Status_Text(int16_t panel, const QString &text); // panels 1 to 3
    void Clock_Text(const QString &text);
    void Run_Picture(bool running); // tool bar button 13
    void Tray_Set(bool on, const QString &tip = QString());
    void Folders_Set(const QString &queueFolder, const QString &layoutFolder);

    // Controls, for the wiring and the tests (also by object name).
    QTableWidget *GridNet() const { return m_grid; }
    QListView *FileOpenBox(int i) const { return m_files[i]; }
    QComboBox *ComboNet(int i) const { return m_combo[i]; }
    QComboBox *ComboScreen() const { return m_screens; }
    QAction *menuAction(const QString &menu, int16_t index) const; // "I_FILE", 3
    QAction *toolButton(int16_t button) const;                     // ToolbarMenu button
    QLabel *StatusPanel(int i) const { return m_panel[i - 1]; }
    QLabel *LabTime() const { return m_clock; }
    QSystemTrayIcon *TrayIcon() const { return m_tray; }
    QString Folder(int i) const; // folder of file list i

    // The exit closes the window for good (the close box only hides it).
    void Exit_Close();
    // The program folder: the first folder of the file dialogs.
    void AppFolder_Set(const QString &folder);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Parts = QM__PlayFile_Parts;
    void build();
    void Menus_Build();
    void Hooks_Fill();
    void emit_listed(int list);
    void fileActivated(int list, const QString &path);
    void fileDelete(int list);
    void panelList(int control, int index);
    void panelText(int control, const QString &text);
    void controlsShown(bool command);
    void buttonsUpdate();
    void Edit_Buttons(bool del, bool up, bool down);
    void Grid_Reset(int32_t rows);
    void Grid_Current();
    void Run_Cell(int32_t row, const QString &text);
    void ComboScreen_Click(int index);
    void Name_List_Save();
    // A list of the edit panel refilled, the typed text kept, the panel not reacting.
    void Combo_Refill(int control, const QStringList &items);
    void Entry_FileChoose();
    void File_List_Show(int list, const QString &folder);
    void Status_Move(int panel, const QPoint &pos);
    QString Sys_AppFolder() const;
    EntryPanel QM__PlayFile_Queue_Row_Show_Panel();

    Parts *m_parts = nullptr;
    QSplitter *m_split = nullptr;
    QTableWidget *m_grid = nullptr;
    std::array<QListView *, 2> m_files{};
    std::array<QFileSystemModel *, 2> m_models{};
    std::array<QComboBox *, 7> m_combo{};
    QComboBox *m_screens = nullptr;
    std::array<QLabel *, 3> m_panel{};
    QLabel *m_clock = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace qm::queue
