// Fuzz target of the media item editor's loading: every item of a document
// read from any bytes is loaded into the media item editor, which writes
// nothing into the item and marks nothing modified; the play-list reader
// takes at most the play-list limit from any text.
#include "editor/frame/itemframe.h"
#include "editor/media/aviedit.h"
#include "editor/media/playlist.h"
#include "layout/fuzz/fuzzdoc.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "services/globals.h"
#include "tests/support/fuzzcontext.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qm;

namespace {

// Every item of the document loaded into the media item editor: loading
// writes nothing into the item and marks nothing modified; the play-list
// reader takes at most the play-list limit from any text.
void mediaLoads(const ScreenLayout &read, QByteArrayView bytes)
{
    qm::fuzz::Fuzz_ResetContext();
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.setScreen(1, std::make_unique<ScreenLayout>(read));
    lay.Cur_Screen = 1;
    editor::itemFrame().hooks.Error_Box = [](const QString &) {};
    const QString raw = QString::fromLatin1(bytes.data(), bytes.size());
    for (int limit : {1, editor::media::Max_Capture})
        if (editor::media::PlayList_Parse(raw, limit).entries.size() > limit)
            std::abort();
    const int pages = lay.Screen_PageCount(1) + 4;
    int loads = 0;
    for (int p = 0; p <= pages && loads < 64; ++p) {
        const int wins = std::clamp<int>(lay.Page_WinCount(p, 1), 0, 31);
        for (int w = 0; w < wins && loads < 64; ++w) {
            const int items = std::clamp<int>(lay.Win_FileCount(w, p, 1), 0, 31);
            for (int f = 0; f < items && loads < 64; ++f, ++loads) {
                lay.Cur_Page = int16_t(p);
                lay.Cur_Win = int16_t(w);
                lay.Cur_File = int16_t(f);
                const ItemTexts before = editor::Current_Item();
                lay.Cur_FileKind = before.FileInfo.left(2);
                lay.Screen_Modified[1] = 0;
                editor::media::Avi_ListUpDn();
                const ItemTexts &after = editor::Current_Item();
                if (after.FileInfo != before.FileInfo || after.FilePath != before.FilePath ||
                    after.FileMove != before.FileMove || lay.Screen_Modified[1] != 0 ||
                    sys().Sys_Loading != -1) {
                    std::fprintf(stderr,
                                 "reader_fuzz: loading item %d of window %d of page %d into the media editor "
                                 "changed it\n",
                                 f, w, p);
                    std::abort();
                }
                if (editor::media::aviEdit().view.names.size() > editor::media::Max_Capture)
                    std::abort();
            }
        }
    }
    qm::fuzz::Fuzz_ResetContext();
}

} // namespace

// Fontconfig keeps its caches until the process ends (Qt never releases them).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The editor's state holds the renderer's picture boxes, which need the
    // Gui application (offscreen).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    // The font database and fontconfig keep what they load at first use: load
    // it here, outside the inputs' leak checks.
    QFontDatabase::families();
    qm::fuzz::Fuzz_ResetContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QSize screen = fuzz::Fuzz_ScreenOf(size);
    ScreenLayout read;
    DocScreenFields fields;
    if (!fuzz::Fuzz_ReadDocument(bytes, screen, read, fields).ok())
        return 0;
    mediaLoads(read, bytes);
    return 0;
}
