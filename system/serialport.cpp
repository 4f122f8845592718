/*
 * Turns COM numbers into device paths, lists the ports that can be chosen, and moves bytes through
 * devices opened over QSerialPort. Numbers resolve through the ini key first, so choosing a listed
 * adapter writes its key and a later open by number reaches that same device. A device checks for
 * a lost line around its reads and writes; a loss closes it and leaves a flag that is handed out
 * once. The numbered slots own their devices in the context's state, which also keeps the last
 * port list, so a label resolves only after a list was made.
 */
#include "system/serialport.h"

#include "platform/clock.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "services/lang.h"
#include "services/runlog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <sys/stat.h>

namespace qm::system {

namespace {

const QString LinuxSection = QStringLiteral("Linux");

QString keyedPath(int port)
{
    return ini::getString(Lang_IniPlayPath(), LinuxSection, QStringLiteral("COM") + QString::number(port))
        .trimmed();
}

// A time-out is not among these, so a wait that merely runs out does not close the device.
bool lineFailure(QSerialPort::SerialPortError e)
{
    return e == QSerialPort::ResourceError || e == QSerialPort::PermissionError ||
           e == QSerialPort::DeviceNotFoundError || e == QSerialPort::ReadError;
}

QSerialPort::Parity parityOf(int code)
{
    switch (code) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QString readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) // not from outside: an attribute of the system's device tree
        return QString();
    return QString::fromLatin1(f.read(64)).trimmed();
}

} // namespace

QString Com_DevicePath(int port)
{
    if (port < 1 || port > Com_PortMax)
        return QString();
    // The key wins over the default and is returned unchecked; openPath does the device test.
    // Without a key COM1 gives /dev/ttyS0.
    const QString keyed = keyedPath(port);
    if (!keyed.isEmpty())
        return keyed;
    return QStringLiteral("/dev/ttyS") + QString::number(port - 1);
}

bool Com_IsCharDevice(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISCHR(st.st_mode);
}

QList<ComPortEntry> Com_ListPorts(const QString &sysRootGiven, const QString &byIdGiven)
{
    const QString sysfs = qEnvironmentVariable("QM_SYSFS_ROOT");
    const QString sysRoot = !sysRootGiven.isEmpty() ? sysRootGiven
                            : sysfs.isEmpty()       ? QStringLiteral("/sys/class/tty")
                                                    : sysfs + QStringLiteral("/class/tty");
    const QString byIdEnv = qEnvironmentVariable("QM_SERIAL_BYID");
    const QString byIdDir = !byIdGiven.isEmpty() ? byIdGiven
                            : byIdEnv.isEmpty()  ? QStringLiteral("/dev/serial/by-id")
                                                 : byIdEnv;
    std::map<int, ComPortEntry> byNumber;
    std::set<QString> paths; // canonical paths already listed
    // An adapter's link and its real device node compare equal this way; a path that does not
    // resolve stands for itself.
    auto canonical = [](const QString &p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        return c.isEmpty() ? p : c;
    };
    // Keyed numbers first: a key decides what its number means.
    std::set<int> keyedNumbers;
    for (int n = 1; n <= Com_PortMax; ++n) {
        const QString p = keyedPath(n);
        if (p.isEmpty())
            continue;
        // Reserved before the device test: an unplugged keyed device keeps its number, so no
        // adapter is offered under a number whose key names something else.
        keyedNumbers.insert(n);
        if (!Com_IsCharDevice(p))
            continue;
        byNumber[n] = ComPortEntry{n, p, true};
        paths.insert(canonical(p));
    }
    // ttyS ports with a UART behind them.
    const QStringList ttys = QDir(sysRoot).entryList({QStringLiteral("ttyS*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &name : ttys) {
        bool ok = false;
        const int index = name.mid(4).toInt(&ok);
        // ttyS4 is index 4 and so COM5; it is left out when COM5 has a key, since the key then
        // names the device opened.
        if (!ok || index < 0 || index + 1 > Com_PortMax || keyedNumbers.count(index + 1))
            continue;
        const QString type = readSmall(sysRoot + u'/' + name + QStringLiteral("/type"));
        if (type.isEmpty() || type == u"0")
            continue;
        const QString p = QStringLiteral("/dev/") + name;
        // Counts as keyed because the default path already leads here, so choosing it writes
        // nothing.
        byNumber[index + 1] = ComPortEntry{index + 1, p, true};
        paths.insert(canonical(p));
    }
    // Adapters: those not keyed yet take the first free numbers.
    QStringList adapters = QDir(byIdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    int next = 1;
    for (const QString &name : adapters) {
        const QString p = byIdDir + u'/' + name;
        // Skips an adapter already listed through its key or as a ttyS port, which would otherwise
        // appear twice.
        if (!Com_IsCharDevice(p) || paths.count(canonical(p)) || paths.count(p))
            continue;
        // With COM1 a found UART and COM2 keyed but unplugged, the first adapter becomes COM3.
        while (next <= Com_PortMax && (byNumber.count(next) || keyedNumbers.count(next)))
            ++next;
        if (next > Com_PortMax)
            break;
        byNumber[next] = ComPortEntry{next, p, false};
        paths.insert(canonical(p));
    }
    QList<ComPortEntry> out;
    for (const auto &entry : byNumber)
        out.append(entry.second);
    return out;
}

QStringList Com_ListLabels(const QList<ComPortEntry> &ports)
{
    QStringList labels;
    for (const ComPortEntry &e : ports)
        labels.append(e.label());
    if (labels.isEmpty())
        labels.append(QM_ProPlay_Lang_Text(534) + QM_ProPlay_Lang_Text(4423));
    return labels;
}

bool Com_Choose(const ComPortEntry &entry)
{
    if (entry.keyed)
        return true;
    if (entry.number < 1 || entry.number > Com_PortMax)
        return false;
    return ini::writeString(Lang_IniPlayPath(), LinuxSection, QStringLiteral("COM") + QString::number(entry.number),
                            entry.path);
}

// ---- one device ----

ComDevice::ComDevice() = default;
ComDevice::~ComDevice() = default;

bool ComDevice::open(int port, int32_t baud, int parity)
{
    const QString p = Com_DevicePath(port);
    if (p.isEmpty()) {
        close();
        return false;
    }
    return openPath(p, baud, parity);
}

bool ComDevice::openPath(const QString &p, int32_t baud, int parity)
{
    close();
    path_ = p;
    if (!Com_IsCharDevice(p))
        return false;
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(p);
    port_->setReadBufferSize(Com_BufferMax);
    // A failure of the line is kept: a later wait's time-out would hide it
    // from error().
    lineFailed_ = false;
    // Connected before open() so that a failure reported from then on is caught; with the port as
    // context the connection ends when the port is destroyed.
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(), [this](QSerialPort::SerialPortError e) {
        if (lineFailure(e))
            lineFailed_ = true;
    });
    if (!port_->open(QIODevice::ReadWrite)) {
        port_.reset();
        return false;
    }
    const bool set = port_->setBaudRate(baud) && port_->setDataBits(QSerialPort::Data8) &&
                     port_->setStopBits(QSerialPort::OneStop) && port_->setParity(parityOf(parity));
    if (!set) {
        close();
        return false;
    }
    port_->clear();
    return true;
}

void ComDevice::close()
{
    // Clears the pending report too, which is why gone() sets it only after calling close().
    vanished_ = false;
    if (port_) {
        port_->close();
        port_.reset();
    }
}

bool ComDevice::isOpen() const
{
    return port_ && port_->isOpen();
}

bool ComDevice::gone()
{
    if (!isOpen())
        return true;
    // A device removed under us: a failure of the line, or its path is no
    // longer a character device.
    if (lineFailed_ || lineFailure(port_->error()) || !Com_IsCharDevice(path_)) {
        close();
        vanished_ = true;
        return true;
    }
    return false;
}

bool ComDevice::takeVanished()
{
    return std::exchange(vanished_, false);
}

int ComDevice::inCount()
{
    if (gone())
        return 0;
    // A zero wait fetches arrived bytes without the event loop and may itself uncover a failure,
    // hence the second check.
    port_->waitForReadyRead(0);
    if (gone())
        return 0;
    return int(std::min<qint64>(port_->bytesAvailable(), Com_ReadMax));
}

QByteArray ComDevice::read()
{
    QByteArray out;
    if (gone())
        return out;
    port_->waitForReadyRead(0);
    out = port_->read(Com_ReadMax);
    // Bytes that follow closely belong to this read, within the bound.
    QElapsedTimer since;
    since.start();
    // The bound counts from the first read, not from the last byte: with 3 ms gone the next wait
    // is at most 2 ms. Nothing waiting at first means no collecting at all.
    while (!out.isEmpty() && out.size() < Com_ReadMax && isOpen()) {
        const qint64 left = Com_ReadBoundMs - since.elapsed();
        if (left <= 0 || !port_->waitForReadyRead(int(left)))
            break;
        out += port_->read(Com_ReadMax - out.size());
    }
    gone(); // a line that failed meanwhile: closed, reported once
    return out;
}

bool ComDevice::write(const QByteArray &bytes)
{
    if (gone())
        return false;
    port_->waitForReadyRead(0);
    port_->clear();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = port_->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    // Milliseconds for each wait, not for the whole write: 20 bytes give 2500. The cap on the size
    // keeps the int far from overflow, at 1000500.
    const int budget = 500 + 100 * int(std::min<qsizetype>(bytes.size(), 10000));
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(budget))
            return false;
    }
    return true;
}

ComResult ComDevice::exchange(const QByteArray &request, int want, uint32_t timeoutMs, QByteArray &reply,
                              int maxBytes)
{
    reply.clear();
    // The loop below lets events run between its short waits, so a timer may call back into this
    // object; the flag turns a nested exchange away.
    if (busy_) {
        QM_RunLog_Write(QM_ProPlay_Lang_Text(32407).arg(path_));
        return ComResult::Busy;
    }
    if (!isOpen())
        return ComResult::NotOpen;
    busy_ = true;
    // Frees the device on every return path below; the Busy return comes before it, so a refused
    // call does not release the running exchange.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clearBusy{busy_};
    maxBytes = std::clamp(maxBytes, 1, Com_ReadMax);
    // A want above the limit could never be met: want 20 with maxBytes 8 becomes 8.
    if (want > maxBytes)
        want = maxBytes;
    // write() closes a lost device by way of gone(), so only a port still open is reported as a
    // failed write.
    if (!write(request))
        return isOpen() ? ComResult::WriteFailed : ComResult::Vanished;
    // Taken after the request went out, so writing does not use up the reply's time.
    const uint32_t start = clock::tick32();
    for (;;) {
        if (!isOpen())
            return ComResult::Vanished;
        reply += port_->read(maxBytes - reply.size());
        if (want > 0 && reply.size() >= want)
            return ComResult::Ok;
        if (want == 0 && !reply.isEmpty()) {
            // The rest of a reply follows its first byte closely, within
            // the exchange's time (a device that never pauses ends it too).
            while (reply.size() < maxBytes && clock::elapsed32(start, clock::tick32()) < timeoutMs &&
                   port_->waitForReadyRead(50))
                reply += port_->read(maxBytes - reply.size());
            return ComResult::Ok;
        }
        // Tested after the read, so bytes that have arrived are counted first; on a time-out the
        // partial reply stays with the caller.
        if (clock::elapsed32(start, clock::tick32()) >= timeoutMs)
            return ComResult::TimedOut;
        clock::yieldEvents();
        // Event handlers may have closed the port, which destroys the object behind port_, so it
        // is checked before use.
        if (!isOpen() || gone())
            return ComResult::Vanished;
        port_->waitForReadyRead(5);
    }
}

// ---- slots ----

ComState &comState()
{
    return ctx().get<ComState>();
}

namespace {

ComDevice *slotDevice(int32_t slot)
{
    if (slot < 0 || slot >= Com_SlotCount)
        return nullptr;
    return comState().Com_Handle[size_t(slot)].get();
}

} // namespace

int16_t QM_ProPlay_Com_Open(int32_t slot, int32_t port, int32_t baud, int32_t parity)
{
    if (slot < 0 || slot >= Com_SlotCount)
        return 1;
    auto &d = comState().Com_Handle[size_t(slot)];
    if (!d)
        d = std::make_unique<ComDevice>();
    return d->open(port, baud, parity) ? 0 : 1;
}

void QM_ProPlay_Com_Close(int32_t slot)
{
    if (ComDevice *d = slotDevice(slot))
        d->close();
}

void QM_ProPlay_Com_CloseAll()
{
    for (int32_t s = 0; s < Com_SlotCount; ++s)
        QM_ProPlay_Com_Close(s);
}

int32_t QM_ProPlay_Com_InCount(int32_t slot)
{
    ComDevice *d = slotDevice(slot);
    return d ? d->inCount() : 0;
}

QByteArray QM_ProPlay_Com_Read(int32_t slot)
{
    ComDevice *d = slotDevice(slot);
    if (!d || !d->isOpen())
        return QByteArray(1, '\0');
    QByteArray bytes = d->read();
    // Bytes read before the loss are delivered first; the zero byte then comes from the next call.
    // An open slot with nothing waiting gives an empty array instead.
    if (!d->isOpen() && bytes.isEmpty())
        return QByteArray(1, '\0');
    return bytes;
}

void QM_ProPlay_Com_Write(int32_t slot, const QByteArray &bytes)
{
    if (ComDevice *d = slotDevice(slot))
        d->write(bytes);
}

QStringList QM_ProPlay_Com_List()
{
    QM_ProPlay_Com_CloseAll();
    ComState &s = comState();
    s.Com_Listed = Com_ListPorts();
    return Com_ListLabels(s.Com_Listed);
}

bool Com_ChooseLabel(const QString &label)
{
    // A label matches at most one entry, as the list holds each number once. The marked entry of
    // an absent port matches none and counts as success.
    for (const ComPortEntry &e : comState().Com_Listed)
        if (e.label() == label)
            return Com_Choose(e);
    return true;
}

} // namespace qm::system
