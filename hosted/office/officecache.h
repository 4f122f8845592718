#pragma once
// The office page cache: documents converted to PDF by our LibreOffice (the
// bridge) and their pages turned into pictures ahead of need.
//
// A conversion is keyed by what it depends on: the document's canonical
// path, size and modification time, the kind and the layout values (Word:
// docW, docH and whether the width follows the window; Excel: sheet, title
// rows, docW, docH and the first column). The PDFs lie in temp/office/ below
// the program folder, kept under a size cap (the oldest unused go first).
// A failed conversion is kept with its message: it is reported once and not
// tried again until the file's size or time changes.
//
// One worker thread does the conversions and renders pages: after a page is
// shown the next one is rendered while the current one stays, so a page turn
// only copies a finished picture. Nothing of the play waits for a
// conversion: a show asks whether its conversion is done (Office_Ready,
// which queues it first) and, while it is not, the play engine leaves the
// window as it is and asks again at a later step.
//
// A conversion that LibreOffice's end cut short is tried once more, on the
// round after the one that reported it.
//
// The editor's page pictures (the render cache) are written to temp/ as
// "~!YYYYMMDDHHMMSS.@#$"; two in the same second get a suffix before the
// ".@#$" ("~!YYYYMMDDHHMMSS_2.@#$"), so each item keeps its own picture.

#include "hosted/office/officebridge.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qm::hosted::office {

enum class DocKind : int8_t { Word = 5, Excel = 6, PowerPoint = 15 };

// The file a conversion is made from.
struct DocFile {
    QString path;       // canonical when the file exists, else as given
    int64_t size = -1;  // -1: missing
    int64_t mtime = -1; // ms since the epoch
    bool exists() const { return size >= 0; }
};
DocFile Doc_File(const QString &path);

// What one conversion is asked for.
struct DocRequest {
    DocKind kind = DocKind::Word;
    DocFile file;
    // Word: the page height and width in cm (0: the width is kept).
    double heightCm = 0, widthCm = 0;
    // Excel: the sheet (from 0), the title rows and the ranges of cells, the
    // title rows' range first when there are any.
    int32_t sheet = 0;
    int32_t titleRows = 0;
    std::vector<CellRange> ranges;
    // The layout values that make the key (docW, docH, ...).
    QString layout;
    QString key() const;
};

// One conversion.
struct DocEntry {
    enum State : int8_t { Queued, Converting, Ready, Failed };
    State state = Queued;
    QString pdf; // the PDF (Ready)
    int32_t pages = 0;
    std::vector<double> advance; // PowerPoint: each slide's advance time in seconds (0: none)
    QString error;               // why it failed (Failed): the bridge's text; Office_Wait gives the message
    BridgeStatus status = BridgeStatus::Ok;
    bool missing = false; // the file was not there
    bool reported = false;
    bool retried = false; // converted again after LibreOffice went away under it
    uint64_t used = 0; // last use, for the size cap
    // Pages rendered ahead (1-based), and pages kept for every show (the
    // title rows of a sheet).
    std::map<int32_t, QImage> ahead;
    std::map<int32_t, QImage> kept;
};

// The conversions to ask for once a workbook's sheets are known. It runs on
// the worker, under the cache's lock: it may use its argument only.
using BookPlan = std::function<std::vector<DocRequest>(const ExcelInfo &)>;

// A workbook's sheets as the bridge gave them (or its failure).
struct WorkbookEntry {
    bool done = false;
    ExcelInfo info;
    bool reported = false;
    // Asked for before the sheets were known, with what they need.
    struct Waiting {
        BookPlan plan;
        std::shared_ptr<OfficeBridge> bridge;
        QString folder;
    };
    std::vector<Waiting> plans;
};

struct OfficeCacheState {
    OfficeCacheState();
    ~OfficeCacheState();

    // The folder of the PDFs (empty: temp/office/ below the program folder).
    QString folder;
    bool folderSwept = false; // the PDFs of an earlier run removed
    // The most the PDFs may take together, bytes.
    int64_t sizeCap = int64_t(1024) * 1024 * 1024;
    // The clock of the render cache's names (tests set one).
    std::function<QDateTime()> now;

    // Everything below is guarded by mutex; the worker waits on wake.
    std::mutex mutex;
    std::condition_variable wake;
    std::map<QString, DocEntry> entries;      // by request key
    std::map<QString, WorkbookEntry> books;   // by file key
    std::deque<std::function<void()>> jobs;   // for the worker, first first
    std::deque<std::function<void()>> urgent; // before the others (a show waits)
    uint64_t useCount = 0;
    bool stopping = false;
    std::thread worker;
    // Names of the render cache given out in this run.
    std::map<QString, bool> namesGiven;
    // Screens whose office items were queued since they began to play.
    std::map<int16_t, bool> screensQueued;
    // Conversions asked of the bridge (for the checks that a turn converts nothing).
    int conversions = 0;
    // Called on the main thread once what they wait for is done (Office_WhenDone).
    struct Waiter {
        QString key; // the request's key, or the workbook's file key
        bool book = false;
        std::function<void()> done;
    };
    std::vector<Waiter> waiters;
};

OfficeCacheState &officeCache();

// The folder of the PDFs, made when missing.
QString Office_CacheFolder();

// Queues a conversion (nothing when it is known already). urgent puts it
// before the others.
void Office_Queue(const DocRequest &req, bool urgent = false);
// The entry of a request when it is converted or failed; nothing while it
// is queued or converting. It queues the request first (before the others)
// and never waits.
std::optional<DocEntry> Office_Ready(const DocRequest &req);
// The entry of a request after it is converted or failed: waits for it
// without running events (the handlers once the play engine or the editor
// found it done, tools).
DocEntry Office_Wait(const DocRequest &req);
// Calls done on the main thread (from its event loop) once the request is
// converted or failed: the editor's draw shows what it has meanwhile and
// draws again then. With book, the key is a workbook's (Office_BookKey) and
// done comes once its sheets are known.
void Office_WhenDone(const QString &key, bool book, std::function<void()> done);
// The key of a workbook's file for Office_WhenDone.
QString Office_BookKey(const DocFile &file);

// Asks for the workbook's sheets ahead (does not wait), and once they are
// known the conversions of plan (none when the workbook fails).
void Office_QueueBook(const DocFile &file, bool urgent = false, BookPlan plan = {});
// The workbook's sheets when they are known; nothing while the bridge reads
// them (asked for first, without waiting).
std::optional<ExcelInfo> Office_WorkbookReady(const DocFile &file);
// The workbook's sheets; waits for the bridge the first time, without
// running events (the handlers once their sheets were found known, tools).
ExcelInfo Office_Workbook(const DocFile &file);
// Marks a failure of a request or a workbook as reported; true the first time.
bool Office_Report(const QString &key);
bool Office_ReportBook(const DocFile &file);

// Page n (1-based) of a converted request as a picture at 96 pixels per inch:
// the one rendered ahead when there is one (taken), else rendered now. Then
// page `next` (0: none) is rendered ahead by the worker. With keep the page
// is kept for the next calls.
QImage Office_Page(const QString &key, int32_t n, int32_t next, bool keep = false);
// Renders page n of a PDF at 96 pixels per inch, or at size when one is
// given (null when it cannot).
QImage Office_RenderPdf(const QString &pdf, int32_t n, const QSize &size = QSize());

// A new name of the render cache (see above), never one given out before in
// this run nor one of a file in temp/.
QString Office_CacheName();
// The render cache's folder: temp/ below the program folder, made when missing.
QString Office_TempFolder();

} // namespace qm::hosted::office
