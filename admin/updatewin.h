#pragma once
// The remote update window QM_Update and the advertising window
// QM_UpdateDemo, thin over the update's core (admin/update.h).
//
// QM_Update: three pages of the maker's site in tabs; Check fetches the
// signed update text and offers only a strictly newer pair of marks; Update
// downloads the archive with its signature into the temporary folder (as
// "<name>.part" until complete), checks it, and asks. Only on Yes is the
// verified archive handed to the desktop's opener; then the program ends
// with cause 2. An archive that fails its check is deleted, the status line
// turns red and the rejection is logged. Pressing Check or Update during a
// run, the frame's cancel button or closing the window cancels the run and
// deletes the part.
//
// QM_UpdateDemo: an always-on-top tool window in the bottom-left corner
// showing advertising page 1, 2 or 3 in turn, the local page
// "demo/qmplay_say1.htm" when the site's page does not load.

#include "admin/update.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTabBar;
class QToolBar;
class QWidget;

namespace qm::admin {

// Texts of ours.
constexpr int Update_Text_Cancel = 33300;   // the frame's cancel button
constexpr int Update_Text_Opened = 33301;   // log line: the verified archive was handed to the opener
constexpr int Update_Text_Declined = 33302; // status: the operator said No, nothing was opened

// The pages of the site, by tab (0 to 2), and what Visit opens for a tab.
QString Update_PagePath(int tab);
QString Update_VisitPath(int tab);
// Advertising page after `current` (0: none shown yet), with a random
// fraction from 0 up to 1 for the first: 1, 2 or 3, then 1, 2, 3, 1, ...
int Update_DemoNext(int current, double random);
// The progress text of a download: "name ( 3.00/12.00 MB) 25%".
QString Update_ProgressText(const QString &name, qint64 received, qint64 total);

// Makes and steers the page views (the programs give them a web view on an
// off-the-record profile). Unset: an empty panel, no page is loaded.
struct UpdatePageHooks {
    std::function<QWidget *(QWidget *parent)> Page_Create;
    // Sends the view to the address; done(ok) once it loaded or failed.
    std::function<void(QWidget *view, const QUrl &url, std::function<void(bool ok)> done)> Page_Go;
};

class QM_Update : public QDialog {
public:
    explicit QM_Update(QWidget *parent = nullptr);
    ~QM_Update() override;

    void StatusBarList_Info();
    void LIST_UpDn();
    // 0 the check run, 1 the update run; a call during a run cancels it.
    void Update_Do(int16_t mode);
    void Cancel();
    void SSTabMode_Click(int tab);

    QAction *Toolbar(int position) const; // 1 Check, 2 Update, 4 Visit, 5 help
    QTabBar *SSTabMode() const { return tabs_; }
    QFrame *FrameUpdate() const { return frame_; }
    QLabel *LabUpdate() const { return status_; }
    QLabel *LabNet(int i) const { return labNet_[size_t(i)]; }
    QPushButton *CancelButton() const { return cancel_; }
    QWidget *Page() const { return page_; }
    QMessageBox *Question() const { return question_; }
    bool busy() const { return Update_Busy != 0; }
    int statusText() const { return statusText_; }
    bool statusRed() const { return statusRed_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void setStatus(int text, bool red);
    void showProgress(double fraction, const QString &text);
    void fetchThen(const QString &name, qint64 max, std::function<void(const UpdateFetchResult &)> next);
    void checkText();
    void checkArchiveSize();
    void checkArchive();
    void ask(const QString &archivePath);
    void answered(bool yes, const QString &archivePath);
    void endRun();
    UpdateSettings settings() const;

    int16_t Update_Busy = 0;
    QToolBar *bar_ = nullptr;
    std::array<QAction *, 6> actions_{};
    QTabBar *tabs_ = nullptr;
    QWidget *page_ = nullptr;
    QFrame *frame_ = nullptr;
    QFrame *track_ = nullptr;
    std::array<QLabel *, 3> labNet_{};
    QLabel *status_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *hide_ = nullptr;
    QPointer<QMessageBox> question_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    std::unique_ptr<UpdateFetch> fetch_;
    std::function<void(const UpdateFetchResult &)> next_; // what follows the running download
    QString progressName_;                                  // the file whose download shows progress
    UpdateMarks offered_;
    bool haveOffer_ = false;
    qint64 checkedLength_ = -1; // the archive's length as the check found it
    int statusText_ = 0;
    bool statusRed_ = false;
    QString lang_;
};

class QM_UpdateDemo : public QDialog {
public:
    explicit QM_UpdateDemo(QWidget *parent = nullptr);
    void StatusBarList_Info();
    QWidget *Page() const { return page_; }
    QUrl shown() const { return shown_; }

private:
    void go(const QUrl &url, bool fallback);
    QWidget *page_ = nullptr;
    QUrl shown_;
};

struct UpdateWinState {
    QPointer<QM_Update> window;
    QPointer<QM_UpdateDemo> demo;
    QPointer<QWidget> parent;
    int16_t Demo_PageNo = 0;   // the advertising page shown last (0 none)
    QString Update_Path;       // the temporary folder; empty: program folder + "temp/"
    UpdatePageHooks pages;
};
UpdateWinState &updateWin();

// Opens the update window (modal from the help menu, modeless from the
// status bar) unless the variant hides the update; one window at a time.
void IDD_QM_Update_Show(bool modal);
// Opens the advertising window in customer variant 2.
void QM_UpdateDemo_Show();

} // namespace qm::admin
