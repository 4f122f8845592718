/*
 * Builds a modal dialog over the group list functions, which hold the data while the window keeps
 * little but widgets and two flags. A click in the tree or tool bar calls a GroupList_ function
 * and then LIST_UpDn(), which reads the current fields back into the widgets; typing goes straight
 * to GroupList_SetText(). Filling a widget raises the same signal as typing does, so filling_ is
 * set during a refill and the handlers return early. LIST_UpDn_ShowForm() loads the list before
 * the first exec(), and both ways of closing run GroupList_Close(). GroupList_Ui_Install()
 * connects the dialog to the receiver's hooks.
 */
#include "net/link/grouplist_ui.h"

#include "admin/help.h"
#include "net/link/grouplist.h"
#include "net/link/receiver.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::net {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Tree_Fill() stores the node key and the group flag under these two roles; the click handler and
// selectCurrent() read them back, so labels never need parsing.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;

// The secret once, selected for copying.
void showSecret(QWidget *parent, const QString &secret)
{
    // The dialog lives on the stack and exec() blocks, so its children, among them the edit
    // captured by the copy button, last until the user closes it.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("PairSecret"));
    d.setWindowTitle(text(30863));
    auto *lay = new QVBoxLayout(&d);
    auto *note = new QLabel(text(30864), &d);
    note->setWordWrap(true);
    lay->addWidget(note);
    auto *edit = new QLineEdit(secret, &d);
    edit->setObjectName(QStringLiteral("PairSecretText"));
    edit->setReadOnly(true);
    // Wide enough to show the whole secret without scrolling, with 24 pixels over for the frame
    // and margins.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(secret) + 24);
    lay->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    // A button with the action role neither accepts nor rejects, so the dialog stays open after
    // copying.
    auto *copyButton = buttons->addButton(text(174), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("PairSecretCopy"));
    QObject::connect(copyButton, &QPushButton::clicked, &d,
                     [edit] { QGuiApplication::clipboard()->setText(edit->text()); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    lay->addWidget(buttons);
    edit->selectAll();
    d.exec();
}

} // namespace

// Creates the widgets once, without captions or data: StatusBarList_Info() sets the captions at
// the end and LIST_UpDn() the values. The array indices are fixed numbers that other methods rely
// on, and a label's index need not match its box: labels_[8] belongs to boxes_[7].
QM_ZNetList::QM_ZNetList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_ZNetList"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarNo"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Numbers run from 1, so buttons_[0] stays null, and 6 is the separator. The lambda copies b,
    // which gives each action its own number.
    for (int b = 1; b <= 10; ++b) {
        if (b == 6) {
            buttons_[b] = toolbar_->addSeparator();
            continue;
        }
        buttons_[b] = toolbar_->addAction(QString());
        buttons_[b]->setObjectName(QStringLiteral("ToolbarNo_%1").arg(b));
        connect(buttons_[b], &QAction::triggered, this, [this, b] { ToolbarNo_ButtonClick(b); });
    }
    outer->addWidget(toolbar_);

    auto *body = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeViewPage"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(200);
    // itemClicked comes from the mouse, not from setCurrentItem(), so selectCurrent() can move the
    // selection without ending up here.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) {
        if (!it)
            return;
        GroupList_NodeClick(it->data(0, kKeyRole).toString(), it->data(0, kGroupRole).toBool());
        LIST_UpDn();
    });
    body->addWidget(tree_);

    auto *right = new QVBoxLayout;
    auto *grid = new QGridLayout;
    for (int i = 0; i < 13; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QStringLiteral("LabNo_%1").arg(i));
    }
    for (int i = 0; i <= 10; ++i) {
        boxes_[i] = new QLineEdit(this);
        boxes_[i]->setObjectName(QStringLiteral("TextPath_%1").arg(i));
        // The filter sends Enter to eventFilter(), which moves on to the next box.
        boxes_[i]->installEventFilter(this);
        if (i < list_box::Count)
            connect(boxes_[i], &QLineEdit::textChanged, this, [this, i](const QString &t) {
                // Without this check, LIST_UpDn() would write each text it loads straight back
                // into the list.
                if (filling_)
                    return;
                GroupList_SetText(i, t);
                // The tree labels contain the names, so these two boxes rebuild it while the user
                // types. Tree_Fill() leaves the boxes alone, so the cursor stays in place.
                if (i == list_box::GroupName || i == list_box::EntryName)
                    Tree_Fill();
            });
    }
    boxes_[list_box::Password]->setEchoMode(QLineEdit::Password);
    // This box and label 12 are in no layout; if shown, they would lie over the dialog's top left
    // corner.
    boxes_[10]->hide();
    labels_[12]->hide();
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboNo_0"));
    // activated reports a choice by the user, not setCurrentIndex(), so refilling the combo box
    // does not change the entry's state.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (!filling_)
            GroupList_SetState(index);
    });
    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("CheckNo_0"));
    connect(check_, &QCheckBox::clicked, this, [this](bool on) {
        if (filling_)
            return;
        GroupList_SetMacCheck(on);
        // Follows the rule LIST_UpDn() applies: the controller can use this box at any time, the
        // receiver while the check is on.
        boxes_[list_box::Mac]->setEnabled(GroupList_Controller() || on);
    });
    // Rows: names; state and the group's address; port and address.
    grid->addWidget(labels_[0], 0, 0);
    grid->addWidget(boxes_[0], 0, 1);
    grid->addWidget(labels_[1], 0, 2);
    grid->addWidget(boxes_[1], 0, 3);
    grid->addWidget(labels_[10], 1, 0);
    grid->addWidget(combo_, 1, 1);
    grid->addWidget(labels_[8], 1, 2);
    grid->addWidget(boxes_[7], 1, 3);
    grid->addWidget(labels_[3], 2, 0);
    grid->addWidget(boxes_[3], 2, 1);
    grid->addWidget(labels_[2], 2, 2);
    grid->addWidget(boxes_[2], 2, 3);
    right->addLayout(grid);

    frames_[0] = new QGroupBox(this);
    frames_[0]->setObjectName(QStringLiteral("FrameNo_0"));
    auto *fgrid = new QGridLayout(frames_[0]);
    fgrid->addWidget(labels_[4], 0, 0);
    fgrid->addWidget(boxes_[4], 0, 1);
    fgrid->addWidget(labels_[5], 0, 2);
    fgrid->addWidget(boxes_[5], 0, 3);
    fgrid->addWidget(labels_[9], 1, 0);
    // Shares its cell with labels_[9]: LIST_UpDn() shows the label in the controller and the check
    // box in the receiver, never both.
    fgrid->addWidget(check_, 1, 0);
    fgrid->addWidget(boxes_[8], 1, 1, 1, 3);
    // The controller's end of the pairing: the secret that the receiver
    // showed once for this entry, pasted here and kept in the credential store.
    secretLabel_ = new QLabel(frames_[0]);
    secretLabel_->setObjectName(QStringLiteral("LabPairSecret"));
    secret_ = new QLineEdit(frames_[0]);
    secret_->setObjectName(QStringLiteral("TextPairSecret"));
    secret_->setEchoMode(QLineEdit::Password);
    // Tries to pair on each change, so a pasted secret is taken at once, without a button. Text
    // that is not stored stays in the box for further typing.
    connect(secret_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (filling_ || GroupList_PairWith(t) != PairEntry::Stored)
            return;
        // Clears this same box from inside its own signal; filling_ is set by then, so the nested
        // textChanged returns at the check above.
        LIST_UpDn(); // the box empties, the entry shows as paired
    });
    // A stored secret has already emptied the box, so text still here when editing ends was not
    // accepted, and the user is told.
    connect(secret_, &QLineEdit::editingFinished, this, [this] {
        if (!filling_ && !secret_->text().isEmpty())
            paired_->setText(text(34405));
    });
    fgrid->addWidget(secretLabel_, 2, 0);
    fgrid->addWidget(secret_, 2, 1, 1, 3);
    paired_ = new QLabel(frames_[0]);
    paired_->setObjectName(QStringLiteral("LabPaired"));
    fgrid->addWidget(paired_, 3, 0, 1, 4);
    right->addWidget(frames_[0]);

    auto *bottom = new QHBoxLayout;
    auto *left = new QGridLayout;
    left->addWidget(labels_[6], 0, 0);
    left->addWidget(boxes_[6], 0, 1);
    left->addWidget(labels_[7], 1, 0);
    screens_ = new QListWidget(this);
    screens_->setObjectName(QStringLiteral("ListScreen"));
    left->addWidget(screens_, 1, 1);
    bottom->addLayout(left);
    frames_[1] = new QGroupBox(this);
    frames_[1]->setObjectName(QStringLiteral("FrameNo_1"));
    auto *rgrid = new QGridLayout(frames_[1]);
    rgrid->addWidget(labels_[11], 0, 0);
    rgrid->addWidget(boxes_[9], 0, 1);
    copy_ = new QToolButton(frames_[1]);
    copy_->setObjectName(QStringLiteral("SSCmdNo_0"));
    copy_->setText(QStringLiteral("…"));
    connect(copy_, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(boxes_[list_box::RelayId]->text()); });
    rgrid->addWidget(copy_, 0, 2);
    bottom->addWidget(frames_[1]);
    right->addLayout(bottom);
    right->addStretch(1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    // Must come after the widgets are created, since it uses the labels, buttons, frames and combo
    // box without null checks.
    StatusBarList_Info();
    // Both callbacks capture this, so the destructor has to unregister the window.
    QM_ProPlay_Window_Register(this, QStringLiteral("QM_ZNetList"), [this] { StatusBarList_Info(); },
                               [this] { LIST_UpDn(); });
}

QM_ZNetList::~QM_ZNetList()
{
    QM_ProPlay_Window_Unregister(this);
}

// A number outside 1 to 10 gives nullptr; 6 gives the separator's action, not a button.
QAction *QM_ZNetList::ToolbarNo_Button(int button) const
{
    return button >= 1 && button <= 10 ? buttons_[button] : nullptr;
}

QLineEdit *QM_ZNetList::TextPath(int index) const
{
    return index >= 0 && index <= 10 ? boxes_[index] : nullptr;
}

QLabel *QM_ZNetList::LabNo(int index) const
{
    return index >= 0 && index < 13 ? labels_[index] : nullptr;
}

// Sets captions and colours without touching the field values, so it can be called again at any
// time after construction.
void QM_ZNetList::StatusBarList_Info()
{
    setWindowTitle(text(2850));
    // Indexed by button number, with zeros for the unused place 0 and the separator 6. A new
    // button needs an entry here as well as in the constructor's loop.
    const int toolTexts[11] = {0, 2851, 2846, 2847, 2848, 2849, 0, 2852, 2853, 2731, 30863};
    for (int b = 1; b <= 10; ++b)
        if (b != 6)
            buttons_[b]->setText(text(toolTexts[b]));
    const int labelTexts[13] = {2855, 2856, 2857, 2858, 2859, 2860, 2861, 2862, 2863, 2864, 2761, 0, 0};
    for (int i = 0; i < 11; ++i)
        if (labelTexts[i])
            labels_[i]->setText(text(labelTexts[i]));
    labels_[11]->setText(QStringLiteral("用户ID"));
    labels_[12]->setText(QStringLiteral("FTP目录路径"));
    check_->setText(text(2864));
    secretLabel_->setText(text(34406));
    frames_[0]->setTitle(text(2865));
    frames_[1]->setTitle(QStringLiteral("FTP中转服务器"));
    copy_->setToolTip(text(174));
    // Refilling the combo box loses its index, so it is saved and put back. On the first call the
    // box is empty and gives -1, which max() turns into 0, the blank item.
    const int sel = combo_->currentIndex();
    combo_->clear();
    combo_->addItems({QString(), text(2776)});
    combo_->setCurrentIndex(std::max(0, sel));
    // Green in the receiver, red in the controller.
    labels_[2]->setStyleSheet(GroupList_Controller() ? QStringLiteral("color: red") : QStringLiteral("color: green"));
}

// Rebuilds the tree from GroupList_Tree() and selects the current node again, because clear()
// drops the selection.
void QM_ZNetList::Tree_Fill()
{
    // The old value is restored at the end instead of false, so a caller that is itself filling
    // keeps its guard.
    const bool wasFilling = filling_;
    filling_ = true;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    QTreeWidgetItem *group = nullptr;
    for (const ListNode &n : GroupList_Tree()) {
        // Entries hang under the group seen last, so GroupList_Tree() has to give each group
        // before its entries.
        QTreeWidgetItem *it = n.group ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(group);
        it->setText(0, n.label);
        it->setData(0, kKeyRole, n.key);
        it->setData(0, kGroupRole, n.group);
        if (n.group)
            group = it;
    }
    tree_->expandAll();
    tree_->setUpdatesEnabled(true);
    selectCurrent();
    filling_ = wasFilling;
}

void QM_ZNetList::selectCurrent()
{
    // Looks for the key in the whole tree. If no item has it, the current item stays as it was.
    const QString key = GroupList_CurrentKey(groupList().nodeKind == 1);
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key) {
            tree_->setCurrentItem(*it);
            break;
        }
}

// Copies from the list to the widgets, never back. It ends with filling_ false whatever it was
// before, so don't call it in the middle of another fill.
void QM_ZNetList::LIST_UpDn()
{
    filling_ = true;
    sys().Sys_Loading = 0;
    const ListFields f = GroupList_Fields();
    for (int i = 0; i < list_box::Count; ++i)
        boxes_[i]->setText(f.box[i]);
    combo_->setCurrentIndex(f.stateIndex);
    check_->setChecked(f.macCheck);
    const bool controller = GroupList_Controller();
    // Disabled and read-only are separate here: an enabled box that is not editable can still take
    // the focus and have its text copied.
    boxes_[list_box::Mac]->setEnabled(controller || f.macCheck);
    boxes_[list_box::Mac]->setReadOnly(!f.macEditable);
    // In the receiver the ID can be read and copied with the button beside it, but not changed.
    boxes_[list_box::RelayId]->setReadOnly(!controller);
    // Rows by work mode and link mode.
    frames_[1]->setVisible(f.relayRows);
    for (QWidget *w : {static_cast<QWidget *>(labels_[2]), static_cast<QWidget *>(boxes_[2]),
                       static_cast<QWidget *>(labels_[3]), static_cast<QWidget *>(boxes_[3])})
        w->setVisible(f.addressRows);
    labels_[8]->setVisible(f.groupAddressRow);
    boxes_[7]->setVisible(f.groupAddressRow);
    labels_[6]->setVisible(f.copyRow);
    boxes_[6]->setVisible(f.copyRow);
    labels_[7]->setVisible(f.screenRows);
    screens_->setVisible(f.screenRows);
    labels_[9]->setVisible(controller);
    check_->setVisible(!controller);
    buttons_[1]->setVisible(f.addGroupButton);
    buttons_[10]->setVisible(!controller);
    const bool paired = GroupList_Paired();
    paired_->setText(paired ? text(30865) : QString());
    secretLabel_->setVisible(controller);
    secret_->setVisible(controller);
    // Runs while filling_ is set, so emptying the box is not taken as a pairing attempt. A secret
    // typed but not stored is lost at each refresh.
    secret_->clear();
    secret_->setPlaceholderText(text(paired ? 34407 : 34408));
    sys().Sys_Loading = -1;
    filling_ = false;
}

void QM_ZNetList::LIST_UpDn_ShowForm()
{
    // Later openings reuse the list in memory. The flag is set after the load, so a load that
    // throws is tried again next time.
    if (!loaded_) {
        GroupList_Load();
        loaded_ = true;
        Tree_Fill();
    }
    LIST_UpDn();
    // On later openings the tree is not rebuilt, so the selection is matched to the current node
    // here.
    selectCurrent();
    exec();
}

// Runs one tool bar command and refreshes the fields. Exceptions are caught here because Qt does
// not support letting them pass out of a slot.
void QM_ZNetList::ToolbarNo_ButtonClick(int button)
{
    try {
        GroupListState &d = groupList();
        // The other buttons clear the flag before doing their work; for button 7 GroupList_Test()
        // gets it as it stands.
        if (button != 7)
            d.running = false;
        switch (button) {
        case 1:
            if (GroupList_AddGroup())
                Tree_Fill();
            break;
        case 2:
            if (GroupList_AddEntry())
                Tree_Fill();
            break;
        case 3:
            GroupList_Delete();
            Tree_Fill();
            break;
        case 4:
        case 5:
            GroupList_Move(button == 4 ? 0 : 1);
            Tree_Fill();
            break;
        case 7: {
            // The callback may run after this dialog is gone; the QPointer is null by then and the
            // call does nothing.
            QPointer<QM_ZNetList> self(this);
            GroupList_Test([self] {
                if (self)
                    self->setWindowTitle(groupList().caption);
            });
            setWindowTitle(d.caption);
            break;
        }
        case 8: {
            QString ip;
            const QString info = GroupList_Info(&ip);
            // The clipboard gets just the address, while the message shows the full information.
            QGuiApplication::clipboard()->setText(ip);
            QM_ProPlay_MsgBox_Info(info, MB_Information, text(7));
            break;
        }
        case 9:
            admin::Help_Info(text(10052));
            break;
        case 10: {
            const QString secret = GroupList_Pair();
            // An empty secret means there is nothing to show, so no dialog opens.
            if (!secret.isEmpty()) {
                if (Pair_Show)
                    Pair_Show(secret);
                else
                    showSecret(this, secret);
            }
            break;
        }
        default:
            break;
        }
        // Reached after each command, so a new pairing, a moved entry or a changed selection shows
        // at once.
        LIST_UpDn();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
    }
}

bool QM_ZNetList::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int i = 0; i < list_box::Count; ++i)
                if (watched == boxes_[i]) {
                    // The next shown, enabled box of the walk.
                    for (int k = 1; k <= list_box::Count; ++k) {
                        // The index wraps round: from the last box, i = Count - 1, k = 1 gives box
                        // 0. The last k comes back to the starting box, so the walk ends even when
                        // the others are hidden or disabled.
                        QLineEdit *next = boxes_[(i + k) % list_box::Count];
                        if (next->isVisible() && next->isEnabled()) {
                            next->setFocus();
                            next->selectAll();
                            break;
                        }
                    }
                    // Enter is used up here even if no other box can take the focus, so QDialog
                    // does not treat it as a press of a default button.
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void QM_ZNetList::finish()
{
    GroupList_Close();
}

void QM_ZNetList::closeEvent(QCloseEvent *e)
{
    // The close box hides the dialog; it stays loaded for the next opening.
    finish();
    e->ignore();
    // Calls done() and not reject(), which would run finish() a second time.
    QDialog::done(QDialog::Rejected);
}

void QM_ZNetList::reject()
{
    finish();
    QDialog::reject();
}

void GroupList_Ui_Install(QWidget *parent)
{
    // Copies of the hook share this one pointer. It becomes null if the dialog is destroyed with
    // its parent, and the next call then creates a new one.
    auto dialog = std::make_shared<QPointer<QM_ZNetList>>();
    QPointer<QWidget> owner(parent);
    receiver().hooks.Groups_Show = [dialog, owner] {
        if (!*dialog)
            *dialog = new QM_ZNetList(owner);
        (*dialog)->LIST_UpDn_ShowForm();
    };
    GroupListHooks &gh = groupList().hooks;
    gh.Confirm = [owner](const QString &t, const QString &title) {
        // No is the default button, so pressing Enter by reflex does not confirm.
        return QMessageBox::question(owner, title, t, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    gh.Listen = [](int16_t group) {
        // The hook is looked up at the time of the call, so it may be set after this function has
        // run; while unset, nothing happens.
        if (auto &open = receiver().hooks.Group_Open)
            open(group);
    };
}

} // namespace qm::net
