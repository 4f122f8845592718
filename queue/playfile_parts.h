#pragma once
// The queue manager window's controls that its header only names.
#include <QHash>
#include <QList>
#include <QString>

#include <array>

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimeEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace qm::queue {

struct QM__PlayFile_Parts {
    QSplitter *fileSplit = nullptr;
    QToolBar *toolbarMenu = nullptr;
    QToolBar *toolbarMode = nullptr;
    std::array<QAction *, 3> modeButtons{};
    std::array<QAction *, 28> buttons{}; // ToolbarMenu buttons 1 .. 27
    QGroupBox *frame = nullptr;
    QGroupBox *modeFrame = nullptr;
    std::array<QLabel *, 6> labMode{};
    QDateEdit *date = nullptr;                          // DTPickerMode(0)
    std::array<QTimeEdit *, 4> time{};                  // DTPickerMode(1) .. (4)
    std::array<QToolButton *, 3> cmdMode{};             // SSCmdMode(0) .. (2)
    std::array<QRadioButton *, 3> opt{};                // OptMode(0) .. (2)
    QWidget *namePanel = nullptr;                       // SspMode(0)
    QPlainTextEdit *names = nullptr;                    // TextNameCFG
    std::array<QPushButton *, 2> cmdNo{};               // CmdNo(0), (1)
    QToolButton *spinDown = nullptr, *spinUp = nullptr; // SpinPic
    QLabel *labPic = nullptr;
    QLabel *pageNo = nullptr;                 // SSpPageNo
    QTimer *timerFile = nullptr;              // TimerFile
    QHash<QString, QMenu *> menus;            // "I_FILE" ...
    QHash<QString, QList<QAction *>> actions; // menu entries by index
    std::array<QString, 2> folder;            // folders of the two file lists
    std::array<bool, 2> selectFirst{};        // the list selects its first file once refreshed
    QString appFolder;                        // the program folder (first folder of the dialogs)
    bool exiting = false;                     // the exit closes the window for good
};

} // namespace qm::queue
