// qm_block: writes the play-control block "QMPLAY_ZNet" as the network
// receiver does (a whole image: a command, a file to play or a screen table)
// and waits for the player's answer in byte 10; or prints the block.
//
// Exit status: 0 done (answered), 1 the block cannot be written or read,
// 2 bad usage, 3 no answer in time.
#include "services/netblock.h"
#include "services/textproc.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <optional>

using namespace qm;

namespace {

// Both usage() and --help print this text whole. The offsets, default values and ranges in it are
// written out by hand, while the code takes offsets from the netblock constants and has its limits
// in the number() and fitting() calls, so a change there must be repeated here.
const char *const kUsage = R"(Usage:
  qm_block [--state N] [--screen N] [--peer TEXT]
           (--command N | --file PATH [--kind N] [--mode N] [--count N]
                          [--duration HH:MM:SS] [--start HH:MM:SS]
                        | --screens "L,T,W,H[;L,T,W,H...]" [--flags TEXT])
           [--wait MS] [--no-wait]
  qm_block --dump

Writes the play-control block "QMPLAY_ZNet" as the network receiver does: a
whole image, every byte that the entry does not set 0. Then it holds the block
and reads it every 20 ms until byte 10 differs from the state it wrote.

Entries (exactly one):
  --command N     a command (code N, 0-255): byte 13 = 1, byte 14 = N,
                  byte 16 = 0, byte 17 = 1; state 21
  --file PATH     a file to play: byte 13 = 0, bytes 100-199 the path in the
                  ANSI code page (at most 100 bytes, as given: a bare name is
                  the player's copy folder's); state 20, or 30 with --start
    --kind N      byte 15, the file kind (default 0, a layout document)
    --mode N      byte 16: 0 a number of passes, 1 for a duration, 2 without
                  end (default 2)
    --count N     byte 17, the passes (default 1)
    --start T     bytes 38-45, the start time "HH:MM:SS" (state 30)
    --duration T  bytes 46-53, the duration "HH:MM:SS"
                  Times go in as given (at most 8 characters), so that the
                  player's answer to a bad one can be tried.
  --screens R     a new screen table: state 60, byte 400 the count (1-15), for
                  screen s its 40 columns at bytes 401 + 40 * (s - 1): left,
                  top, width and height as six digits each (a negative number
                  "-" and five digits, -99999 to 999999), then columns 25-40
    --flags TEXT  columns 25-40 of every screen, or "A;B;..." one per screen;
                  at most 16 characters, padded with blanks. Column 25 "1"
                  marks a disabled screen. Default "0" and 15 blanks: enabled.

Fields of every entry:
  --state N       byte 10 (0-255) in place of the entry's own state
  --screen N      byte 11: 0 all screens (default), else that screen
  --peer TEXT     bytes 70-99, the peer the player logs (default "qm_block",
                  at most 30 bytes)

Waiting:
  When byte 10 changes the tool prints "state N" (the new state) and exits 0.
  --wait MS       gives up after MS milliseconds (default 10000), prints
                  "state N" (as the block holds it) and exits 3
  --no-wait       exits 0 right after the write. The block keeps the entry
                  only while another program (a player) holds it: the next
                  program to use a block that nobody holds takes it as new.

  --dump          prints the block's fields, one per line ("screen info S" the
                  columns of screen S of a screen table), without taking part
                  in its lifetime: "no block" and exit 1 when there is none or
                  nobody holds it (such a block is left as it is)

Exit status: 0 done, 1 the block cannot be written or read, 2 bad arguments,
3 no answer in time. QM_SHM_PREFIX (environment) goes before the block's
object name, as in the tests.
)";

// Returns the exit status for bad arguments, so a check in main() can report and leave in one
// return statement. The message goes to standard error, which keeps standard output for the "state
// N" line and the dump.
int usage(const QString &message)
{
    QTextStream err(stderr);
    err << "qm_block: " << message << "\n\n" << kUsage;
    return 2;
}

// A whole number in [lo, hi] from an option's value.
std::optional<int> number(const QString &text, int lo, int hi)
{
    // toInt() clears ok for empty text, for trailing letters and for a number that does not fit an
    // int, so all of these end as nullopt like a value out of range. Blanks around the number are
    // accepted: "0, 0, 640, 480" gives the same four numbers as the form without blanks.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// Six columns: "000640", or "-" and five digits for a negative number.
QByteArray sixDigits(int v)
{
    // The width holds only for -99999 to 999999, since rightJustified() pads but does not shorten.
    // The caller checks that range first; a longer number would push every later column of the
    // screen's row to the right. Example: -1920 becomes "-" and "01920", so "-01920".
    return v < 0 ? "-" + QByteArray::number(-v).rightJustified(5, '0')
                 : QByteArray::number(v).rightJustified(6, '0');
}

// Text whose code-page bytes fit the field (nullopt when they do not).
std::optional<QByteArray> fitting(const QString &text, int len)
{
    // The limit is on converted bytes and not on characters, because a Chinese character takes two
    // bytes in the code page. 98 letters and one such character are 99 characters but exactly 100
    // bytes, which still fits the path field.
    const QByteArray bytes = QM_Program_Text_To_Dbcs(text);
    if (bytes.size() > len)
        return std::nullopt;
    return bytes;
}

// Fills the whole field: the bytes given, then zeros up to len. Bytes beyond len would be dropped
// without notice, so callers pass their text through fitting() first.
void putBytes(QByteArray &image, int offset, int len, const QByteArray &bytes)
{
    for (int i = 0; i < len; ++i)
        image[offset + i] = i < bytes.size() ? bytes.at(i) : '\0';
}

// Prints one field per line from a private copy of the block, and returns the exit status for
// main(). It uses NetBlock_Peek() and not the read call of the waiting loop, as a dump must not
// become a user of the block.
int dump()
{
    QTextStream out(stdout);
    QByteArray img;
    if (!NetBlock_Peek(img)) {
        out << "no block\n";
        return 1;
    }
    // The step through uchar keeps values above 127 positive where char is signed: a state byte of
    // 200 prints as 200 and not as -56.
    const auto byte = [&](int offset) { return int(uchar(img.at(offset))); };
    const auto text = [&](int offset, int len) { return NetBlock_Text(img, offset, len); };
    out << "state " << byte(netblock::State) << '\n'
        << "screen " << byte(netblock::Screen) << '\n'
        << "kind " << byte(netblock::Kind) << '\n'
        << "code " << byte(netblock::Code) << '\n'
        << "file kind " << byte(netblock::FileKind) << '\n'
        << "mode " << byte(netblock::Mode) << '\n'
        << "count " << byte(netblock::Count) << '\n'
        << "start " << text(netblock::StartTime, netblock::TimeLen) << '\n'
        << "duration " << text(netblock::Duration, netblock::TimeLen) << '\n'
        << "peer " << text(netblock::Peer, netblock::PeerLen) << '\n'
        << "path " << text(netblock::Path, netblock::PathLen) << '\n'
        << "saved " << text(netblock::Saved, netblock::SavedLen) << '\n'
        << "screen count " << byte(netblock::ScreenCount) << '\n';
    // The count byte comes from whichever program wrote the block and can be as high as 255.
    // Limiting it to MaxScreens keeps the loop within the screen table: a count of 200 still
    // prints 15 rows at most.
    const int screens = std::min(byte(netblock::ScreenCount), int(netblock::MaxScreens));
    // Screens are numbered from 1 here, so the offset uses s - 1: screen 1 starts at byte 401 and
    // screen 2 at byte 441.
    for (int s = 1; s <= screens; ++s)
        out << "screen info " << s << ' '
            << text(netblock::Screens + netblock::ScreenCols * (s - 1), netblock::ScreenCols) << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // app.arguments() below needs this object. The two streams that follow are flushed when main()
    // returns, so every exit goes through a return and not through exit().
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qm_block"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    // Makes an option that takes a value. The value name is what makes the parser expect one;
    // options built without it, such as help and noWait, are plain switches. The description stays
    // empty because the help text comes from kUsage.
    const auto valued = [](const char *name, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(value));
    };
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption state = valued("state", "N"), screen = valued("screen", "N"),
                             peer = valued("peer", "TEXT"), command = valued("command", "N"),
                             file = valued("file", "PATH"), kind = valued("kind", "N"),
                             mode = valued("mode", "N"), count = valued("count", "N"),
                             duration = valued("duration", "HH:MM:SS"), start = valued("start", "HH:MM:SS"),
                             screens = valued("screens", "RECTS"), flags = valued("flags", "TEXT"),
                             wait = valued("wait", "MS");
    const QCommandLineOption noWait(QStringLiteral("no-wait")), dumpIt(QStringLiteral("dump"));
    parser.addOptions({help, state, screen, peer, command, file, kind, mode, count, duration, start, screens,
                       flags, wait, noWait, dumpIt});
    // parse() only reports an error, while process() would print its own message and end the
    // program with its own status. This way a bad option gets the usage text and status 2 like the
    // other argument errors.
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    // Answered before the checks on combinations, so --help works next to options that would
    // otherwise be refused. An unknown option still fails first, in parse().
    if (parser.isSet(help)) {
        out << kUsage;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    // optionNames() has one entry for each time an option was given, so "--screen 1 --screen 2"
    // lists "screen" twice and is refused.
    for (const QString &name : parser.optionNames()) {
        // An option given twice would leave one of its values unused.
        if (parser.optionNames().count(name) > 1)
            return usage(QStringLiteral("--%1 given twice").arg(name));
    }

    if (parser.isSet(dumpIt)) {
        // Positional arguments are already excluded and repeated options too, so one name in the
        // list means that --dump is the only argument.
        if (parser.optionNames().size() != 1)
            return usage(QStringLiteral("--dump goes alone"));
        return dump();
    }

    // Each option that is set adds 1, so the sum is 0 for no entry and 2 or 3 for a mix; only 1
    // passes. The branches below rely on this: their last else takes --screens as given.
    const int entries = int(parser.isSet(command)) + int(parser.isSet(file)) + int(parser.isSet(screens));
    if (entries != 1)
        return usage(QStringLiteral("one of --command, --file and --screens expected"));
    // Without this check these options would be dropped silently, as only the --file branch below
    // reads them.
    for (const QCommandLineOption *o : {&kind, &mode, &count, &duration, &start}) {
        if (parser.isSet(*o) && !parser.isSet(file))
            return usage(QStringLiteral("--%1 goes with --file").arg(o->names().first()));
    }
    if (parser.isSet(flags) && !parser.isSet(screens))
        return usage(QStringLiteral("--flags goes with --screens"));
    if (parser.isSet(wait) && parser.isSet(noWait))
        return usage(QStringLiteral("--wait and --no-wait exclude each other"));

    // A byte option's value, or its default; a bad one is noted in `bad`.
    QString bad;
    // Returns a plain int so that it can stand inside the assignments below. On a bad value it
    // returns 0 and notes the message, which means the image may hold a wrong 0 until `bad` is
    // tested; that test has to stay ahead of the write. With several bad values the message names
    // the last one looked at.
    const auto byteOf = [&](const QCommandLineOption &o, int fallback) -> int {
        if (!parser.isSet(o))
            return fallback;
        const std::optional<int> v = number(parser.value(o), 0, 255);
        if (!v) {
            bad = QStringLiteral("--%1 takes a number from 0 to 255").arg(o.names().first());
            return 0;
        }
        return *v;
    };

    // Starting from zeros, and not from the block's present content, is what clears the fields of
    // an earlier entry, such as an old path under a new command.
    QByteArray image(kNetBlockSize, '\0');
    int written = 0;
    if (parser.isSet(command)) {
        image[netblock::Kind] = 1;
        image[netblock::Code] = char(byteOf(command, 0));
        image[netblock::Mode] = 0;
        image[netblock::Count] = 1;
        written = 21;
    } else if (parser.isSet(file)) {
        // An empty path is refused here because fitting() accepts it. A path of exactly 100 bytes
        // fills the field to its last byte, with no zero after it.
        const std::optional<QByteArray> path = fitting(parser.value(file), netblock::PathLen);
        if (!path || path->isEmpty())
            return usage(QStringLiteral("--file takes a path of 1 to 100 bytes in the code page"));
        image[netblock::Kind] = 0;
        image[netblock::FileKind] = char(byteOf(kind, 0));
        image[netblock::Mode] = char(byteOf(mode, 2));
        image[netblock::Count] = char(byteOf(count, 1));
        putBytes(image, netblock::Path, netblock::PathLen, *path);
        // Pairs each time option with its field so that both get the same treatment. A time that
        // is not given leaves its eight bytes 0. The form of the text is not checked, only its
        // length: "25:99" is written as it is and padded with zeros.
        for (const auto &[o, offset] :
             {std::pair{&start, netblock::StartTime}, std::pair{&duration, netblock::Duration}}) {
            if (!parser.isSet(*o))
                continue;
            const std::optional<QByteArray> t = fitting(parser.value(*o), netblock::TimeLen);
            if (!t)
                return usage(
                    QStringLiteral("--%1 takes a time of at most 8 characters").arg(o->names().first()));
            putBytes(image, offset, netblock::TimeLen, *t);
        }
        written = parser.isSet(start) ? 30 : 20;
    } else {
        // split() returns at least one element, so an empty value or a trailing ";" gives an empty
        // rectangle, which the number check below refuses.
        const QStringList rects = parser.value(screens).split(u';');
        if (rects.size() > netblock::MaxScreens)
            return usage(QStringLiteral("--screens takes 1 to 15 screens"));
        QStringList flagList =
            parser.isSet(flags) ? parser.value(flags).split(u';') : QStringList{QStringLiteral("0")};
        // A single text is repeated for every screen: "0" with three rectangles becomes "0", "0",
        // "0". After this the two lists must have the same length, since the loop below indexes
        // both with s.
        if (flagList.size() == 1)
            flagList = QStringList(rects.size(), flagList.first());
        if (flagList.size() != rects.size())
            return usage(QStringLiteral("--flags takes one text, or one per screen"));
        image[netblock::ScreenCount] = char(rects.size());
        // s counts from 0 here, so the offset needs no s - 1 and only the error message adds 1.
        // Screen 15 has s = 14 and starts at 401 + 40 * 14 = 961.
        for (int s = 0; s < rects.size(); ++s) {
            const QStringList n = rects.at(s).split(u',');
            QByteArray cols;
            for (const QString &v : n) {
                // The test for four parts sits inside the loop, which runs at least once even for
                // an empty rectangle. So "1,2,3" is refused at its first number, before any
                // columns are put into the image.
                const std::optional<int> x = number(v, -99999, 999999);
                if (!x || n.size() != 4)
                    return usage(
                        QStringLiteral("screen %1: \"%2\" is not L,T,W,H (numbers from -99999 to 999999)")
                            .arg(s + 1)
                            .arg(rects.at(s)));
                cols += sixDigits(*x);
            }
            // Only characters from blank to "~" pass, so each one becomes exactly one byte in
            // toLatin1() and at most 16 characters are at most 16 columns. An empty text is
            // allowed and gives 16 blanks.
            const QString f = flagList.at(s);
            bool plain = f.size() <= 16;
            for (QChar c : f)
                plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
            if (!plain)
                return usage(QStringLiteral("--flags: at most 16 plain characters per screen"));
            cols += f.toLatin1().leftJustified(16, ' ');
            // cols is exactly 4 * 6 + 16 = 40 bytes, the same as the part it replaces. Any other
            // length would change the image's size and move the bytes behind it.
            image.replace(netblock::Screens + netblock::ScreenCols * s, netblock::ScreenCols, cols);
        }
        written = 60;
    }
    // The entry's own state serves as the default for --state. The result is kept in `written` as
    // well as in the image, because the waiting loop compares byte 10 with it to recognise an
    // answer.
    written = byteOf(state, written);
    image[netblock::State] = char(written);
    image[netblock::Screen] = char(byteOf(screen, 0));
    const std::optional<QByteArray> peerText =
        fitting(parser.isSet(peer) ? parser.value(peer) : QStringLiteral("qm_block"), netblock::PeerLen);
    if (!peerText)
        return usage(QStringLiteral("--peer takes at most 30 bytes in the code page"));
    putBytes(image, netblock::Peer, netblock::PeerLen, *peerText);
    int waitMs = 10000;
    if (parser.isSet(wait)) {
        const std::optional<int> w = number(parser.value(wait), 0, 86400000);
        if (!w)
            return usage(QStringLiteral("--wait takes milliseconds from 0 to 86400000"));
        waitMs = *w;
    }
    // The last gate before the block is touched: every byteOf() call is above it, and nothing
    // below it can return the usage status.
    if (!bad.isEmpty())
        return usage(bad);

    // Net_Block is the buffer shared with the block calls: the write sends it and each later read
    // refills it. The image built above is therefore overwritten in the loop, and only `written`
    // remembers what was sent.
    NetBlockState &s = netBlock();
    s.Net_Block = image;
    if (!QM_ProPlay_ShareNet_Write()) {
        // The write reports no more than success or failure. The block is opened once more only to
        // learn from refusal() which of the two messages fits; the exit status is 1 either way.
        shm::Block probe;
        probe.open(QString::fromLatin1(kNetBlockName), 0);
        err << "qm_block: the block " << shm::Block::objectPath(QString::fromLatin1(kNetBlockName))
            << (probe.refusal().refused ? " belongs to another user or is open to others"
                                        : " cannot be written")
            << '\n';
        return 1;
    }
    if (parser.isSet(noWait))
        return 0;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The order in the loop matters: read, compare, then look at the clock. Even --wait 0
        // reads the block once, and an answer found by the last read counts as an answer although
        // the time is up.
        if (!QM_ProPlay_ShareNet_Read(1)) {
            err << "qm_block: the block cannot be read\n";
            return 1;
        }
        // Read through uchar to match `written`, which is 0 to 255. Compared as a signed char, a
        // written state of 200 would come back as -56 and look like an answer at once.
        const int now = uchar(s.Net_Block.at(netblock::State));
        if (now != written) {
            out << "state " << now << '\n';
            return 0;
        }
        if (clock.elapsed() >= waitMs) {
            out << "state " << now << '\n';
            return 3;
        }
        // The pause keeps the loop from using a whole processor core. It also means that the tool
        // can notice an answer, or the end of its time, some 20 ms late.
        QThread::msleep(20);
    }
}
