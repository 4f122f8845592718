#include "editor/media/aviedit_ui.h"

#include "editor/media/aviedit.h"
#include "editor/media/mediarange.h"
#include "editor/text/colorpick.h"
#include "hosted/mediahelpers.h"
#include "mainwin/filecmds.h"
#include "mainwin/playcontrol.h"
#include "screens/toolfaces.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

namespace qm::editor::media {

// The volume (0) and range (1) sliders, painted at their pixel sizes.
class AviSlider : public QWidget {
public:
    AviSlider(int index, QWidget *parent) : QWidget(parent), index_(index)
    {
        setFixedSize(index == 0 ? QSize(Volume_BoxWidth, Volume_BoxHeight)
                                : QSize(Range_BoxWidth, Range_BoxHeight));
        setObjectName(index == 0 ? QStringLiteral("PicInfo0") : QStringLiteral("PicInfo1"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AviView &v = aviEdit().view;
        p.fillRect(rect(), palette().base());
        p.setPen(palette().mid().color());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (index_ == 0) {
            p.fillRect(QRect(v.volumeKnob, 2, Volume_KnobWidth, height() - 4), palette().button());
            p.drawRect(QRect(v.volumeKnob, 2, Volume_KnobWidth - 1, height() - 5));
        } else {
            p.fillRect(QRect(v.startThumb, 1, Range_ThumbWidth, Range_ThumbHeight), QColor(0, 128, 0));
            p.fillRect(QRect(v.endThumb, 1, Range_ThumbWidth, Range_ThumbHeight), QColor(192, 0, 0));
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            PicInfo_MouseDown(index_, e->position().x());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        PicInfo_MouseMove(index_, e->position().x());
        update();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        PicInfo_MouseUp(index_);
        update();
    }

private:
    int index_;
};

namespace {

// A date edit that can hold no date: its lowest date stands for none.
const QDate NoDate(2000, 1, 1);

QDateEdit *dayEdit(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("MM-dd"));
    d->setMinimumDate(NoDate);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(NoDate);
    return d;
}

QRect tw(int l, int t, int w, int h)
{
    return QRect(l / Twips_PerPixel, t / Twips_PerPixel, w / Twips_PerPixel, h / Twips_PerPixel);
}

// The picture of each tool bar button (14 shows the wide one; View_Show
// turns it when the window is wide).
ToolFace faceOf(int button)
{
    switch (button) {
    case 1:
        return ToolFace::Disc;
    case 2:
        return ToolFace::Folder;
    case 3:
        return ToolFace::OpenFiles;
    case 5:
        return ToolFace::Delete;
    case 6:
        return ToolFace::MoveUp;
    case 7:
        return ToolFace::MoveDown;
    case 9:
        return ToolFace::Help;
    case 11:
        return ToolFace::Preview;
    case 12:
        return ToolFace::Stop;
    default:
        return ToolFace::Widen;
    }
}

} // namespace

QM_Opt_ToolsAvi::QM_Opt_ToolsAvi(QWidget *parent) : ItemFrame(QStringLiteral("QM_Opt_ToolsAvi"), parent)
{
    ToolbarOpt = new QToolBar(this);
    ToolbarOpt->setObjectName(QStringLiteral("ToolbarOpt"));
    // Pictures, not captions: the bar with its counter, stay box and timing
    // box fits the narrow window in every language.
    ToolbarOpt->setIconSize(QSize(16, 16));
    ToolbarOpt->move(0, 0);
    for (int b : {1, 2, 3, 0, 5, 6, 7, 8, 9, 0, 11, 12, 13, 14}) {
        if (b == 0) {
            ToolbarOpt->addSeparator();
            continue;
        }
        if (b == 8) {
            SspSum = new QLabel(ToolbarOpt);
            SspSum->setObjectName(QStringLiteral("SspSum"));
            SspSum->setMinimumWidth(30);
            SspSum->setAlignment(Qt::AlignCenter);
            ToolbarOpt->addWidget(SspSum);
            continue;
        }
        if (b == 13) {
            ComboMode0 = new QComboBox(ToolbarOpt);
            ComboMode0->setObjectName(QStringLiteral("ComboMode0"));
            ComboMode0->setEditable(true);
            ComboMode0->setFixedWidth(54);
            ToolbarOpt->addWidget(ComboMode0);
            connect(ComboMode0, &QComboBox::currentTextChanged, this, [this](const QString &t) {
                if (!showing_)
                    ComboMode_Change(t);
            });
            continue;
        }
        QAction *a = ToolbarOpt->addAction(QString::number(b));
        a->setObjectName(QStringLiteral("ToolbarOpt%1").arg(b));
        Tool_FaceSet(a, faceOf(b));
        buttons.at(size_t(b)) = a;
        connect(a, &QAction::triggered, this, [b] { ToolbarOpt_ButtonClick(b); });
    }
    CheckTime0 = new QCheckBox(ToolbarOpt);
    CheckTime0->setObjectName(QStringLiteral("CheckTime0"));
    ToolbarOpt->addWidget(CheckTime0);
    Tool_BarCompact(ToolbarOpt);
    connect(CheckTime0, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            CheckTime_Click(on);
    });

    ListPlay1 = new QListWidget(this);
    ListPlay1->setObjectName(QStringLiteral("ListPlay1"));
    ListPlay1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListPlay1->setGeometry(tw(90, 480, 2805, 2460));
    connect(ListPlay1, &QListWidget::itemSelectionChanged, this, [this] {
        if (showing_)
            return;
        std::vector<bool> sel(size_t(ListPlay1->count()), false);
        for (int i = 0; i < ListPlay1->count(); ++i)
            sel.at(size_t(i)) = ListPlay1->item(i)->isSelected();
        ListPlay_Select(sel, ListPlay1->currentRow());
    });

    FrameMove0 = new QGroupBox(this);
    FrameMove0->setObjectName(QStringLiteral("FrameMove0"));
    FrameMove0->setGeometry(tw(3030, 390, 2925, 2565));
    for (int i = 0; i < 2; ++i) {
        auto *t = new QTimeEdit(FrameMove0);
        t->setObjectName(QStringLiteral("DTPickerNo%1").arg(i));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        // Both as wide as the start picker, which shows its whole time.
        t->setGeometry(i == 0 ? tw(150, 300, 1155, 315) : tw(1680, 300, 1155, 315));
        DTPickerNo.at(size_t(i)) = t;
        connect(t, &QTimeEdit::timeChanged, this, [this, i](const QTime &v) {
            if (!showing_)
                DTPickerNo_Change(i, v);
        });
        auto *box = new QLineEdit(FrameMove0);
        box->setObjectName(QStringLiteral("TextMode%1").arg(i));
        box->setGeometry(t->geometry().adjusted(0, 0, -18, 0));
        TextMode.at(size_t(i)) = box;
        connect(box, &QLineEdit::textEdited, this, [i](const QString &v) { TextMode_Change(i, v); });
        for (int up = 0; up < 2; ++up) {
            auto *sb = new QToolButton(FrameMove0);
            sb->setObjectName(QStringLiteral("SpinMode%1%2")
                                  .arg(i)
                                  .arg(up ? QStringLiteral("Up") : QStringLiteral("Down")));
            sb->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            sb->setGeometry(box->geometry().right() + 1, box->geometry().top() + (up ? 0 : box->height() / 2),
                            16, box->height() / 2);
            SpinMode.at(size_t(i * 2 + up)) = sb;
            connect(sb, &QToolButton::clicked, this, [i, up] { up ? SpinMode_Up(i) : SpinMode_Down(i); });
        }
    }
    RangeBar = new AviSlider(1, FrameMove0);
    RangeBar->move(90 / Twips_PerPixel, 720 / Twips_PerPixel);
    ComboNo0 = new QComboBox(FrameMove0);
    ComboNo0->setObjectName(QStringLiteral("ComboNo0"));
    ComboNo0->setGeometry(tw(180, 1050, 1215, 345));
    connect(ComboNo0, &QComboBox::activated, this, [](int row) { ComboNo_Click(0, row); });
    ImageNo0 = new QToolButton(FrameMove0);
    ImageNo0->setObjectName(QStringLiteral("ImageNo0"));
    ImageNo0->setGeometry(tw(1620, 1050, 240, 240));
    connect(ImageNo0, &QToolButton::clicked, this, [] { ImageNo_Click(); });
    VolumeBar = new AviSlider(0, FrameMove0);
    VolumeBar->move(1980 / Twips_PerPixel, 1050 / Twips_PerPixel);
    ComboNo1 = new QComboBox(FrameMove0);
    ComboNo1->setObjectName(QStringLiteral("ComboNo1"));
    ComboNo1->setGeometry(tw(1140, 1500, 915, 345));
    connect(ComboNo1, &QComboBox::activated, this, [](int row) { ComboNo_Click(1, row); });
    const QRect checks[3] = {tw(210, 1500, 900, 300), tw(2040, 1920, 870, 300), tw(1140, 1920, 870, 300)};
    for (int i = 0; i < 3; ++i) {
        auto *c = new QCheckBox(FrameMove0);
        c->setObjectName(QStringLiteral("CheckList%1").arg(i));
        c->setGeometry(checks[i]);
        CheckList.at(size_t(i)) = c;
        connect(c, &QCheckBox::clicked, this, [i](bool on) { CheckList_Click(i, on); });
    }
    SSCmdWordColor0 = new QToolButton(FrameMove0);
    SSCmdWordColor0->setObjectName(QStringLiteral("SSCmdWordColor0"));
    SSCmdWordColor0->setGeometry(tw(150, 1890, 900, 375));
    connect(SSCmdWordColor0, &QToolButton::clicked, this, [] { SSCmdWordColor_Click(); });

    FrameMove1 = new QGroupBox(this);
    FrameMove1->setObjectName(QStringLiteral("FrameMove1"));
    FrameMove1->setGeometry(tw(6060, 390, 3315, 2565));
    for (int i = 0; i < 2; ++i) {
        LabMode.at(size_t(i)) = new QLabel(FrameMove1);
        LabMode.at(size_t(i))->setGeometry(i == 0 ? tw(90, 240, 700, 300) : tw(90, 660, 700, 300));
        QDateEdit *d = dayEdit(FrameMove1, i == 0 ? "DTPickerMode0" : "DTPickerMode1");
        d->setGeometry(i == 0 ? tw(840, 210, 1155, 315) : tw(2070, 210, 1155, 315));
        DTPickerDay.at(size_t(i)) = d;
        connect(d, &QDateEdit::dateChanged, this, [this, i](const QDate &v) {
            if (!showing_)
                DTPickerMode_Change(i, v == NoDate ? QDate() : v);
        });
    }
    for (int i = 0; i < 7; ++i) {
        auto *c = new QCheckBox(FrameMove1);
        c->setObjectName(QStringLiteral("CheckMode%1").arg(i));
        c->setGeometry(i < 3 ? tw(840 + 720 * i, 630, 700, 300) : tw(840 + 600 * (i - 3), 960, 580, 300));
        CheckMode.at(size_t(i)) = c;
        connect(c, &QCheckBox::clicked, this, [i](bool on) { CheckMode_Click(i, on); });
    }
    ListMode0 = new QListWidget(FrameMove1);
    ListMode0->setObjectName(QStringLiteral("ListMode0"));
    ListMode0->setGeometry(tw(90, 1260, 1605, 1185));
    connect(ListMode0, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!showing_)
            ListMode_Click(row);
    });
    for (int i = 0; i < 2; ++i) {
        auto *t = new QTimeEdit(FrameMove1);
        t->setObjectName(QStringLiteral("DTPickerMode%1").arg(i + 2));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        t->setGeometry(i == 0 ? tw(2010, 1440, 1155, 315) : tw(2010, 1860, 1155, 315));
        DTPickerSlot.at(size_t(i)) = t;
        connect(t, &QTimeEdit::timeChanged, this, [this, i](const QTime &v) {
            if (!showing_)
                DTPickerMode_Change(i + 2, v);
        });
    }
}

void QM_Opt_ToolsAvi::Lists_Fill()
{
    const QSignalBlocker b(ComboMode0);
    ComboMode0->clear();
    ComboMode0->addItems(Avi_StayRows());
    aviEdit().view.widthTwips = Avi_NarrowTwips;
    widthShow(Avi_NarrowTwips);
}

void QM_Opt_ToolsAvi::widthShow(int twips)
{
    // The narrow window is never narrower than its tool bar (a language
    // whose captions run long, a larger font): every control stays in reach.
    const int bar = ToolbarOpt->sizeHint().width();
    const int w = std::max(twips / Twips_PerPixel, twips == Avi_NarrowTwips ? bar : 0);
    setFixedSize(w, 3400 / Twips_PerPixel);
    ToolbarOpt->setGeometry(0, 0, w, ToolbarOpt->sizeHint().height());
    buttons.at(14)->setIcon(Tool_Face(twips == Avi_WideTwips ? ToolFace::Narrow : ToolFace::Widen));
}

void QM_Opt_ToolsAvi::Texts_Show()
{
    auto t = [](int32_t n) { return QM_ProPlay_Lang_Text(n); };
    setWindowTitle(t(aviEdit().view.captionText));
    const std::pair<int, int32_t> tips[] = {{1, 801}, {2, 802}, {3, 803},  {5, 404}, {6, 405},
                                            {7, 406}, {9, 408}, {11, 531}, {12, 533}};
    for (const auto &[b, n] : tips) {
        buttons.at(size_t(b))->setToolTip(t(n));
        buttons.at(size_t(b))->setText(t(n));
    }
    buttons.at(14)->setText(t(Text_TimingSettings));
    buttons.at(14)->setToolTip(t(Text_TimingSettings));
    ComboMode0->setToolTip(t(550));
    ListPlay1->setToolTip(t(813));
    FrameMove0->setTitle(t(804));
    DTPickerNo[0]->setToolTip(t(807));
    DTPickerNo[1]->setToolTip(t(808));
    TextMode[0]->setToolTip(t(854));
    TextMode[1]->setToolTip(t(855));
    SpinMode[0]->setToolTip(t(550));
    SpinMode[1]->setToolTip(t(550));
    RangeBar->setToolTip(t(807) + QLatin1Char('/') + t(808));
    ImageNo0->setToolTip(t(812));
    VolumeBar->setToolTip(t(806));
    ComboNo0->setToolTip(t(805));
    ComboNo1->setToolTip(t(816) + QStringLiteral(" 0.01") + t(817));
    {
        const QSignalBlocker b0(ComboNo0), b1(ComboNo1);
        ComboNo0->clear();
        ComboNo0->addItems(Avi_DisplayRows());
        ComboNo1->clear();
        ComboNo1->addItems(Avi_SpeedRows());
    }
    CheckList[0]->setText(t(809));
    CheckList[1]->setText(t(956));
    CheckList[2]->setText(t(833));
    SSCmdWordColor0->setText(t(834));
    CheckTime0->setText(t(Text_UseTiming));
    CheckTime0->adjustSize();
    FrameMove1->setTitle(t(Text_TimingSettings));
    LabMode[0]->setText(t(Text_TimingDate));
    LabMode[1]->setText(t(Text_TimingWeek));
    for (int i = 0; i < 7; ++i)
        CheckMode.at(size_t(i))->setText(t(Text_Monday + i));
    // The weekday boxes at the width their names need, beside the label
    // and on under it when the row is full.
    {
        const int top0 = 630 / Twips_PerPixel, top1 = 960 / Twips_PerPixel;
        const int left0 = 840 / Twips_PerPixel, room = FrameMove1->width() - 4;
        int x = left0, y = top0;
        for (QCheckBox *c : CheckMode) {
            const QSize hint = c->sizeHint();
            if (x + hint.width() > room && y == top0) {
                x = 90 / Twips_PerPixel;
                y = top1;
            }
            c->setGeometry(x, y, hint.width(), 300 / Twips_PerPixel);
            x += hint.width() + 2;
        }
    }
    DTPickerSlot[0]->setToolTip(t(2014));
    DTPickerSlot[1]->setToolTip(t(2015));
    QFont f = font();
    f.setFamily(lang().Sys_FontName);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ComboNo0, ComboNo1, ListPlay1, ListMode0, DTPickerDay[0],
                                          DTPickerDay[1], DTPickerSlot[0], DTPickerSlot[1]})
        w->setFont(f);
    View_Show();
}

void QM_Opt_ToolsAvi::Item_Show()
{
    Avi_ListUpDn();
    View_Show();
}

void QM_Opt_ToolsAvi::View_Show()
{
    showing_ = true;
    const AviView &v = aviEdit().view;
    const bool flash = v.kind == AviKind::Flash;
    auto t = [](int32_t n) { return QM_ProPlay_Lang_Text(n); };
    setWindowTitle(t(v.captionText));
    buttons.at(1)->setEnabled(v.discEnabled);
    buttons.at(14)->setEnabled(v.wideEnabled);
    widthShow(v.widthTwips);
    SspSum->setText(v.sspSum);
    {
        const QSignalBlocker b(ListPlay1);
        if (ListPlay1->count() != v.names.size() || [&] {
                for (int i = 0; i < ListPlay1->count(); ++i)
                    if (ListPlay1->item(i)->text() != v.names.at(i))
                        return true;
                return false;
            }()) {
            ListPlay1->clear();
            ListPlay1->addItems(v.names);
        }
        if (v.currentRow >= 0 && v.currentRow < ListPlay1->count())
            ListPlay1->setCurrentRow(v.currentRow, QItemSelectionModel::NoUpdate);
        for (int i = 0; i < ListPlay1->count(); ++i)
            ListPlay1->item(i)->setSelected(size_t(i) < v.selected.size() && v.selected.at(size_t(i)));
        ListPlay1->setToolTip(v.listTip.isEmpty() ? t(813) : v.listTip);
    }
    if (ComboMode0->currentText() != v.stayText) {
        const QSignalBlocker b(ComboMode0);
        ComboMode0->setEditText(v.stayText);
    }
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker b(DTPickerNo.at(size_t(i)));
        DTPickerNo.at(size_t(i))->setTime(i == 0 ? v.startTime : v.endTime);
        DTPickerNo.at(size_t(i))->setVisible(!flash && v.rangeVisible);
        TextMode.at(size_t(i))->setText(i == 0 ? v.startFrame : v.endFrame);
        TextMode.at(size_t(i))->setVisible(flash && v.rangeVisible);
        SpinMode.at(size_t(i * 2))->setVisible(flash && v.rangeVisible);
        SpinMode.at(size_t(i * 2 + 1))->setVisible(flash && v.rangeVisible);
    }
    RangeBar->setVisible(v.rangeVisible);
    RangeBar->update();
    ImageNo0->setText(v.muted ? QStringLiteral("x") : QStringLiteral(")"));
    VolumeBar->setVisible(!v.muted);
    VolumeBar->setToolTip(v.volumeTip);
    VolumeBar->update();
    {
        const QSignalBlocker b0(ComboNo0), b1(ComboNo1);
        ComboNo0->setCurrentIndex(v.displayMode);
        ComboNo1->setCurrentIndex(v.speed);
    }
    CheckList[0]->setChecked(v.loop);
    CheckList[1]->setChecked(v.lock);
    CheckList[2]->setChecked(v.invert);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckList[1], CheckList[2], SSCmdWordColor0})
        w->setVisible(flash);
    if (flash) {
        QPalette p = SSCmdWordColor0->palette();
        const int32_t c = v.colour;
        p.setColor(QPalette::ButtonText, c == 1 ? palette().color(QPalette::ButtonText)
                                                : QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        SSCmdWordColor0->setPalette(p);
    }
    {
        const QSignalBlocker b(CheckTime0);
        CheckTime0->setChecked(v.timingOn);
    }
    FrameMove1->setVisible(v.timingOn);
    for (int i = 0; i < 7; ++i)
        CheckMode.at(size_t(i))->setChecked(v.weekdays.at(size_t(i)));
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker b(DTPickerDay.at(size_t(i)));
        const QDate d = i == 0 ? v.firstDay : v.lastDay;
        DTPickerDay.at(size_t(i))->setDate(d.isValid() ? d : NoDate);
    }
    {
        const QSignalBlocker b(ListMode0);
        if (ListMode0->count() != v.slotRows.size()) {
            ListMode0->clear();
            ListMode0->addItems(v.slotRows);
        } else {
            for (int i = 0; i < ListMode0->count(); ++i)
                ListMode0->item(i)->setText(v.slotRows.at(i));
        }
        ListMode0->setCurrentRow(v.slotRow);
    }
    for (int i = 0; i < 2; ++i) {
        const QSignalBlocker b(DTPickerSlot.at(size_t(i)));
        DTPickerSlot.at(size_t(i))->setTime(i == 0 ? v.slotStart : v.slotEnd);
    }
    showing_ = false;
}

void QM_Opt_ToolsAvi_Install()
{
    AviHooks &h = aviEdit().hooks;
    h.Audio_Set = [](int32_t level) { QM_ProPlay_Mci_Audio_Set(level); };
    h.Play_Click = [](int16_t index) { mainwin::SSCmdPlay_Click(index); };
    h.Files_Choose = [](const QString &filter, const QString &title) -> std::optional<QStringList> {
        QWidget *owner = ItemFrame_Window(screens::ItemEditor::Avi, false);
        QFileDialog dialog(owner, title, QString(), mainwin::File_FilterToQt(filter));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::DontResolveSymlinks);
        dialog.setObjectName(QStringLiteral("QM_Opt_ToolsAvi_File_Choose"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedFiles();
    };
    h.Folder_Choose = [](const QString &title) {
        QWidget *owner = ItemFrame_Window(screens::ItemEditor::Avi, false);
        return QFileDialog::getExistingDirectory(owner, title, QString());
    };
    h.Optical_Roots = [] {
        QStringList roots;
        for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
            const QString fs = QString::fromLatin1(s.fileSystemType()).toLower();
            if (QString::fromLatin1(s.device()).startsWith(QLatin1String("/dev/sr")) || fs == u"iso9660" ||
                fs == u"udf")
                roots << s.rootPath();
        }
        return roots;
    };
    h.Prompt_Box = [](int32_t text, int32_t title) {
        QMessageBox::warning(ItemFrame_Window(screens::ItemEditor::Avi, false), QM_ProPlay_Lang_Text(title),
                             QM_ProPlay_Lang_Text(text));
    };
    h.Colour_Pick = [](int32_t &value, int32_t &mode, int32_t &show, int32_t &check) {
        return color::QM_Edit_Color_Pick(value, mode, show, check, 0);
    };
    h.View_Changed = [] {
        if (auto *w = static_cast<QM_Opt_ToolsAvi *>(ItemFrame_Window(screens::ItemEditor::Avi, false)))
            w->View_Show();
    };
    ItemFrame_Register({screens::ItemEditor::Avi, QStringLiteral("QM_Opt_ToolsAvi"),
                        [](QWidget *parent) -> ItemFrame * { return new QM_Opt_ToolsAvi(parent); }, nullptr});
}

} // namespace qm::editor::media
