#pragma once
// The real bridge: our own LibreOffice, started on the first request in a
// process group of its own, and the bridge script that talks to it, run by
// Debian's /usr/bin/python3 in the same group.
//
// The processes are started with posix_spawn rather than QProcess: the
// requests come from the page cache's worker thread and Quit from the main
// thread, and a QProcess belongs to the thread that made it. The script's
// standard input and output are one socket pair (a write to a script that
// died fails instead of raising SIGPIPE).
//
// A request that gets no reply within the time-out, a reply that cannot be
// read, or a LibreOffice that went away ends the whole group (our LibreOffice
// and the script, never anything else); the next request starts them again.

#include "hosted/office/officebridge.h"
#include "hosted/office/officebridge_reply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <mutex>

namespace qm::hosted::office {

struct RealBridgeOptions {
    QString soffice = QStringLiteral("soffice");
    QString python = QStringLiteral("/usr/bin/python3");
    QString script;     // the bridge script (officebridge.py beside the programs)
    QString profileDir; // our LibreOffice's profile (<program folder>/temp/office/profile)
    int timeoutMs = 30000;       // the longest wait for one reply
    int startTimeoutMs = 120000; // the longest wait for LibreOffice and the script to be ready
};

// The texts of the failures, taken on the main thread when the bridge is made.
struct BridgeTexts {
    QString notStarted, timedOut, missing, unreadable, encrypted, failed, lost, badReply;
};
BridgeTexts Bridge_Texts();

class RealOfficeBridge final : public OfficeBridge {
public:
    explicit RealOfficeBridge(RealBridgeOptions options, BridgeTexts texts = Bridge_Texts());
    ~RealOfficeBridge() override;
    RealOfficeBridge(const RealOfficeBridge &) = delete;
    RealOfficeBridge &operator=(const RealOfficeBridge &) = delete;

    BridgeExport Word_Export(const QString &path, const QString &pdfPath, double pageHeightCm,
                             double pageWidthCm) override;
    ExcelInfo Excel_Info(const QString &path) override;
    BridgeExport Excel_Export(const QString &path, const QString &pdfPath, int32_t sheet, int32_t titleRows,
                              const std::vector<CellRange> &ranges) override;
    BridgeExport Point_Export(const QString &path, const QString &pdfPath) override;
    BridgeExport Excel_Write(const WorkbookPlan &plan, const QString &path) override;
    ExcelCells Excel_Cells(const QString &path, int32_t sheet, const CellRange &range) override;
    void Quit() override;

    // The process group of our LibreOffice while it runs, else 0.
    pid_t groupId() const { return group_.load(); }
    // The pipe our LibreOffice accepts on (a new random name at each start).
    QString pipeName() const;
    void setTimeoutMs(int ms) { timeoutMs_.store(ms); }
    // Tests: each request waits this long after loading its document, so that
    // it can be caught in the middle.
    void setDelaySeconds(double s) { delaySeconds_.store(s); }

private:
    struct Outcome {
        BridgeStatus status = BridgeStatus::Error;
        QString error;
        BridgeReply reply;
    };
    Outcome request(const QString &op, const QJsonObject &fields, const QString &path);
    bool ensureRunning(QString &error);
    void endGroup();  // under requestMutex_
    void killGroup(); // any thread
    bool readLine(int timeoutMs, QByteArray &line, bool &tooLong);
    bool writeLine(const QByteArray &line);

    RealBridgeOptions options_;
    BridgeTexts texts_;
    std::atomic<int> timeoutMs_;
    std::atomic<double> delaySeconds_{0};

    std::mutex requestMutex_; // one request at a time
    std::mutex processMutex_; // the pids against a kill from Quit
    std::atomic<pid_t> group_{0};
    pid_t soffice_ = 0;
    pid_t python_ = 0;
    int fd_ = -1;
    QByteArray buffer_;
    QString pipe_;
    int64_t nextId_ = 1;
};

// The real bridge's options of this program: the script beside it, the
// profile in its temp folder, "OfficeTimeout" of "Linux" in qmplay.ini.
RealBridgeOptions Bridge_DefaultOptions();

} // namespace qm::hosted::office
