// The password prompt's dialog. See passprompt_ui.h.
#include "admin/passprompt_ui.h"

#include "admin/help.h"
#include "admin/passprompt.h"
#include "admin/users.h"
#include "admin/userswin.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace qm::users {

namespace {

struct PassWordUi {
    QPointer<QWidget> parent;
    // Owned by its parent when it has one (the main window deletes it),
    // else by this state.
    QPointer<QM_PassWord> window;
    // The pointer is null once a parent has deleted the window, and the delete then does nothing.
    ~PassWordUi() { delete window.data(); }
};

PassWordUi &ui()
{
    return ctx().get<PassWordUi>();
}

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Runs fn on a worker thread while this thread's events keep running.
void runAside(const std::function<void()> &fn)
{
    QEventLoop loop;
    QThread *worker = QThread::create(fn);
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The worker's finished signal reaches the loop as a queued event, so one sent just before
    // exec still ends it. A worker that is already done needs no loop.
    if (!worker->isFinished())
        loop.exec();
    // The signal comes shortly before the thread really ends, and a QThread must not be deleted
    // while it runs.
    worker->wait();
    delete worker;
}

// Waits in an event loop instead of sleeping, so the windows keep painting; zero or less returns
// at once.
void waitMs(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

QM_PassWord::QM_PassWord(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_PassWord"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *top = new QVBoxLayout(this);
    ToolbarNo = new QToolBar(this);
    ToolbarNo->setObjectName(QStringLiteral("ToolbarNo"));
    for (int i = 0; i < 5; ++i) {
        ToolButtons[size_t(i)] = ToolbarNo->addAction(QString::number(i + 1));
        ToolButtons[size_t(i)]->setObjectName(QStringLiteral("ToolbarNo_%1").arg(i + 1));
        connect(ToolButtons[size_t(i)], &QAction::triggered, this, [this, i] { Toolbar_Click(i + 1); });
    }
    // Toolbar_Click has no case for this third button.
    ToolButtons[2]->setEnabled(false);
    top->addWidget(ToolbarNo);

    auto *grid = new QGridLayout;
    top->addLayout(grid);
    for (int i = 0; i < 5; ++i) {
        LabelNo[size_t(i)] = new QLabel(this);
        LabelNo[size_t(i)]->setObjectName(QStringLiteral("LabelNo_%1").arg(i));
        LabelNo[size_t(i)]->setAlignment(Qt::AlignCenter);
    }
    QFont bold = LabelNo[4]->font();
    bold.setBold(true);
    LabelNo[4]->setFont(bold);
    ComboNo_0 = new QComboBox(this);
    ComboNo_0->setObjectName(QStringLiteral("ComboNo_0"));
    ComboNo_0->setEditable(true);
    for (int i = 0; i < 3; ++i) {
        QLineEdit *e = TextNo[size_t(i)] = new QLineEdit(this);
        e->setObjectName(QStringLiteral("TextNo_%1").arg(i));
        e->setEchoMode(QLineEdit::Password);
        e->setAlignment(Qt::AlignCenter);
        QFont f = e->font();
        f.setPointSize(12);
        e->setFont(f);
    }
    for (int i = 0; i < 3; ++i) {
        SSCmdOk[size_t(i)] = new QPushButton(this);
        SSCmdOk[size_t(i)]->setObjectName(QStringLiteral("SSCmdOk_%1").arg(i));
        // Return is handled by the text boxes' own connections; an auto-default button would react
        // to the same key press.
        SSCmdOk[size_t(i)]->setAutoDefault(false);
        connect(SSCmdOk[size_t(i)], &QPushButton::clicked, this, [this, i] { SSCmdOk_Click(i); });
    }
    grid->addWidget(LabelNo[0], 0, 0);
    grid->addWidget(ComboNo_0, 0, 1);
    grid->addWidget(SSCmdOk[0], 0, 2);
    grid->addWidget(LabelNo[1], 1, 0);
    grid->addWidget(TextNo[0], 1, 1);
    grid->addWidget(SSCmdOk[1], 1, 2);
    grid->addWidget(LabelNo[4], 2, 0);
    grid->addWidget(LabelNo[2], 3, 0);
    grid->addWidget(TextNo[1], 3, 1);
    grid->addWidget(SSCmdOk[2], 3, 2);
    grid->addWidget(LabelNo[3], 4, 0);
    grid->addWidget(TextNo[2], 4, 1);

    auto *pad = new QWidget(this);
    pad->setObjectName(QStringLiteral("Frame1"));
    auto *padGrid = new QGridLayout(pad);
    // Each entry is key, row, column: {7, 0, 0} puts the 7 at the top left. Key 10 is the X that
    // clears the box.
    const int order[11][3] = {{7, 0, 0}, {8, 0, 1}, {9, 0, 2}, {10, 0, 3}, {4, 1, 0}, {5, 1, 1},
                              {6, 1, 2}, {1, 2, 0}, {2, 2, 1}, {3, 2, 2}, {0, 2, 3}};
    for (const auto &o : order) {
        const int n = o[0];
        auto *b = new QPushButton(n == 10 ? QStringLiteral("X") : QString::number(n), pad);
        b->setObjectName(QStringLiteral("SSCmdNum_%1").arg(n));
        // A click on the pad leaves the focus in the box being filled.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedSize(24, 24);
        padGrid->addWidget(b, o[1], o[2]);
        SSCmdNum[size_t(n)] = b;
        connect(b, &QPushButton::clicked, this, [this, n] { SSCmdNum_Click(n); });
    }
    grid->addWidget(pad, 0, 3, 3, 1);

    // A changed name voids the check passed in this work mode, so the toolbar's first button asks
    // again before it shows the change rows.
    connect(ComboNo_0, &QComboBox::editTextChanged, this, [] {
        PassPromptState &p = prompt();
        p.Pass_ModeOk[size_t(std::clamp<int>(sys().Sys_WorkMode, 0, 15))] = 0;
    });
    if (ComboNo_0->lineEdit())
        connect(ComboNo_0->lineEdit(), &QLineEdit::returnPressed, this, [this] { TextNo[0]->setFocus(); });
    // textEdited reports the user's typing and not a clear from code, so emptying the box for a
    // new request does not count as touching it.
    connect(TextNo[0], &QLineEdit::textEdited, this, [this] { PasswordTouched = true; });
    connect(TextNo[0], &QLineEdit::returnPressed, this, [this] { SSCmdOk_Click(0); });
    connect(TextNo[1], &QLineEdit::returnPressed, this, [this] { TextNo[2]->setFocus(); });
    connect(TextNo[2], &QLineEdit::returnPressed, this, [this] { SSCmdOk[2]->setFocus(); });
    // Remembers which box had the focus last, so that the number pad still finds its target after
    // the focus has moved to a button.
    for (int i = 0; i < 3; ++i)
        connect(qApp, &QApplication::focusChanged, this, [this, i](QWidget *, QWidget *now) {
            if (now == TextNo[size_t(i)])
                TextIndex = i;
        });
    // The texts come first, because setChangeRows fits the dialog's size to them.
    StatusBarList_Info();
    setChangeRows(false);
}

void QM_PassWord::StatusBarList_Info()
{
    setWindowTitle(t(50));
    ToolButtons[0]->setToolTip(t(60));
    ToolButtons[1]->setToolTip(t(61));
    ToolButtons[3]->setToolTip(t(58));
    ToolButtons[4]->setToolTip(t(303));
    // LabelNo 0 to 3 take texts 51 to 54; LabelNo 4 depends on the level and is set by runRequest.
    for (int i = 0; i < 4; ++i)
        LabelNo[size_t(i)]->setText(t(51 + i));
    SSCmdOk[0]->setText(t(40));
    SSCmdOk[1]->setText(t(41));
    SSCmdOk[2]->setText(t(59));
}

void QM_PassWord::setChangeRows(bool shown)
{
    // Kept in a field of its own because isVisible is false for every child while the dialog
    // itself is hidden.
    changeRowsShown = shown;
    for (QWidget *w : {static_cast<QWidget *>(LabelNo[2]), static_cast<QWidget *>(TextNo[1]),
                       static_cast<QWidget *>(SSCmdOk[2]), static_cast<QWidget *>(LabelNo[3]),
                       static_cast<QWidget *>(TextNo[2])})
        w->setVisible(shown);
    adjustSize();
}

// Checks the typed name and password for the given pair, which need not be the request's own: the
// toolbar passes 0 and 1. prepareCheck and finishCheck run on this thread and runCheck on a
// worker; noteCheck then books the result. The code is returned but not stored in PassCode, which
// is left to the caller.
int16_t QM_PassWord::LIST_PassUser_Deal(int16_t level, int16_t action)
{
    PassPromptState &p = prompt();
    const QString name = ComboNo_0->currentText();
    const QString password = TextNo[0]->text();
    p.PassClass = 1;
    // A remembered pair opens with an empty box: left as it is, it confirms
    // the grant without asking the password again.
    if (p.Remembered && !PasswordTouched && password.isEmpty() && level == p.PassLevel &&
        action == p.PassAction) {
        noteCheck(Code_Ok);
        return Code_Ok;
    }
    // Events keep running during the wait and the check. Busy makes SSCmdOk_Click, Toolbar_Click
    // and reject return, so no second check starts inside this one.
    Busy = true;
    setEnabled(false);
    // Uses the count before this check, as noteCheck raises it afterwards.
    waitMs(checkDelayMs(p.WrongCount));
    auto job = std::make_shared<CheckJob>(prepareCheck(name, password, level, action, todayText()));
    // A negative index leaves the worker nothing to do; finishCheck still supplies the code.
    if (job->index >= 0)
        runAside([job] { runCheck(*job); });
    const int16_t code = finishCheck(*job);
    job->password.clear();
    setEnabled(true);
    Busy = false;
    noteCheck(code);
    return code;
}

void QM_PassWord::LIST_PassUser_Clear()
{
    ComboNo_0->setEditText(QString());
    TextNo[0]->clear();
    // Set here too, because editTextChanged does not fire when the name was already empty.
    prompt().Pass_ModeOk[size_t(std::clamp<int>(sys().Sys_WorkMode, 0, 15))] = 0;
}

// Prepares the dialog for the pair that LIST_PassUser has stored and blocks until it is hidden.
// The user name stays from the previous request.
void QM_PassWord::runRequest()
{
    PassPromptState &p = prompt();
    // Level 1 shows text 3212 in red, the other levels text 3211 in blue.
    if (p.PassLevel == 1) {
        LabelNo[4]->setText(t(3212));
        LabelNo[4]->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
    } else {
        LabelNo[4]->setText(t(3211));
        LabelNo[4]->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
    }
    TextNo[1]->clear();
    TextNo[2]->clear();
    TextNo[0]->clear(); // a remembered grant keeps no password
    PasswordTouched = false;
    // For action 2 the toolbar is hidden, so the change rows and the users window cannot be opened
    // from there.
    ToolbarNo->setVisible(p.PassAction != 2);
    TextNo[0]->setFocus();
    // Hiding a QDialog ends its exec, which is why the handlers finish a request with hide().
    exec();
}

void QM_PassWord::SSCmdOk_Click(int index)
{
    if (Busy)
        return;
    PassPromptState &p = prompt();
    switch (index) {
    case 0: {
        const int16_t code = LIST_PassUser_Deal(p.PassLevel, p.PassAction);
        prompt().PassCode = code;
        if (code == Code_Ok)
            hide();
        else
            TextNo[0]->setFocus();
        break;
    }
    case 1:
        // Leaves PassCode as it stands: 0 before any check, otherwise the code of the last check
        // made by buttons 0 or 2. After a successful password change this button therefore closes
        // with the request granted.
        hide();
        break;
    case 2: {
        // The current password has to pass for the request's pair before the new one is looked at.
        const int16_t code = LIST_PassUser_Deal(p.PassLevel, p.PassAction);
        prompt().PassCode = code;
        if (code != Code_Ok) {
            TextNo[0]->setFocus();
            return;
        }
        // On a mismatch the dialog stays open with the boxes filled, and PassCode already holds
        // the accepted check.
        if (TextNo[1]->text() != TextNo[2]->text()) {
            if (prompt().notice)
                prompt().notice(t(66), MB_Warning);
            TextNo[1]->setFocus();
            return;
        }
        UsersState &u = userState();
        setPassword(u.Cur_User, prompt().PassLevel, TextNo[1]->text());
        // Written at once, so the new password does not depend on how the dialog is closed.
        Write_File_CFG();
        for (QLineEdit *e : TextNo)
            e->clear();
        // The grant stands: an untouched empty box confirms it.
        prompt().Remembered = true;
        // Together with Remembered and the emptied box this meets the shortcut in
        // LIST_PassUser_Deal, so pressing OK next does not ask for the new password.
        PasswordTouched = false;
        if (prompt().notice)
            prompt().notice(t(67), MB_Information);
        SSCmdOk[1]->setFocus();
        break;
    }
    default:
        break;
    }
}

void QM_PassWord::SSCmdNum_Click(int index)
{
    // Puts the focus back into the last used box; the digit then goes in at its cursor.
    QLineEdit *box = TextNo[size_t(std::clamp(TextIndex, 0, 2))];
    box->setFocus();
    if (index == 10) {
        box->clear();
    } else {
        box->insert(QString::number(index));
        // A keypad digit counts as typing, so the remembered grant no longer applies, even if the
        // X empties the box again.
        if (box == TextNo[0])
            PasswordTouched = true;
    }
}

void QM_PassWord::Toolbar_Click(int button)
{
    if (Busy)
        return;
    PassPromptState &p = prompt();
    const size_t mode = size_t(std::clamp<int>(sys().Sys_WorkMode, 0, 15));
    switch (button) {
    case 1: {
        // -1 means that a check has passed in this work mode, so the rows open or close without
        // another one. Code_Restricted is enough here, while the users window below requires
        // Code_Ok.
        if (p.Pass_ModeOk[mode] != -1) {
            const int16_t code = LIST_PassUser_Deal(0, 1);
            if (code != Code_Ok && code != Code_Restricted)
                return;
        }
        setChangeRows(!changeRowsShown);
        TextNo[0]->setFocus();
        break;
    }
    case 2: {
        const int16_t code = LIST_PassUser_Deal(0, 1);
        if (code == Code_Ok) {
            // Just a note for LIST_PassUser, which opens the users window after this dialog's exec
            // has returned; opened here, it would run on top of the dialog.
            prompt().PassUserOpen = 1;
            hide();
        } else {
            LabelNo[4]->setText(t(3211));
            TextNo[0]->setFocus();
        }
        break;
    }
    case 4:
        LIST_PassUser_Clear();
        break;
    case 5:
        qm::admin::Help_Info(10024);
        break;
    default:
        break;
    }
}

// The close is refused and turned into a hide, which ends exec and keeps the window for the next
// request. A pending wish for the users window is dropped, and users data marked as modified (-1)
// is written first.
void QM_PassWord::closeEvent(QCloseEvent *e)
{
    e->ignore();
    prompt().PassUserOpen = 0;
    if (userState().User_Modified == -1)
        Write_File_CFG();
    hide();
}

// QDialog sends Escape here. Hiding during a check would end the request before its code is
// stored.
void QM_PassWord::reject()
{
    if (!Busy)
        hide();
}

// Makes the dialog on first use. If the parent has deleted it, the QPointer is null and the next
// call makes a new one.
QM_PassWord &passWordWindow()
{
    PassWordUi &u = ui();
    if (!u.window)
        u.window = new QM_PassWord(u.parent);
    return *u.window;
}

void PassPrompt_Ui_Install(QWidget *parent)
{
    PassPrompt_Install();
    // Must be set before the first request, as the parent is read when the dialog is made; a later
    // call does not move an existing one.
    ui().parent = parent;
    PassPromptState &p = prompt();
    p.showDialog = [] { passWordWindow().runRequest(); };
    p.LIST_UpDn_User = [] { LIST_UpDn_User(); };
    msgBox().PassUser_ToolbarOn = [] {
        // Does nothing before the first request, rather than creating the dialog just to enable
        // its toolbar.
        if (ui().window)
            ui().window->ToolbarNo->setEnabled(true);
    };
    // A notice installed earlier stays in place.
    if (!p.notice)
        p.notice = [](const QString &text, int32_t style) {
            // Looked up at each call, since the dialog may not exist yet; the box then has no
            // parent.
            QWidget *w = ui().window.data();
            if (style == MB_Information)
                QMessageBox::information(w, QM_ProPlay_Lang_Text(7), text);
            else
                QMessageBox::warning(w, QM_ProPlay_Lang_Text(7), text);
        };
}

} // namespace qm::users
