/*
 * Builds the configuration dialog in code and ties each control to a NetConfig_ handler, so an
 * edit reaches the settings at the moment it is made. The values travel the other way in
 * LIST_UpDn, which asks NetConfig_Fill for a view and sets the widgets while Sys_Loading is 0, so
 * that the signals this raises have no effect. An opening runs NetConfig_Open, the texts and the
 * filling before the modal loop starts. The Close button, Escape and the close box all meet in
 * finish(), which hands the changes on once per opening. NetConfig_Ui_Opener supplies the missing
 * hooks and keeps the dialog between openings.
 */
#include "net/link/netconfig_ui.h"

#include "admin/help.h"
#include "net/link/netconfig.h"
#include "net/link/settings.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace qm::net {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Widgets are filled with the loading guard at 0, so that their signals
// reach handlers that do nothing.
struct Loading {
    // Member initialisers run before the constructor body, so this holds the value from before the
    // guard. Restoring it, rather than writing 1, keeps an outer guard in force when two are
    // nested.
    int16_t before = sys().Sys_Loading;
    Loading() { sys().Sys_Loading = 0; }
    ~Loading() { sys().Sys_Loading = before; }
};

} // namespace

// The widgets start as direct children of the dialog; adding them to a layout below moves each one
// into the page or frame that owns the layout. The connections come after the lists are filled,
// and the texts last, when every widget exists.
QM_ZNet_Sys::QM_ZNet_Sys(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_ZNet_Sys"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    // The dialog takes the size its contents ask for and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabMode"));
    outer->addWidget(tabs_);
    for (int i = 0; i < 5; ++i) {
        frames_[i] = new QGroupBox(this);
        frames_[i]->setObjectName(QStringLiteral("FrameMode%1").arg(i));
    }
    for (int i = 0; i < 9; ++i)
        labels_[i] = new QLabel(this);
    for (int i = 0; i < 3; ++i) {
        combos_[i] = new QComboBox(this);
        combos_[i]->setObjectName(QStringLiteral("ComboMode%1").arg(i));
    }
    retries_ = new QComboBox(this);
    retries_->setObjectName(QStringLiteral("ComboNo0"));
    for (int i = 0; i < 6; ++i) {
        options_[i] = new QRadioButton(this);
        options_[i]->setObjectName(QStringLiteral("OptNo%1").arg(i));
    }
    for (int i = 0; i < 5; ++i) {
        boxes_[i] = new QLineEdit(this);
        boxes_[i]->setObjectName(QStringLiteral("TextNo%1").arg(i));
    }
    boxes_[3]->setEchoMode(QLineEdit::Password);
    // Places 3 and 4 of the array get no button and stay null. With auto-default off, Enter in a
    // text box does not press one of these buttons.
    for (int i : {0, 1, 2, 5}) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QStringLiteral("SSCmdOk%1").arg(i));
        buttons_[i]->setAutoDefault(false);
    }
    buttons_[2]->setText(QStringLiteral("FTP"));
    buttons_[5]->setText(QStringLiteral("?"));

    // The lists.
    for (int p = 0; p < kNetCfgChunkCount; ++p)
        combos_[0]->addItem(NetConfig_ChunkText(p));
    for (int s = 1; s <= kNetCfgTimeOutCount; ++s)
        combos_[1]->addItem(QString::number(s));
    for (int s = 1; s <= kNetCfgRefreshListMax; ++s)
        combos_[2]->addItem(QString::number(s));
    combos_[2]->setEditable(true);
    // A typed number is used but not added to the list, which keeps its entries 1 to 60.
    combos_[2]->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 0; n <= kNetCfgRetriesMax; ++n)
        retries_->addItem(QString::number(n));
    // The third copy rule cannot be clicked, but LIST_UpDn can still check it when the settings
    // hold option 2.
    options_[2]->setEnabled(false);
    // Each box takes no more characters than its settings column is wide, and a longer text set by
    // code is cut as well.
    boxes_[1]->setMaxLength(setting_col::FtpPort.width);
    boxes_[2]->setMaxLength(setting_col::FtpUser.width);
    boxes_[0]->setMaxLength(setting_col::FtpServer.width);
    boxes_[3]->setMaxLength(setting_col::FtpPassword.width);
    boxes_[4]->setMaxLength(setting_col::FtpFolder.width);

    // Tab 0: communication parameters and retries.
    auto *page0 = new QWidget(tabs_);
    auto *p0 = new QVBoxLayout(page0);
    auto *g0 = new QGridLayout(frames_[0]);
    g0->addWidget(labels_[0], 0, 0);
    g0->addWidget(combos_[0], 0, 1);
    g0->addWidget(labels_[1], 1, 0);
    g0->addWidget(combos_[1], 1, 1);
    p0->addWidget(frames_[0]);
    auto *g4 = new QHBoxLayout(frames_[4]);
    g4->addWidget(labels_[2]);
    g4->addWidget(retries_);
    p0->addWidget(frames_[4]);
    p0->addStretch();
    tabs_->addTab(page0, QString());

    // Tab 1: link mode, relay account, copy rule.
    auto *page1 = new QWidget(tabs_);
    auto *p1 = new QVBoxLayout(page1);
    auto *g2 = new QHBoxLayout(frames_[2]);
    // Radio buttons exclude each other among children of one parent. Moving 3-5 into this frame
    // and 0-2 into frame 1 therefore makes two independent groups; under one parent, choosing a
    // link mode would clear the copy rule.
    for (int i = 3; i <= 5; ++i)
        g2->addWidget(options_[i]);
    p1->addWidget(frames_[2]);
    auto *g3 = new QGridLayout(frames_[3]);
    for (int i = 0; i < 5; ++i) {
        // Labels 3-7 belong to boxes 0-4; label 8 below is for the refresh seconds.
        g3->addWidget(labels_[3 + i], i, 0);
        g3->addWidget(boxes_[i], i, 1);
    }
    g3->addWidget(labels_[8], 5, 0);
    auto *refreshRow = new QHBoxLayout;
    refreshRow->addWidget(combos_[2]);
    refreshRow->addStretch();
    refreshRow->addWidget(buttons_[2]);
    g3->addLayout(refreshRow, 5, 1);
    p1->addWidget(frames_[3]);
    // The dialog keeps one size: the relay frame's room stays while it is hidden.
    QSizePolicy keep = frames_[3]->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    frames_[3]->setSizePolicy(keep);
    auto *g1 = new QVBoxLayout(frames_[1]);
    for (int i = 0; i <= 2; ++i)
        g1->addWidget(options_[i]);
    p1->addWidget(frames_[1]);
    p1->addStretch();
    tabs_->addTab(page1, QString());

    auto *row = new QHBoxLayout;
    row->addWidget(buttons_[5]);
    row->addStretch();
    row->addWidget(buttons_[1]);
    row->addWidget(buttons_[0]);
    outer->addLayout(row);

    // The receiver shows neither the copy rule nor the retries.
    if (sys().Sys_WorkMode == 5) {
        // Hidden rather than left out, so LIST_UpDn can fill the same widgets in each work mode.
        frames_[1]->hide();
        frames_[4]->hide();
    }

    // Connected only now because the first item added to an empty combo box moves its index from
    // -1 to 0, which would already call the handler.
    connect(combos_[0], &QComboBox::currentIndexChanged, this, [](int i) { NetConfig_Chunk(i); });
    connect(combos_[1], &QComboBox::currentIndexChanged, this, [](int i) { NetConfig_TimeOut(i); });
    connect(combos_[2], &QComboBox::editTextChanged, this, [](const QString &t) { NetConfig_Refresh(t); });
    // Picking the entry that is already shown changes no text, so editTextChanged stays silent;
    // activated reports that choice too.
    connect(combos_[2], &QComboBox::activated, this,
            [this](int i) { NetConfig_Refresh(combos_[2]->itemText(i)); });
    connect(retries_, &QComboBox::currentIndexChanged, this, [](int i) { NetConfig_Retries(i); });
    for (int i = 0; i < 6; ++i)
        connect(options_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A choice toggles two buttons, the one going off and the one coming on; only the
            // latter counts. The loading test is needed here because showRelay has no guard of its
            // own.
            if (!on || sys().Sys_Loading == 0)
                return;
            if (i <= 2) {
                NetConfig_CopyRule(i);
            } else {
                // Buttons 3-5 stand for link modes 0-2, so button 5 is mode 2, the one that shows
                // the relay frame.
                NetConfig_LinkMode(i - 3);
                showRelay(i == 5);
            }
        });
    for (int i = 0; i < 5; ++i)
        connect(boxes_[i], &QLineEdit::textChanged, this,
                [i](const QString &t) { NetConfig_Relay(RelayBox(i), t); });
    connect(buttons_[0], &QPushButton::clicked, this, [this] { finish(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        // Default changes the settings behind the widgets, so they are filled again; after No
        // there is nothing to refresh.
        if (NetConfig_Default())
            LIST_UpDn();
    });
    connect(buttons_[2], &QPushButton::clicked, this, [this] {
        setWindowTitle(text(2877));
        // Lets the new caption appear before the test occupies this handler. User input is held
        // back, so no second click can start the test from inside this call.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        setWindowTitle(NetConfig_FtpTest());
    });
    connect(buttons_[5], &QPushButton::clicked, this, [] { NetConfig_Help(); });

    StatusBarList_Info();
}

QM_ZNet_Sys::~QM_ZNet_Sys() = default;

QComboBox *QM_ZNet_Sys::ComboMode(int index) const
{
    return index >= 0 && index < 3 ? combos_[index] : nullptr;
}

QRadioButton *QM_ZNet_Sys::OptNo(int index) const
{
    return index >= 0 && index < 6 ? options_[index] : nullptr;
}

QLineEdit *QM_ZNet_Sys::TextNo(int index) const
{
    return index >= 0 && index < 5 ? boxes_[index] : nullptr;
}

QGroupBox *QM_ZNet_Sys::FrameMode(int index) const
{
    return index >= 0 && index < 5 ? frames_[index] : nullptr;
}

// Numbers 3 and 4 pass the range test but have no button, so they give null like a number out of
// range.
QPushButton *QM_ZNet_Sys::SSCmdOk(int index) const
{
    return index >= 0 && index < 6 ? buttons_[index] : nullptr;
}

// Runs in the constructor and again at each opening, so a dialog that was kept picks up a changed
// language and loses the caption left by an FTP test.
void QM_ZNet_Sys::StatusBarList_Info()
{
    setWindowTitle(text(2950));
    buttons_[0]->setText(text(302));
    buttons_[1]->setText(text(2956).trimmed());
    buttons_[2]->setToolTip(text(2852));
    buttons_[5]->setToolTip(text(303));
    tabs_->setTabText(0, text(2951));
    tabs_->setTabText(1, text(2952));
    frames_[0]->setTitle(text(2953));
    labels_[0]->setText(text(2954));
    labels_[1]->setText(text(2955));
    labels_[2]->setText(text(2884));
    frames_[1]->setTitle(text(2958));
    for (int i = 0; i <= 2; ++i)
        options_[i]->setText(text(2959 + i).trimmed());
    frames_[2]->setTitle(text(2962));
    // With i from 3 to 5 this reads texts 2963 to 2965.
    for (int i = 3; i <= 5; ++i)
        options_[i]->setText(text(2960 + i));
    frames_[3]->setTitle(text(2966));
    // Labels 3-6 take texts 2967 to 2970. The folder label stands outside this run, as 2971
    // belongs to the refresh label.
    for (int i = 0; i < 4; ++i)
        labels_[3 + i]->setText(text(2967 + i));
    labels_[7]->setText(text(30944));
    labels_[8]->setText(text(2971));
    const QString fontName = lang().Sys_FontName;
    // Without a font name the widgets keep their fonts. Otherwise only the lists and text boxes
    // change family; size and style come from the dialog's font.
    if (!fontName.isEmpty()) {
        QFont f = font();
        f.setFamily(fontName);
        for (QComboBox *c : combos_)
            c->setFont(f);
        retries_->setFont(f);
        for (QLineEdit *b : boxes_)
            b->setFont(f);
    }
}

void QM_ZNet_Sys::showRelay(bool shown)
{
    frames_[3]->setVisible(shown);
}

// Used at opening and after Default. The guard lasts to the end of the function; without it,
// emptying the password box would be passed on as an edit of the password.
void QM_ZNet_Sys::LIST_UpDn()
{
    const NetConfigView v = NetConfig_Fill();
    Loading guard;
    combos_[0]->setCurrentIndex(v.chunk);
    combos_[1]->setCurrentIndex(v.timeOut);
    retries_->setCurrentIndex(v.retries);
    // The view's values index the array directly, so copyRule and linkMode must lie in 0-2; link
    // mode 2 checks options_[5].
    options_[v.copyRule]->setChecked(true);
    options_[3 + v.linkMode]->setChecked(true);
    // Set here because the toggled handler returns early while the guard is in force.
    showRelay(v.relayShown);
    for (int i = 0; i < 5; ++i)
        boxes_[i]->setText(v.relay[size_t(i)]);
    boxes_[3]->setPlaceholderText(v.passwordStored ? text(30940) : QString());
    // Set as text, not as a list position, so that a number above 60 can be shown.
    combos_[2]->setEditText(QString::number(v.refresh));
}

void QM_ZNet_Sys::LIST_UpDn_ShowForm()
{
    // A dialog that was kept still has the mark from its last closing; left set, finish() would do
    // nothing this time.
    closing_ = false;
    NetConfig_Open();
    StatusBarList_Info();
    LIST_UpDn();
    tabs_->setCurrentIndex(0);
    // The final size must be known before centring. For a screen centre of (960, 520) and a dialog
    // of 400 x 300, rect().center() is (199, 149) and the dialog goes to (761, 371).
    adjustSize();
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    exec();
}

// The mark is set before anything else, so a second way of closing during the same opening returns
// at once. Hiding also ends the modal loop of exec(), which returns after NetConfig_Close is done.
void QM_ZNet_Sys::finish()
{
    if (closing_)
        return;
    closing_ = true;
    hide();
    NetConfig_Close();
}

// Escape arrives here; without this override it would close the dialog and leave out
// NetConfig_Close.
void QM_ZNet_Sys::reject()
{
    finish();
    QDialog::reject();
}

void QM_ZNet_Sys::closeEvent(QCloseEvent *e)
{
    // The close box: the Close action, then the dialog is unloaded.
    finish();
    e->accept();
    QDialog::reject();
    // Deletion waits for the event loop because this handler is still running on the object. The
    // opener's QPointer then turns null, and the next opening builds a new dialog.
    deleteLater();
}

std::function<void()> NetConfig_Ui_Opener(QWidget *parent)
{
    // Only empty hooks are filled, so one set earlier, by a test for instance, stays in force.
    NetConfigHooks &h = netConfig().hooks;
    if (!h.Confirm)
        h.Confirm = [](const QString &t, const QString &title) {
            QMessageBox box(QMessageBox::Warning, title, t, QMessageBox::Yes | QMessageBox::No,
                            QApplication::activeModalWidget());
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        };
    if (!h.Help_Show)
        h.Help_Show = [](const QString &t) { admin::Help_Info(t); };
    NetConfig_FtpInstall();
    // Copies of the returned function share this one pointer and so the same dialog. The QPointer
    // inside notices when the dialog is deleted, and owner becomes null if the parent goes first.
    auto dialog = std::make_shared<QPointer<QM_ZNet_Sys>>();
    QPointer<QWidget> owner(parent);
    return [dialog, owner] {
        if (!*dialog)
            *dialog = new QM_ZNet_Sys(owner);
        (*dialog)->LIST_UpDn_ShowForm();
    };
}

} // namespace qm::net
