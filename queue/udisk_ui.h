#pragma once
// The USB-stick export dialog QM_FileUdisk (modal): "save" runs the export
// of the current screen (queue/udisk.h) and shows its log; the two option
// buttons choose copy play or direct play (column 11 of Opt_ScreenText).
// Below them the key of signed packages ("UdiskKey"): typed masked and
// stored, or cleared; the dialog never shows it back, only whether one is
// set. Udisk_Install fills the main window's hooks: the package check of
// the page timer, the file menu's export entry, the save dialog, the
// message panels of the play-out windows and the key of signed packages.

#include <QByteArray>
#include <QDialog>

#include <cstdint>
#include <functional>

class QM__MDI;
class QPlainTextEdit;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QAction;
class QFrame;

namespace qm::queue {

class QM_FileUdisk : public QDialog {
public:
    explicit QM_FileUdisk(QWidget *parent = nullptr);

    void LIST_UpDn_ShowForm(); // modal
    void StatusBarList_Info(); // texts of the current language
    void LIST_UpDn();          // the play mode from the shared state
    void OptNo_Click(int index);
    void ToolbarNo_ButtonClick(int button); // 1 export, 4 help
    void Key_Store();                       // the typed key; an empty one is not stored
    void Key_Clear();                       // removes the stored key
    void Key_Info();                        // "set" / "not set"

    QToolBar *ToolbarNo = nullptr;
    QAction *ButtonSave = nullptr, *ButtonAll = nullptr, *ButtonHelp = nullptr;
    QFrame *FrameMode = nullptr;
    QRadioButton *OptNo[2] = {nullptr, nullptr};
    QPlainTextEdit *TextList = nullptr;
    QLabel *LabelKey = nullptr, *LabelKeyState = nullptr;
    QLineEdit *TextKey = nullptr;
    QPushButton *ButtonKeyStore = nullptr, *ButtonKeyClear = nullptr;
};

// Qt's filter from a "description|patterns|description|patterns" text.
QString Udisk_QtFilter(const QString &filter);

// mdi: the main window whose play-out windows show the message panels (may
// be null); key: the credential store's "UdiskKey" (empty: none); store:
// writes it (an empty key removes it), false when refused.
void Udisk_Install(QM__MDI *mdi = nullptr, std::function<QByteArray()> key = {},
                   std::function<bool(const QByteArray &)> store = {});

} // namespace qm::queue
