#pragma once
// The program's own file chooser QM_FileChoose: the caller sets Filter
// (pairs of a description and a pattern list, "text|*.a;*.b|text|*.c"),
// DialogTitle and FileName, prepares it (LIST_UpDn), shows it modally and
// reads FileName. FileName comes back unchanged after Cancel, the close box
// or OK without an edit of the chosen list; otherwise it is the new counted
// list (choosecore.h), empty when the choice was emptied.
//
// The window QM_FileChooseWin: drives (the mounted file systems), folders,
// the files of the folder that match the file type (regardless of case), a
// preview of the file last clicked (pictures stretched or at natural size,
// TXT, RTF and DOC files as rich text), and the ordered list of chosen files,
// which may come from several folders. Paths are read with "\" or "/".
// There is one window for the program; it is hidden between uses, so its
// start folder and preview switches carry over.

#include "admin/choosecore.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QTextEdit;
class QToolButton;
class QTreeView;
class QWidget;

namespace qm::admin {

class QM_FileChooseWin;

struct FileChooseState {
    // Answers in place of the operator (tests): gets the prepared window and
    // gives the files opened, or nothing for a cancel. Unset: the window runs.
    std::function<std::optional<QStringList>(QM_FileChooseWin &window)> Dialog_Answer;
    QPointer<QM_FileChooseWin> window; // made on first use
    QString InitDir;                   // start folder: the folder last shown
    int16_t Show_Off = 0;              // 1: preview closed
    int16_t Show_Normal = 0;           // 1: pictures at natural size
};

FileChooseState &fileChoose();

// The filter of the stored program's form as Qt's name filters
// ("picture file (*.bmp *.jpg)"); pairs without patterns are left out.
QStringList FileChoose_Filters(const QString &filter);

class QM_FileChooseWin : public QDialog {
public:
    enum Cmd { Cmd_Cancel = 0, Cmd_Ok = 1, Cmd_Add = 2, Cmd_Delete = 3, Cmd_AddAll = 4, Cmd_DeleteAll = 5,
               Cmd_Open = 6 };

    explicit QM_FileChooseWin(QWidget *parent = nullptr);

    // Texts of the current language.
    void StatusBarList_Info();
    // Prepares one use: caption, the chosen list from fileName, folders from
    // the start folder, the file types.
    void LIST_UpDn(const QString &filter, const QString &title, const QString &fileName);
    // Shows a folder (an absolute path, "\" or "/"); false when it is none.
    bool goTo(const QString &folder);
    // The file type by its index in the type list.
    void setType(int index);
    // The buttons: list edits and the three endings.
    void CmdOk_Click(int index);
    void moveUp();
    void moveDown();
    // Previews the file last clicked, from the chosen entry's folder
    // (which 1) or the folder shown.
    void File_Show(int which);
    // The files of the file list (names, in list order); the selected ones.
    QStringList fileNames() const;
    QStringList selectedFileNames() const;
    // Selects files of the file list by name.
    void selectFiles(const QStringList &names);
    // Clicks an entry of the chosen list.
    void chooseRow(int row);

    const ChooseList &chosen() const { return list_; }
    QString pathNow() const { return pathNow_; }
    QString fileNow() const { return fileNow_; }
    QStringList typePatterns() const { return types_.patterns; }
    // The ending: Cmd_Ok, Cmd_Open or Cmd_Cancel, and the FileName it gave.
    int ending() const { return ending_; }
    QString result() const { return result_; }

    QComboBox *ComboNo(int i) const { return combo_[size_t(i)]; }
    QLabel *LabNo(int i) const { return lab_[size_t(i)]; }
    QPushButton *CmdOk(int i) const { return cmd_[size_t(i)]; }
    QComboBox *DriveListNo() const { return drives_; }
    QTreeView *DirListNo() const { return dirView_; }
    QListView *FileListNo() const { return fileView_; }
    QListWidget *ListListNo() const { return listView_; }
    QLabel *ImagePicNo() const { return pic_; }
    QTextEdit *RTFListNo() const { return rtf_; }
    QToolButton *ToolbarListNo(int button) const { return tools_[size_t(button - 1)]; }
    QFileSystemModel *fileModel() const { return files_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void fillDrives();
    void showList();
    void File_Show_Hide();
    void File_Show_Choose(const QString &path);
    void finish(int cmd);
    QString screenFolder() const;

    std::array<QComboBox *, 3> combo_{};
    std::array<QLabel *, 4> lab_{};
    std::array<QPushButton *, 7> cmd_{};
    std::array<QToolButton *, 5> tools_{};
    QComboBox *drives_ = nullptr;
    QTreeView *dirView_ = nullptr;
    QListView *fileView_ = nullptr;
    QListWidget *listView_ = nullptr;
    QWidget *box_ = nullptr;
    QLabel *pic_ = nullptr;
    QTextEdit *rtf_ = nullptr;
    QFileSystemModel *dirs_ = nullptr;
    QFileSystemModel *files_ = nullptr;

    ChooseList list_;
    FileTypes types_;
    QString given_;
    QString pathNow_;
    QString fileNow_;
    QString pathChoose_;
    bool ready_ = false;
    int ending_ = Cmd_Cancel;
    QString result_;
    int picWidth_ = 0, picHeight_ = 0;
};

class QM_FileChoose {
public:
    explicit QM_FileChoose(QWidget *parent = nullptr);
    ~QM_FileChoose();

    QString Filter;
    QString DialogTitle;
    QString FileName;

    // Prepares the program's chooser window from the properties.
    void LIST_UpDn();
    // Shows the window modally; true when the operator confirmed (OK or
    // Open). FileName then holds the result.
    bool Show();

    QM_FileChooseWin *dialog() const;

private:
    QWidget *parent_;
};

// The whole round: filter, title and file name in, FileName out.
QString QM_FileChoose_Run(QWidget *parent, const QString &filter, const QString &title,
                          const QString &fileName);

} // namespace qm::admin
