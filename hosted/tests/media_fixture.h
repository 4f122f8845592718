#pragma once
// One screen with one play page whose window 0 holds a video or music item,
// its controls built on the play-out form, the fake media back-end and
// media files of its own (empty files: the fake plays them by their scripts).
#include "engine/tests/engine_fixture.h"
#include "hosted/tests/onewindow_fixture.h"

#include "hosted/filtergraph.h"
#include "hosted/hoststate.h"
#include "hosted/install.h"
#include "hosted/mci.h"
#include "hosted/media/fake.h"
#include "hosted/mediaitem.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm::test {

class MediaTest : public OneWindowTest {
protected:
    QTemporaryDir dir;
    media::FakeBackend *fake = nullptr;

    void SetUp() override
    {
        EngineTest::SetUp();
        fake = &media::installFakeBackend();
        hosted::Hosted_Install();
        oneWindow(dir.path() + u'/');
        drawItem();
    }

    // A media file of the folder (created empty) with its script.
    QString file(const QString &name, int64_t ms = 10000, QSize size = QSize(320, 240), bool fails = false)
    {
        const QString path = dir.path() + u'/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        media::FakeScript s;
        s.duration = ms;
        s.videoSize = size;
        s.failsToOpen = fails;
        fake->setScript(path, s);
        return path;
    }

    // The item of window 0: kind, play list and FileInfo columns.
    ItemTexts &media(const QString &kind, const QString &list,
                     std::initializer_list<std::pair<int, QString>> fields = {}, int stay = 0)
    {
        return windowItem(kind, cols(200, {{1, kind}, {55, QStringLiteral("100")}, {58, QStringLiteral("0")}}),
                          fields, list, stay);
    }

    // A counted list of files.
    static QString list(const QStringList &files)
    {
        return QStringLiteral("%1").arg(files.size(), 3, 10, QLatin1Char('0')) + files.join(QChar(1));
    }

    void playing(bool on)
    {
        play::Screen_Playing(1) = on ? 1 : 0;
        sys().Play_State = on ? 1 : 0;
    }

    // Calls the handler for window 0 of the play page; returns the mode after.
    int16_t call(int16_t mode, int16_t layer = 1, int16_t page = 1)
    {
        int16_t m = mode;
        QM_Program_Item_Media(1, layer, page, 0, 0, m);
        return m;
    }

    QString info(int col, int len) const
    {
        return columns(std::as_const(layout()).Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), col, len);
    }
    QString state(int col, int len) const { return columns(play::Win_State(0, 1, 1), col, len); }
    hosted::FilterGraph *graph() const { return hosted::Win_MediaControl(0, 1, 1); }
    QString alias() const { return hosted::Mci_AliasOf(1, 1, 0); }
    QString status(const QString &what) const
    {
        QString r;
        hosted::mciSendString(QStringLiteral("status ") + alias() + u' ' + what, &r);
        return r;
    }
    // Messages shown, with a title that starts with the error-at-window text.
    int errorBoxes() const
    {
        int n = 0;
        for (const QString &b : boxes)
            n += b.startsWith(QM_ProPlay_Lang_Text(1005) + u'1');
        return n;
    }
};

} // namespace qm::test
