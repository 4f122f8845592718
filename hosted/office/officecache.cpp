/*
 * Converts documents to PDF on one worker thread and serves the results and page images from a
 * cache. A request becomes a key and an entry, which goes from Queued through Converting to Ready
 * or Failed; workbooks get a similar entry for their sheet list, and plans may queue conversions
 * once that list is known. One mutex guards the entries, the queues and the waiters, while bridge
 * calls run without it. Callers may poll, block, or leave a callback that runs on the main thread.
 * Ready PDFs are kept within a size cap by dropping the least recently used.
 */
#include "hosted/office/officecache.h"

#include "platform/context.h"
#include "platform/paths.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>

#include <chrono>
#include <optional>

namespace qm::hosted::office {

namespace {

// Numbers of the texts that failureText looks up.
constexpr int32_t Text_NotFound = 30710;
constexpr int32_t Text_TimedOut = 30711;
constexpr int32_t Text_NotConverted = 30712;

// Whether what a waiter waits for is done (the lock is held).
bool waiterDone(OfficeCacheState &st, const OfficeCacheState::Waiter &w)
{
    // An entry that is gone counts as done, so a waiter whose PDF was dropped meanwhile is still
    // called and can ask again.
    if (w.book) {
        auto b = st.books.find(w.key);
        return b == st.books.end() || b->second.done;
    }
    auto e = st.entries.find(w.key);
    return e == st.entries.end() || e->second.state == DocEntry::Ready || e->second.state == DocEntry::Failed;
}

// On the main thread: the waiters whose conversion is done are called.
void runWaiters()
{
    OfficeCacheState &st = officeCache();
    std::vector<std::function<void()>> due;
    {
        // The callbacks are moved out under the lock but called after it is released: they may use
        // the cache, and locking this mutex twice in one thread is undefined.
        std::lock_guard<std::mutex> lk(st.mutex);
        for (auto it = st.waiters.begin(); it != st.waiters.end();) {
            if (waiterDone(st, *it)) {
                due.push_back(std::move(it->done));
                it = st.waiters.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto &fn : due) {
        // One callback that throws must not keep the rest from running, nor carry its exception
        // into the event loop.
        try {
            fn();
        } catch (...) {
        }
    }
}

// Asks the main thread to look at the waiters (the lock may be held).
void wakeWaiters()
{
    // The call is queued, never direct, even from the main thread. That is why it may be made with
    // the lock held; without an application object it does nothing.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { runWaiters(); }, Qt::QueuedConnection);
}

// Runs jobs one at a time, so two conversions never overlap. The lock is held at the top of each
// turn and released only while waiting or running a job.
void workerLoop(OfficeCacheState *st)
{
    std::unique_lock<std::mutex> lk(st->mutex);
    for (;;) {
        // The condition is tested before sleeping, so a job posted before the thread got here is
        // not missed.
        st->wake.wait(lk, [st] { return st->stopping || !st->urgent.empty() || !st->jobs.empty(); });
        if (st->stopping)
            return;
        // The ordinary queue is served only when no urgent job waits; within a queue the oldest
        // goes first. A running job is not interrupted by an urgent one.
        std::deque<std::function<void()>> &q = st->urgent.empty() ? st->jobs : st->urgent;
        std::function<void()> job = std::move(q.front());
        q.pop_front();
        // Jobs lock the mutex themselves and may take long in the bridge, so the lock must be free
        // before the call.
        lk.unlock();
        job();
        lk.lock();
        st->wake.notify_all(); // the waiting show looks again
        if (!st->waiters.empty())
            wakeWaiters();
    }
}

void startWorker(OfficeCacheState &st)
{
    // The thread is started by the first job and then kept. The caller holds the lock, so two
    // threads cannot both start one.
    if (!st.worker.joinable())
        st.worker = std::thread(workerLoop, &st);
}

// Asks the worker to run job (the lock is held by the caller).
void post(OfficeCacheState &st, std::function<void()> job, bool urgent)
{
    startWorker(st);
    (urgent ? st.urgent : st.jobs).push_back(std::move(job));
    st.wake.notify_all();
}

// Size and time are part of the key, so a file that was changed gets a new entry and a new PDF
// instead of the old pages.
QString fileKey(const DocFile &f)
{
    return f.path + u'|' + QString::number(f.size) + u'|' + QString::number(f.mtime);
}

// The message of a failure (texts are looked up on the main thread only).
QString failureText(BridgeStatus status, const QString &error, bool missing)
{
    // A missing file comes before the status, since such an entry never reached the bridge and has
    // no result of its own.
    if (missing)
        return QM_ProPlay_Lang_Text(Text_NotFound);
    if (status == BridgeStatus::TimedOut)
        return QM_ProPlay_Lang_Text(Text_TimedOut);
    return QM_ProPlay_Lang_Text(Text_NotConverted).replace(QStringLiteral("%1"), error);
}

// Drops the least recently used PDFs while they take more than the cap
// (never the one just made). The lock is held.
void keepUnderCap(OfficeCacheState &st, const QString &keep)
{
    // Each turn adds up the sizes anew and drops one entry. With a cap of 100 and PDFs of 40, 30
    // and 50, the total of 120 drops the 40 if it was used longest ago; the next turn finds 80 and
    // stops.
    for (;;) {
        int64_t total = 0;
        auto oldest = st.entries.end();
        for (auto it = st.entries.begin(); it != st.entries.end(); ++it) {
            if (it->second.state != DocEntry::Ready)
                continue;
            total += QFileInfo(it->second.pdf).size();
            if (it->first != keep && (oldest == st.entries.end() || it->second.used < oldest->second.used))
                oldest = it;
        }
        if (total <= st.sizeCap || oldest == st.entries.end())
            return;
        // The entry used last is never dropped: a show that found it ready
        // draws from it next.
        if (oldest->second.used == st.useCount)
            return;
        QFile::remove(oldest->second.pdf);
        st.entries.erase(oldest);
    }
}

// The conversion of one request, on the worker.
void convert(OfficeCacheState *st, std::shared_ptr<OfficeBridge> bridge, DocRequest req, QString pdf)
{
    const QString key = req.key();
    {
        std::lock_guard<std::mutex> lk(st->mutex);
        auto it = st->entries.find(key);
        // A request moved to the urgent queue leaves its first job in the ordinary one. Whichever
        // runs first takes the entry out of Queued, and the other ends here.
        if (it == st->entries.end() || it->second.state != DocEntry::Queued)
            return;
        it->second.state = DocEntry::Converting;
        ++st->conversions;
    }
    // An old file under this name must go first, because its existence after the call is taken as
    // a sign that the export wrote it.
    QFile::remove(pdf);
    BridgeExport r;
    if (req.kind == DocKind::Word)
        r = bridge->Word_Export(req.file.path, pdf, req.heightCm, req.widthCm);
    else if (req.kind == DocKind::PowerPoint)
        r = bridge->Point_Export(req.file.path, pdf);
    else
        r = bridge->Excel_Export(req.file.path, pdf, req.sheet, req.titleRows, req.ranges);
    std::lock_guard<std::mutex> lk(st->mutex);
    DocEntry &e = st->entries[key];
    // Success needs all three: the bridge's word, at least one page and the file itself. An export
    // that claims success without them is stored as Failed with the status Error.
    if (r.ok() && r.pages > 0 && QFileInfo::exists(pdf)) {
        e.state = DocEntry::Ready;
        e.pdf = pdf;
        e.pages = std::min(r.pages, kMaxPages);
        e.advance = std::move(r.advanceSeconds);
        // Counted as used before the cap is applied, so the new PDF is the latest in the order as
        // well as being passed as the one to keep.
        e.used = ++st->useCount;
        keepUnderCap(*st, key);
    } else {
        QFile::remove(pdf);
        e.state = DocEntry::Failed;
        e.status = r.ok() ? BridgeStatus::Error : r.status;
        e.error = r.error;
    }
}

QString pdfPath(const QString &folder, const QString &key)
{
    // A hash turns the key, which holds a path and separators, into a valid file name. The first
    // 24 of its 40 hex digits are used, which is 96 bits.
    const QByteArray h = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + u'/' + QString::fromLatin1(h.left(24)) + QStringLiteral(".pdf");
}

// Queues the conversion of req, whose file exists (the lock is held).
void queueLocked(OfficeCacheState &st, const std::shared_ptr<OfficeBridge> &bridge, const QString &folder,
                 const DocRequest &req, bool urgent)
{
    const QString key = req.key();
    const QString pdf = pdfPath(folder, key);
    // A new entry falls through to the post below. An existing one is posted again only for the
    // two cases handled here; a Ready or Converting one returns.
    auto [it, fresh] = st.entries.try_emplace(key);
    if (!fresh) {
        DocEntry &e = it->second;
        // retried is set once and never cleared here, so a document that makes LibreOffice go away
        // twice stays Failed. Other failures are not retried under the same key.
        if (e.state == DocEntry::Failed && e.status == BridgeStatus::Lost && e.reported && !e.retried) {
            // LibreOffice went away under it: tried once more, on the round
            // after the one that reported it.
            e.state = DocEntry::Queued;
            e.retried = true;
            e.error.clear();
        } else if (!(urgent && e.state == DocEntry::Queued)) {
            return;
        }
    }
    // (Asked again urgently while queued: moved before the others.)
    post(
        st, [s = &st, bridge, req, pdf] { convert(s, bridge, req, pdf); }, urgent);
}

// The plans waiting for a workbook's sheets, now that they are known (the
// lock is held).
void runPlans(OfficeCacheState &st, WorkbookEntry &b)
{
    // The list is moved out first, so each plan runs once, even if this is called again for the
    // same workbook.
    std::vector<WorkbookEntry::Waiting> plans = std::move(b.plans);
    b.plans.clear();
    // Without a sheet list there is nothing to plan from, so the plans are dropped.
    if (!b.info.ok())
        return;
    // Plans run with the lock held, so a plan must not call functions here that lock the mutex,
    // such as Office_Queue; it returns its requests and they are queued for it.
    for (const WorkbookEntry::Waiting &w : plans)
        for (const DocRequest &req : w.plan(b.info))
            if (req.file.exists())
                queueLocked(st, w.bridge, w.folder, req, false);
}

// Waits until done() holds under the lock. It runs no events: only callers
// outside the play wait (the editor's draw, tools); the play asks
// Office_Ready and goes on at a later step.
template <class F> void waitDone(OfficeCacheState &st, F &&done)
{
    std::unique_lock<std::mutex> lk(st.mutex);
    // The worker's notify normally ends the wait; the 50 ms limit only makes the condition be
    // looked at again in between.
    while (!done())
        st.wake.wait_for(lk, std::chrono::milliseconds(50));
}

// The entry of key as a show gets it, when it is converted or failed (the
// lock is held).
std::optional<DocEntry> doneEntry(OfficeCacheState &st, const QString &key)
{
    auto it = st.entries.find(key);
    if (it == st.entries.end() ||
        (it->second.state != DocEntry::Ready && it->second.state != DocEntry::Failed))
        return std::nullopt;
    // Handing an entry out counts as a use, which puts it last in line for being dropped before
    // the caller draws from it.
    it->second.used = ++st.useCount;
    DocEntry out;
    out.state = it->second.state;
    out.pdf = it->second.pdf;
    out.pages = it->second.pages;
    out.advance = it->second.advance;
    out.status = it->second.status;
    // The entry keeps the bridge's raw error, and the readable text is made only here, in the
    // asking thread, because the worker must not look texts up.
    out.error = failureText(it->second.status, it->second.error, it->second.missing);
    out.missing = it->second.missing;
    out.reported = it->second.reported;
    return out;
}

// A workbook's sheets as a show gets them, when they are known (the lock is held).
std::optional<ExcelInfo> doneBook(OfficeCacheState &st, const QString &key)
{
    const WorkbookEntry &b = st.books[key];
    if (!b.done)
        return std::nullopt;
    ExcelInfo out = b.info;
    // Only the copy is changed: the stored workbook keeps its raw error and its full sheet list.
    if (!out.ok())
        out.error = failureText(out.status, out.error, false);
    else if (out.sheets.size() > size_t(kMaxSheets))
        out.sheets.resize(size_t(kMaxSheets));
    return out;
}

// The PDF documents open in this thread (one, the last used).
struct OpenPdf {
    QString path;
    std::unique_ptr<QPdfDocument> doc;
};

} // namespace

DocFile Doc_File(const QString &path)
{
    DocFile f;
    // A missing path or a folder gets only its absolute path. For a real file the canonical path
    // resolves links, so two ways to the same file share one key.
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        f.path = fi.absoluteFilePath();
        return f;
    }
    f.path = fi.canonicalFilePath();
    f.size = fi.size();
    f.mtime = fi.lastModified().toMSecsSinceEpoch();
    return f;
}

QString DocRequest::key() const
{
    // The page size, sheet, title rows and ranges are not in the key themselves. Requests that
    // differ in them must differ in layout, or they share one entry and one PDF.
    return QString::number(int(kind)) + u'|' + fileKey(file) + u'|' + layout;
}

OfficeCacheState::OfficeCacheState() = default;

OfficeCacheState::~OfficeCacheState()
{
    {
        std::lock_guard<std::mutex> lk(mutex);
        // Set under the lock so that the worker sees it on waking. Jobs still queued are dropped,
        // but a running one is waited for by the join below.
        stopping = true;
        wake.notify_all();
    }
    if (worker.joinable()) {
        try {
            worker.join();
        } catch (...) {
            worker.detach(); // the process is ending
        }
    }
}

OfficeCacheState &officeCache()
{
    return ctx().get<OfficeCacheState>();
}

QString Office_CacheFolder()
{
    OfficeCacheState &st = officeCache();
    const QString dir = st.folder.isEmpty() ? path::appPath() + QStringLiteral("temp/office") : st.folder;
    QDir().mkpath(dir);
    // The sweep is done once per state, before the first conversion is queued; a later one would
    // delete PDFs that entries still point to.
    if (!st.folderSwept) {
        // The PDFs of an earlier run serve no entry of this one: they go, so
        // that the folder stays within the cap across runs.
        st.folderSwept = true;
        QDir d(dir);
        for (const QString &n : d.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            QFile::remove(d.filePath(n));
    }
    return dir;
}

QString Office_TempFolder()
{
    const QString dir = path::appPath() + QStringLiteral("temp");
    QDir().mkpath(dir);
    return dir;
}

void Office_Queue(const DocRequest &req, bool urgent)
{
    OfficeCacheState &st = officeCache();
    std::shared_ptr<OfficeBridge> bridge;
    QString folder;
    // The bridge and the folder are fetched before the lock is taken, so the disk work of the
    // first call does not hold it.
    if (req.file.exists()) {
        bridge = officeBridge();
        folder = Office_CacheFolder();
    }
    std::lock_guard<std::mutex> lk(st.mutex);
    if (!req.file.exists()) {
        auto [it, fresh] = st.entries.try_emplace(req.key());
        // An entry that exists already is left as it is, so its reported mark survives repeated
        // requests for the same missing file.
        if (fresh) {
            it->second.state = DocEntry::Failed;
            it->second.missing = true;
        }
        return;
    }
    queueLocked(st, bridge, folder, req, urgent);
}

std::optional<DocEntry> Office_Ready(const DocRequest &req)
{
    OfficeCacheState &st = officeCache();
    // Asking is also queueing: the first call starts the conversion and returns nothing, and later
    // calls pick up the result. Office_Queue takes the lock itself, so it must come before the
    // lock below.
    Office_Queue(req, true);
    std::lock_guard<std::mutex> lk(st.mutex);
    return doneEntry(st, req.key());
}

DocEntry Office_Wait(const DocRequest &req)
{
    OfficeCacheState &st = officeCache();
    const QString key = req.key();
    std::optional<DocEntry> out;
    while (!out) { // asked again when the cap dropped it meanwhile
        Office_Queue(req, true);
        // The wait also ends when the entry has vanished; out is then still empty and the outer
        // loop queues the document again.
        waitDone(st, [&] {
            if (!st.entries.count(key))
                return true;
            out = doneEntry(st, key);
            return out.has_value();
        });
    }
    return *out;
}

void Office_QueueBook(const DocFile &file, bool urgent, BookPlan plan)
{
    if (!file.exists())
        return;
    OfficeCacheState &st = officeCache();
    const QString key = fileKey(file);
    std::shared_ptr<OfficeBridge> bridge = officeBridge();
    const QString folder = plan ? Office_CacheFolder() : QString();
    std::lock_guard<std::mutex> lk(st.mutex);
    auto [it, fresh] = st.books.try_emplace(key);
    // The plan is added before the return for known workbooks, so a second caller's plan is kept
    // too. If the sheets are known already, it runs at once.
    if (plan) {
        it->second.plans.push_back({std::move(plan), bridge, folder});
        if (it->second.done)
            runPlans(st, it->second);
    }
    // A workbook is read once per key; a later call adds no second job, even if it is urgent.
    if (!fresh)
        return;
    post(
        st,
        [s = &st, bridge, key, path = file.path] {
            // Read without the lock; the result, the done mark and the plans then follow under one
            // lock, so no plan can slip in between and be missed.
            ExcelInfo info = bridge->Excel_Info(path);
            std::lock_guard<std::mutex> l(s->mutex);
            WorkbookEntry &b = s->books[key];
            b.info = std::move(info);
            b.done = true;
            runPlans(*s, b);
        },
        urgent);
}

std::optional<ExcelInfo> Office_WorkbookReady(const DocFile &file)
{
    // A missing file gets a finished answer at once, so Office_Workbook returns it and does not
    // wait for an entry that was never queued.
    if (!file.exists()) {
        ExcelInfo info;
        info.error = failureText(BridgeStatus::Error, QString(), true);
        return info;
    }
    OfficeCacheState &st = officeCache();
    Office_QueueBook(file, true);
    std::lock_guard<std::mutex> lk(st.mutex);
    return doneBook(st, fileKey(file));
}

ExcelInfo Office_Workbook(const DocFile &file)
{
    // This first look also queues the workbook, which the wait below depends on.
    if (std::optional<ExcelInfo> now = Office_WorkbookReady(file))
        return *now;
    OfficeCacheState &st = officeCache();
    const QString key = fileKey(file);
    std::optional<ExcelInfo> out;
    waitDone(st, [&] {
        out = doneBook(st, key);
        return out.has_value();
    });
    return *out;
}

void Office_WhenDone(const QString &key, bool book, std::function<void()> done)
{
    OfficeCacheState &st = officeCache();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.waiters.push_back({key, book, std::move(done)});
    wakeWaiters(); // done already: called at once from the event loop
}

QString Office_BookKey(const DocFile &file)
{
    return fileKey(file);
}

// True for the first call on a key and false afterwards, so a failure is shown once. The mark also
// opens the way for the single retry in queueLocked.
bool Office_Report(const QString &key)
{
    OfficeCacheState &st = officeCache();
    std::lock_guard<std::mutex> lk(st.mutex);
    DocEntry &e = st.entries[key];
    const bool first = !e.reported;
    e.reported = true;
    return first;
}

bool Office_ReportBook(const DocFile &file)
{
    OfficeCacheState &st = officeCache();
    std::lock_guard<std::mutex> lk(st.mutex);
    WorkbookEntry &b = st.books[fileKey(file)];
    const bool first = !b.reported;
    b.reported = true;
    return first;
}

QImage Office_RenderPdf(const QString &pdf, int32_t n, const QSize &size)
{
    // Each thread keeps its own document, so the worker can draw ahead while another thread draws,
    // without sharing an object or taking the lock.
    thread_local OpenPdf open;
    if (open.path != pdf || !open.doc) {
        open.doc = std::make_unique<QPdfDocument>();
        open.path = pdf;
        // On failure both fields are cleared, so the next call tries to load the file again
        // instead of using a half-open document.
        if (open.doc->load(pdf) != QPdfDocument::Error::None) {
            open.doc.reset();
            open.path.clear();
            return QImage();
        }
    }
    if (n < 1 || n > open.doc->pageCount())
        return QImage();
    const QSizeF pt = open.doc->pagePointSize(n - 1);
    // Without a usable size the page is drawn at 96 dots per inch from points of 1/72 inch: 720 by
    // 540 points give 960 by 720 pixels. At least one pixel each way is kept.
    const QSize px = size.isValid() && !size.isEmpty()
                         ? size
                         : QSize(std::max(1, qRound(pt.width() * 96.0 / 72.0)),
                                 std::max(1, qRound(pt.height() * 96.0 / 72.0)));
    // At most 2^27 pixels, so 16384 by 8192 just passes. The product is made in 64 bits, where it
    // cannot overflow.
    if (int64_t(px.width()) * px.height() > (int64_t(1) << 27))
        return QImage();
    const QImage page = open.doc->render(n - 1, px);
    if (page.isNull())
        return QImage();
    QImage out(px, QImage::Format_RGB32);
    // A page may be drawn with a transparent ground; painting it on white gives an opaque image.
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, page);
    p.end();
    return out;
}

QImage Office_Page(const QString &key, int32_t n, int32_t next, bool keep)
{
    OfficeCacheState &st = officeCache();
    QString pdf;
    QImage img;
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        auto it = st.entries.find(key);
        if (it == st.entries.end() || it->second.state != DocEntry::Ready)
            return QImage();
        DocEntry &e = it->second;
        // Counted even when the image comes from memory, so the PDF of a document being shown
        // stays recent.
        e.used = ++st.useCount;
        pdf = e.pdf;
        if (auto k = e.kept.find(n); keep && k != e.kept.end())
            return k->second;
        // A page drawn ahead is moved out and used once; asked for again without keep, it is drawn
        // anew.
        if (auto a = e.ahead.find(n); a != e.ahead.end()) {
            img = std::move(a->second);
            e.ahead.erase(a);
        }
        // Only the page asked for next is kept ahead.
        for (auto a = e.ahead.begin(); a != e.ahead.end();)
            a = a->first == next ? std::next(a) : e.ahead.erase(a);
        if (next > 0 && next <= e.pages && !e.ahead.count(next)) {
            // Posted as an ordinary job, so an urgent conversion that is waiting goes before it.
            post(
                st,
                [s = &st, key, pdf, next] {
                    QImage ahead = Office_RenderPdf(pdf, next);
                    std::lock_guard<std::mutex> l(s->mutex);
                    auto e2 = s->entries.find(key);
                    // The entry may have been dropped while the page was drawn; the image is then
                    // thrown away and no entry is made for it.
                    if (!ahead.isNull() && e2 != s->entries.end() && e2->second.pdf == pdf)
                        e2->second.ahead[next] = std::move(ahead);
                },
                false);
        }
    }
    if (img.isNull())
        img = Office_RenderPdf(pdf, n);
    if (keep && !img.isNull()) {
        std::lock_guard<std::mutex> lk(st.mutex);
        // The lock was free during the drawing, so the entry is looked up again; if it is gone,
        // the image is returned but not kept.
        if (auto it = st.entries.find(key); it != st.entries.end())
            it->second.kept[n] = img;
    }
    return img;
}

QString Office_CacheName()
{
    OfficeCacheState &st = officeCache();
    const QDateTime now = st.now ? st.now() : QDateTime::currentDateTime();
    const QString stamp = QStringLiteral("~!") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QDir temp(Office_TempFolder());
    QString name = stamp + QStringLiteral(".@#$");
    // namesGiven catches names handed out whose files are not written yet, and the folder catches
    // files already there. A second name within the same second gets _2 after the time, the next
    // _3.
    for (int k = 2; st.namesGiven.count(name) || temp.exists(name); ++k)
        name = stamp + u'_' + QString::number(k) + QStringLiteral(".@#$");
    st.namesGiven[name] = true;
    return name;
}

} // namespace qm::hosted::office
