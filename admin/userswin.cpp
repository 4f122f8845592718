// The users and rights window. See userswin.h.
#include "admin/userswin.h"

#include "admin/help.h"
#include "admin/passprompt_ui.h"
#include "admin/users.h"
#include "mainwin/mainwindow.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace qm::users {

namespace {

// Keeps one users window per context and connects its widgets to the user table. LIST_UpDn copies
// the record of EditUser into the fields, and each field's handler writes its edit straight back
// to the table, so the widgets hold no record of their own. The loading flag is up while fields
// are filled, which keeps the handlers from storing what the program itself put there. Closing by
// any route goes through closeByOperator, which takes in half-typed boxes and then writes the file
// if User_Modified is -1. An install function has to set the parent before the window is first
// used.
struct PassUserUi {
    QPointer<QWidget> parent;
    // Owned by its parent when it has one (the main window deletes it),
    // else by this state.
    QPointer<QM_PassUser> window;
    // The QPointer is null if the parent has already deleted the window, so this delete then does
    // nothing and no double delete can happen.
    ~PassUserUi() { delete window.data(); }
};

PassUserUi &ui()
{
    return ctx().get<PassUserUi>();
}

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The rights tree: key and text (a group's text follows its number).
struct Right {
    // The key's length gives its kind: three characters ("p01") make a group, five ("p0102") a
    // single right, whose part after the "p" is the code looked up in the user's rights.
    const char *key;
    int text;
};
// Order matters: each right is hung under the last group before it, so a group's row has to stand
// ahead of its rights.
constexpr Right Rights[] = {
    {"p00", 3235},   {"p0001", 1501}, {"p0002", 2630}, {"p01", 3236},   {"p0101", 3245},
    {"p0102", 3246}, {"p0103", 3247}, {"p02", 3237},   {"p0201", 3245}, {"p0202", 3246},
    {"p0203", 3247}, {"p03", 3238},   {"p0301", 3245}, {"p0302", 3246}, {"p0303", 3247},
    {"p04", 3239},   {"p0401", 3245}, {"p0402", 3246}, {"p0403", 3247},
};

// Runs fn on a worker thread while this thread's events keep running.
void runAside(const std::function<void()> &fn)
{
    // The loop lives in the calling thread, so the worker's finished signal reaches it as a queued
    // event. If the worker ends between the isFinished test and exec, that event is still waiting
    // and ends the loop at once.
    QEventLoop loop;
    QThread *worker = QThread::create(fn);
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    // The finished signal is sent shortly before the thread has really ended, and deleting a
    // QThread that still runs aborts the program, so the wait has to come first.
    worker->wait();
    delete worker;
}

} // namespace

QM_PassUser::QM_PassUser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_PassUser"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *top = new QVBoxLayout(this);
    ToolbarNo = new QToolBar(this);
    ToolbarNo->setObjectName(QStringLiteral("ToolbarNo"));
    ToolbarNo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Index 4 becomes the separator, so the indices used in the connections below count it: help
    // is index 6, not 5.
    for (int i = 0; i < 7; ++i) {
        QAction *a = i == 4 ? ToolbarNo->addSeparator() : ToolbarNo->addAction(QString());
        a->setObjectName(QStringLiteral("ToolbarNo_%1").arg(i + 1));
        ToolButtons[size_t(i)] = a;
    }
    connect(ToolButtons[0], &QAction::triggered, this, [this] { Tools_Add_User(); });
    connect(ToolButtons[1], &QAction::triggered, this, [this] { Tools_Del_User(); });
    connect(ToolButtons[2], &QAction::triggered, this, [this] { Tools_Move_User(0); });
    connect(ToolButtons[3], &QAction::triggered, this, [this] { Tools_Move_User(1); });
    connect(ToolButtons[6], &QAction::triggered, this, [] { qm::admin::Help_Info(10025); });
    top->addWidget(ToolbarNo);

    LabOpen = new QLabel(this);
    LabOpen->setObjectName(QStringLiteral("LabOpen"));
    LabOpen->setWordWrap(true);
    LabOpen->setStyleSheet(QStringLiteral("color: rgb(192,0,0)"));
    top->addWidget(LabOpen);

    auto *row = new QHBoxLayout;
    top->addLayout(row);
    TreeViewUser = new QTreeWidget(this);
    TreeViewUser->setObjectName(QStringLiteral("TreeViewUser"));
    TreeViewUser->setHeaderHidden(true);
    TreeViewUser->setRootIsDecorated(false);
    TreeViewUser->setMinimumSize(121, 250);
    row->addWidget(TreeViewUser);

    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 5; ++i) {
        LabNo[size_t(i)] = new QLabel(frame);
        LabNo[size_t(i)]->setObjectName(QStringLiteral("LabNo_%1").arg(i));
        grid->addWidget(LabNo[size_t(i)], i, 0);
    }
    LabNo[0]->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold"));
    LabNo[1]->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
    LabNo[2]->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
    for (int i = 0; i < 4; ++i) {
        QLineEdit *e = TextPath[size_t(i)] = new QLineEdit(frame);
        e->setObjectName(QStringLiteral("TextPath_%1").arg(i));
        if (i < 3)
            e->setAlignment(Qt::AlignCenter);
        // Boxes 0 to 2 take one grid column, leaving column 2 of rows 0 and 1 to the date and
        // class boxes; box 3 spans both columns.
        grid->addWidget(e, i, 1, 1, i == 3 ? 2 : 1);
    }
    // The limits equal the widths LIST_UpDn reads: ten columns from 1 and twenty from 31. A longer
    // text would not fit its field.
    TextPath[0]->setMaxLength(10);
    TextPath[3]->setMaxLength(20);
    for (int i : {1, 2})
        TextPath[size_t(i)]->setEchoMode(QLineEdit::Password);
    TextPath_4 = new QPlainTextEdit(frame);
    TextPath_4->setObjectName(QStringLiteral("TextPath_4"));
    TextPath_4->setFixedHeight(69);
    grid->addWidget(TextPath_4, 4, 1, 1, 2);
    DTPickerNo_0 = new QDateEdit(frame);
    DTPickerNo_0->setObjectName(QStringLiteral("DTPickerNo_0"));
    DTPickerNo_0->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPickerNo_0->setCalendarPopup(true);
    grid->addWidget(DTPickerNo_0, 0, 2);
    ComboNo_0 = new QComboBox(frame);
    ComboNo_0->setObjectName(QStringLiteral("ComboNo_0"));
    grid->addWidget(ComboNo_0, 1, 2);
    row->addWidget(frame);

    TreeViewWork = new QTreeWidget(this);
    TreeViewWork->setObjectName(QStringLiteral("TreeViewWork"));
    TreeViewWork->setHeaderHidden(true);
    TreeViewWork->setMinimumSize(177, 250);
    TreeViewWork->setEnabled(false); // it shows the stored rights only
    row->addWidget(TreeViewWork);

    // The index is taken out of the item before the call, because User_Select rebuilds the tree
    // and thereby deletes the clicked item.
    connect(TreeViewUser, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            User_Select(item->data(0, Qt::UserRole).toInt());
    });
    connect(TextPath[0], &QLineEdit::editingFinished, this, [this] { Name_Enter(); });
    connect(TextPath[3], &QLineEdit::textEdited, this, [this](const QString &s) {
        if (!loading)
            setUserText(3, s);
    });
    // Unlike textEdited of the line boxes, textChanged also fires when the program sets the text,
    // so without the loading test showing a user would count as an edit.
    connect(TextPath_4, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading)
            setUserText(4, TextPath_4->toPlainText());
    });
    for (int i : {1, 2})
        connect(TextPath[size_t(i)], &QLineEdit::editingFinished, this, [this, i] { Password_Enter(i); });
    connect(ComboNo_0, &QComboBox::activated, this, [this](int index) {
        if (loading)
            return;
        setUserClass(index);
        LIST_UpDn_Work();
    });
    // dateChanged also fires on setDate. The loading test keeps the date that LIST_UpDn merely
    // shows in place of a missing one from being stored as a real use date.
    connect(DTPickerNo_0, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!loading)
            setUseDate(d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    });

    notice = [this](const QString &text) { QMessageBox::warning(this, t(7), text); };
    confirm = [this](const QString &text) {
        return QMessageBox::warning(this, t(7), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    StatusBarList_Info();
    userState().EditUser = 0;
    LIST_UpDn();
    // Comes last, so that edits count from here on: closeByOperator writes the file only when it
    // finds -1.
    userState().User_Modified = 0;
}

// Can be run again to renew the captions, but it leaves the class box on its first entry and the
// rights unchecked. LIST_UpDn has to follow to show the user's values again, as the constructor
// does.
void QM_PassUser::StatusBarList_Info()
{
    setWindowTitle(t(3201));
    const int captions[7] = {2846, 2847, 2848, 2849, 0, 3202, 2731};
    for (int i = 0; i < 7; ++i)
        if (captions[i])
            ToolButtons[size_t(i)]->setText(t(captions[i]));
    ToolButtons[5]->setEnabled(false);
    for (int i = 0; i < 5; ++i)
        LabNo[size_t(i)]->setText(t(3210 + i));
    DTPickerNo_0->setToolTip(t(3218));
    ComboNo_0->setToolTip(t(3219));
    TreeViewUser->setToolTip(t(3220));
    TreeViewWork->setToolTip(t(3221));
    loading = true;
    ComboNo_0->clear();
    ComboNo_0->addItems({t(3228), t(3229), t(3230)});
    loading = false;
    Tools_Add_TreeViewUser();
    Tools_Add_TreeViewWork();
}

void QM_PassUser::Tools_Add_TreeViewUser()
{
    const UsersState &u = userState();
    TreeViewUser->clear();
    for (int i = 0; i <= u.EditLast && i < int(u.User_Rec.size()); ++i) {
        auto *it = new QTreeWidgetItem(TreeViewUser, {userEntryText(i)});
        it->setData(0, Qt::UserRole, i);
        // Selecting by program does not emit itemClicked, so this does not run User_Select again.
        if (i == u.EditUser)
            TreeViewUser->setCurrentItem(it);
    }
}

void QM_PassUser::Tools_Add_TreeViewWork()
{
    TreeViewWork->clear();
    auto *all = new QTreeWidgetItem(TreeViewWork, {t(2805)});
    all->setData(0, Qt::UserRole, QStringLiteral("r"));
    QTreeWidgetItem *group = nullptr;
    for (const Right &r : Rights) {
        const QString key = QLatin1String(r.key);
        QTreeWidgetItem *it;
        if (key.size() == 3) {
            it = group = new QTreeWidgetItem(TreeViewWork, {key.mid(1) + t(r.text)});
        } else {
            it = new QTreeWidgetItem(group, {t(r.text)});
            it->setCheckState(0, Qt::Unchecked);
        }
        it->setData(0, Qt::UserRole, key);
    }
    TreeViewWork->expandAll();
}

void QM_PassUser::LIST_UpDn_Work()
{
    const UsersState &u = userState();
    // An EditUser outside the table gives an empty list, which clears the check marks instead of
    // leaving those of the user shown before.
    const QStringList codes = u.EditUser >= 0 && u.EditUser < int(u.User_Rec.size())
                                  ? rightsCodes(u.User_Rec[size_t(u.EditUser)].UserWork)
                                  : QStringList();
    for (QTreeWidgetItemIterator it(TreeViewWork); *it; ++it) {
        const QString key = (*it)->data(0, Qt::UserRole).toString();
        // The root ("r") and the groups carry no check mark. For a right, "p0102" is looked up as
        // "0102".
        if (key.size() == 5)
            (*it)->setCheckState(0, codes.contains(key.mid(1)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Fills the fields with loading set, so that nothing is written back. If EditUser is outside the
// table the fields keep their content, and only the check marks and the open note are renewed.
void QM_PassUser::LIST_UpDn()
{
    loading = true;
    const UsersState &u = userState();
    const int i = u.EditUser;
    if (i >= 0 && i < int(u.User_Rec.size())) {
        const UserRecord &r = u.User_Rec[size_t(i)];
        auto trimmed = [&](int col, int width) {
            QString s = field(r, col, width);
            // Both blanks and null characters can fill up a field, so both are cut from its end;
            // leading ones stay.
            while (!s.isEmpty() && (s.endsWith(QLatin1Char(' ')) || s.endsWith(QChar(0))))
                s.chop(1);
            return s;
        };
        TextPath[0]->setText(trimmed(1, 10));
        TextPath[1]->clear();
        TextPath[2]->clear();
        showPasswordState();
        TextPath[3]->setText(trimmed(31, 20));
        TextPath_4->setPlainText(trimmed(51, 30));
        const QString date = field(r, 81, 10);
        const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        // Dates in year-month-day order compare correctly as text. A blank field or "2003-12-31"
        // sorts below the limit and shows today, "2024-05-01" shows as it is, and "2024-02-31"
        // passes the comparison but is no valid date, so it shows today too.
        DTPickerNo_0->setDate(date < QStringLiteral("2004-01-01") || !d.isValid() ? QDate::currentDate() : d);
        const int cls = userClass(r);
        // A class outside 0 to 2 shows as entry 0; the record keeps its own value until the
        // operator picks another.
        ComboNo_0->setCurrentIndex(cls >= 0 && cls <= 2 ? cls : 0);
        DTPickerNo_0->setEnabled(i != 0);
        ComboNo_0->setEnabled(i != 0);
        if (i == 0 && TreeViewWork->topLevelItemCount() > 0)
            TreeViewWork->setCurrentItem(TreeViewWork->topLevelItem(0));
    }
    LIST_UpDn_Work();
    showOpenNote();
    loading = false;
}

void QM_PassUser::showOpenNote()
{
    const bool open = userZeroOpen();
    LabOpen->setText(open ? t(33200) : QString());
    LabOpen->setVisible(open);
}

void QM_PassUser::User_Select(int index)
{
    UsersState &u = userState();
    if (index < 0 || index > u.EditLast)
        return;
    // User 0 can be picked only while Cur_User is 0 or less. With Cur_User 3, a click on entry 0
    // leaves EditUser and the fields alone.
    if (index != 0 || u.Cur_User <= 0) {
        u.EditUser = int16_t(index);
        LIST_UpDn();
    }
    // Runs after a refused click as well: the click has already moved the highlight, and the
    // rebuild puts it back on EditUser.
    Tools_Add_TreeViewUser();
}

void QM_PassUser::Name_Enter()
{
    if (loading)
        return;
    const UsersState &u = userState();
    if (u.EditUser < 0 || u.EditUser >= int(u.User_Rec.size()))
        return;
    const QString stored = userName(u.User_Rec[size_t(u.EditUser)]);
    QString typed = TextPath[0]->text();
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    // Leaving the box without a change ends here, so it neither marks the table as modified nor
    // brings up a notice.
    if (typed == stored)
        return;
    if (setUserText(0, typed)) {
        // The entry of user 0 shows a fixed caption instead of the name, so it needs no new text.
        if (u.EditUser > 0)
            if (QTreeWidgetItem *it = TreeViewUser->currentItem())
                it->setText(0, userEntryText(u.EditUser));
        return;
    }
    // A name another user holds: the stored name shows again.
    const QSignalBlocker b(TextPath[0]);
    // Put back before the notice opens: the notice takes the focus, which can fire editingFinished
    // again, and that second call then finds the stored name and returns.
    TextPath[0]->setText(stored);
    if (notice)
        notice(t(33202));
}

void QM_PassUser::Password_Enter(int box)
{
    if (loading || box < 1 || box > 2)
        return;
    QLineEdit *e = TextPath[size_t(box)];
    const QString pw = e->text();
    if (pw.isEmpty())
        return; // an empty box keeps the password
    // Cleared before the window is disabled: losing the focus can fire editingFinished again, and
    // the second call then finds an empty box and returns.
    e->clear();
    const int index = userState().EditUser;
    // Hashing takes a while: the window's events run meanwhile, its input
    // shut (the window is modal, so nothing else edits the table).
    setEnabled(false);
    // Box 1 sets level 0 (first) and box 2 level 1 (second). The worker gets copies of the index
    // and the text, and the call returns only when the password is set, so the two updates below
    // show the new state.
    runAside([index, box, pw] { setPassword(index, int16_t(box - 1), pw); });
    setEnabled(true);
    showPasswordState();
    showOpenNote();
}

void QM_PassUser::showPasswordState()
{
    // A stored password is never shown, only whether there is one.
    for (int box : {1, 2})
        TextPath[size_t(box)]->setPlaceholderText(
            t(hasPassword(userState().EditUser, int16_t(box - 1)) ? 34700 : 34701));
}

void QM_PassUser::Tools_Add_User()
{
    if (!addUser()) {
        if (notice)
            notice(t(2867) + QStringLiteral(" %1").arg(Max_User));
        return;
    }
    Tools_Add_TreeViewUser();
    LIST_UpDn();
}

void QM_PassUser::Tools_Del_User()
{
    const UsersState &u = userState();
    if (u.EditUser <= 0)
        return;
    const QString entry = userEntryText(u.EditUser);
    // Without a confirm function nothing is deleted; calling an empty std::function would throw.
    if (!confirm || !confirm(t(413) + entry + QStringLiteral(" ?")))
        return;
    deleteUser();
    Tools_Add_TreeViewUser();
    LIST_UpDn();
}

void QM_PassUser::Tools_Move_User(int direction)
{
    if (moveUser(direction))
        Tools_Add_TreeViewUser();
}

void QM_PassUser::closeByOperator()
{
    // A box still being typed in goes in first.
    Name_Enter();
    // The boxes go in before User_Modified is tested; otherwise a password typed just before
    // closing would miss the file.
    Password_Enter(1);
    Password_Enter(2);
    if (userState().User_Modified == -1)
        Write_File_CFG();
    // Hiding ends the exec in LIST_UpDn_User. The window object stays and is used again at the
    // next opening.
    hide();
}

// The event is refused so that Qt does not close the window by itself; closeByOperator stores the
// edits and hides it.
void QM_PassUser::closeEvent(QCloseEvent *e)
{
    e->ignore();
    closeByOperator();
}

// Escape arrives here. The base reject is not called, so this way out stores the edits like the
// close button does.
void QM_PassUser::reject()
{
    closeByOperator();
}

QM_PassUser &passUserWindow()
{
    PassUserUi &u = ui();
    // Also true after a parent has deleted the window, since the QPointer is then null; a new one
    // is made under the current parent.
    if (!u.window)
        u.window = new QM_PassUser(u.parent);
    return *u.window;
}

void LIST_UpDn_User()
{
    // Fetched before EditUser is set, because the constructor, run at the first use, puts EditUser
    // back to 0.
    QM_PassUser &w = passUserWindow();
    UsersState &u = userState();
    // Another operator than user 0 opens on their own record.
    if (u.EditUser == 0 && u.Cur_User > 0)
        u.EditUser = std::min<int16_t>(u.Cur_User, u.EditLast);
    w.Tools_Add_TreeViewUser();
    w.LIST_UpDn();
    w.exec();
}

void Users_Install(QM__MDI &mdi)
{
    PassPrompt_Ui_Install(&mdi);
    ui().parent = &mdi;
    // The handler set before is kept and gets each command other than this one, so several
    // installers can share the hook. With no earlier handler the answer is false.
    auto previous = mdi.Command_Later;
    mdi.Command_Later = [previous](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_PassUser") == 0) {
            LIST_UpDn_User();
            return true;
        }
        return previous ? previous(array, index) : false;
    };
}

void Users_Controller_Install(QWidget &window)
{
    PassPrompt_Ui_Install(&window);
    ui().parent = &window;
}

} // namespace qm::users
