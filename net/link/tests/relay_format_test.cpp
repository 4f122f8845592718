// The relay files as both sides form and read them: names, heads, state
// sizes, the manifest codec and its refusals, and the proof of a paired job.
#include "net/link/relayfmt.h"

#include "net/link/groups.h"
#include "platform/context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Only path, size and date are set. The mode expected later as a manifest line's fourth field is
// not given here, so it has to come from the writer.
NetFileEntry file(const char *path, qint64 size, const char *date)
{
    NetFileEntry e;
    e.Path = s(path);
    e.Size = size;
    e.FileDate = s(date);
    return e;
}

} // namespace

TEST(RelayFormat, NamesHeadsAndStateSizes)
{
    // A station record is one fixed-width string filled with blanks, and fields are written into
    // it at their columns. The id must come back without its padding, since it becomes part of the
    // file names below.
    QString station(StationInfo_Width, u' ');
    Net_SetField(station, station_col::RelayId, s("01123456  "));
    const QString id = Relay_IdOf(station);
    EXPECT_EQ(id, s("01123456"));
    EXPECT_EQ(Relay_StateName(id), s("0qmftp_01123456.bin"));
    EXPECT_EQ(Relay_VerifyName(id), s("1qmftp_01123456.bin"));
    EXPECT_EQ(Relay_CommandName(id), s("2qmftp_01123456.bin"));
    EXPECT_EQ(Relay_NonceName(id), s("3qmftp_01123456.bin"));
    // The leading digit is the only difference between an id's files; the four named helpers give
    // 0 to 3, and this general form takes the digit itself.
    EXPECT_EQ(Relay_FileName(5, id), s("5qmftp_01123456.bin"));

    // Kind and function are the first two of the head's 20 bytes, the other 18 stay zero. The
    // literal needs its explicit length 2 only as a byte count; the zeros are appended separately.
    const RelayHead h = Relay_HeadMake(1, 1);
    EXPECT_EQ(Relay_HeadBytes(h), QByteArray("\x01\x01", 2) + QByteArray(18, '\0'));
    // A short state file reads as zeros behind its end; a long one only its first 20 bytes.
    EXPECT_EQ(Relay_HeadRead(QByteArray("\x65", 1)), Relay_HeadMake(101, 0));
    EXPECT_EQ(Relay_HeadRead(QByteArray(51, '\x0a'))[19], 10);

    struct Case {
        int64_t size;
        RelayStateKind kind;
        int32_t code;
    };
    // The length of the state file alone carries the state: nothing or -1 is idle, 1 to 20 bytes
    // is a pending head, and from 21 on it is an answer whose code is the length less 21. So 23
    // bytes mean code 2 and 26 mean code 5.
    for (const Case &c : {Case{0, RelayStateKind::Idle, 0}, Case{-1, RelayStateKind::Idle, 0},
                          Case{1, RelayStateKind::Pending, 0}, Case{20, RelayStateKind::Pending, 0},
                          Case{21, RelayStateKind::Answer, 0}, Case{23, RelayStateKind::Answer, 2},
                          Case{26, RelayStateKind::Answer, 5}}) {
        const RelayStateInfo i = Relay_StateOf(c.size);
        EXPECT_EQ(i.kind, c.kind) << c.size;
        EXPECT_EQ(i.code, c.code) << c.size;
    }
    EXPECT_EQ(Relay_AnswerBytes(0), QByteArray(21, '\0'));
    EXPECT_EQ(Relay_AnswerBytes(2).size(), 23);
    // Code 1 << 20 would need 1048597 bytes, so the length stops at Relay_FileMax and such a code
    // does not survive the round trip.
    EXPECT_EQ(Relay_AnswerBytes(1 << 20).size(), Relay_FileMax);

    // Kind 1 brings a packet under a name without the id, and a manifest only while the function
    // is 0. Kind 103 uses the id's own command file, and kind 10 has no packet at all.
    EXPECT_EQ(Relay_JobFiles(Relay_HeadMake(1, 0), id).packet, s("qmftpok.bin"));
    EXPECT_TRUE(Relay_JobFiles(Relay_HeadMake(1, 0), id).manifest);
    EXPECT_FALSE(Relay_JobFiles(Relay_HeadMake(1, 1), id).manifest);
    EXPECT_EQ(Relay_JobFiles(Relay_HeadMake(103, 0), id).packet, s("2qmftp_01123456.bin"));
    EXPECT_TRUE(Relay_JobFiles(Relay_HeadMake(10, 0), id).packet.isEmpty());
}

TEST(RelayFormat, ManifestRoundTrip)
{
    ctx().reset();
    // Four entries, but the count passed below is 3, so the last one must not appear. The second
    // tests an empty file with a non-ASCII name.
    const std::vector<NetFileEntry> list{file("C:\\shows\\a.lay", 1200, "2026-03-29 02:30:00"),
                                         file("D:\\media\\影片.mp4", 0, "2025-12-01 10:00:00"),
                                         file("plain.txt", 7, "2024-01-02 03:04:05"),
                                         file("unused.bin", 9, "2024-01-02 03:04:05")};
    // The empty third hash stands for a file without one; its line then ends after the mode, with
    // no trailing comma.
    const std::vector<QByteArray> hashes{Relay_Sha256("a"), Relay_Sha256("b"), QByteArray()};
    const QByteArray text = Relay_ManifestText(list, 3, 1207, &hashes);
    EXPECT_TRUE(text.startsWith("[File]\r\nTotal Files=3\r\nTotal FileSize=1207\r\n"));
    // Just the last part of the path is written. The Windows separators have to be split on every
    // platform, or the reader would refuse the name for its backslash.
    EXPECT_TRUE(text.contains("FileName0=a.lay,1200,2026-03-29 02:30:00,1," + Relay_Hex(Relay_Sha256("a")) + "\r\n"));
    EXPECT_TRUE(text.contains("FileName2=plain.txt,7,2024-01-02 03:04:05,0\r\n"));
    EXPECT_FALSE(text.contains("unused"));

    QString why;
    const std::optional<RelayManifest> m = Relay_ManifestRead(text, &why);
    ASSERT_TRUE(m) << why.toStdString();
    EXPECT_EQ(m->totalFiles, 3);
    EXPECT_EQ(m->totalBytes, 1207);
    ASSERT_EQ(m->files.size(), 3u);
    EXPECT_EQ(m->files[1].name, s("影片.mp4"));
    EXPECT_EQ(m->files[0].size, 1200);
    EXPECT_EQ(m->files[0].fileDate, s("2026-03-29 02:30:00"));
    EXPECT_EQ(m->files[0].mode, 1);
    EXPECT_EQ(m->files[2].mode, 0);
    EXPECT_EQ(m->files[1].sha256, Relay_Sha256("b"));
    EXPECT_TRUE(m->files[2].sha256.isEmpty());

    // The writer puts the same text into a file, hashing the sources itself.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile src(dir.filePath(s("x.lay")));
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write("layout");
    // Closing flushes the six bytes to disk; the writer opens the file by its path and would
    // otherwise hash incomplete content.
    src.close();
    std::vector<NetFileEntry> one{file("", 6, "2024-01-02 03:04:05")};
    one[0].Path = src.fileName();
    const QString out = dir.filePath(s("qmftpfile.ini"));
    ASSERT_TRUE(QM_NetZTimeClock_ListWrite(out, one, 1, 6, true));
    QFile back(out);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const std::optional<RelayManifest> w = Relay_ManifestRead(back.readAll());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->files[0].name, s("x.lay"));
    EXPECT_EQ(w->files[0].sha256, Relay_Sha256("layout"));
    // A source that cannot be read fails the whole write, so no manifest is reported as good with
    // a hash missing.
    one[0].Path = dir.filePath(s("missing"));
    EXPECT_FALSE(QM_NetZTimeClock_ListWrite(out, one, 1, 6, true));
}

TEST(RelayFormat, ManifestReaderRefusesBadLines)
{
    ctx().reset();
    // 64 hex digits are the 32 bytes of a SHA-256.
    const QByteArray hex(64, 'a');
    struct Case {
        const char *name;
        QByteArray text;
        bool ok;
        int files;
    };
    // A missing, zero or negative count is an accepted, empty manifest, while one bad line refuses
    // the whole text. Names must be bare file names, but the date is not checked: "d" and an empty
    // field both pass. In the control byte row the literal is split because \x01b would be read as
    // a single escape.
    const Case cases[] = {
        {"empty file", "", true, 0},
        {"no count", "[File]\r\nTotal FileSize=5\r\n", true, 0},
        {"zero", "[File]\r\nTotal Files=0\r\n", true, 0},
        {"negative count", "[File]\r\nTotal Files=-4\r\n", true, 0},
        {"keys without case, blanks, LF ends", "[file]\n total files = 1 \nfilename0 = a.bin,3,2024-01-02 03:04:05,0\n",
         true, 1},
        {"other section ignored", "[Other]\r\nTotal Files=9\r\n[File]\r\nTotal Files=1\r\nFileName0=a,1,,0\r\n", true, 1},
        {"11 fields", "[File]\r\nTotal Files=1\r\nFileName0=a,1,d,0," + hex + ",6,7,8,9,10,11\r\n", true, 1},
        {"12 fields", "[File]\r\nTotal Files=1\r\nFileName0=a,1,d,0,,6,7,8,9,10,11,12\r\n", false, 0},
        {"line missing", "[File]\r\nTotal Files=2\r\nFileName0=a,1,d,1\r\n", false, 0},
        {"folder in name", "[File]\r\nTotal Files=1\r\nFileName0=sub/a,1,d,0\r\n", false, 0},
        {"backslash in name", "[File]\r\nTotal Files=1\r\nFileName0=..\\a,1,d,0\r\n", false, 0},
        {"dot dot", "[File]\r\nTotal Files=1\r\nFileName0=..,1,d,0\r\n", false, 0},
        {"drive", "[File]\r\nTotal Files=1\r\nFileName0=C:a,1,d,0\r\n", false, 0},
        {"empty name", "[File]\r\nTotal Files=1\r\nFileName0=,1,d,0\r\n", false, 0},
        {"control byte", QByteArray("[File]\r\nTotal Files=1\r\nFileName0=a\x01" "b,1,d,0\r\n"), false, 0},
        {"long name", "[File]\r\nTotal Files=1\r\nFileName0=" + QByteArray(256, 'n') + ",1,d,0\r\n", false, 0},
        {"negative size", "[File]\r\nTotal Files=1\r\nFileName0=a,-1,d,0\r\n", false, 0},
        {"bad hash", "[File]\r\nTotal Files=1\r\nFileName0=a,1,d,0,xyz\r\n", false, 0},
        {"too many files", "[File]\r\nTotal Files=20001\r\n", false, 0},
        {"too large", "[File]\r\n" + QByteArray(Relay_ManifestMax, ';'), false, 0},
    };
    for (const Case &c : cases) {
        QString why;
        const std::optional<RelayManifest> m = Relay_ManifestRead(c.text, &why);
        EXPECT_EQ(bool(m), c.ok) << c.name;
        if (m)
            EXPECT_EQ(m->files.size(), size_t(c.files)) << c.name;
        else
            EXPECT_FALSE(why.isEmpty()) << c.name;
    }
    // A value is read into 500 characters: what stands behind is dropped.
    const std::optional<RelayManifest> cut =
        Relay_ManifestRead("[File]\r\nTotal Files=1\r\nFileName0=a,1,d,0," + QByteArray(600, 'a') + "\r\n");
    // The eight characters before the hash leave 492 of the 500 for it, which is still not a
    // 64-digit hash, so the line is refused rather than trimmed to fit.
    EXPECT_FALSE(cut);
    const std::optional<RelayManifest> sized =
        Relay_ManifestRead("[File]\r\nTotal Files=1\r\nFileName0=a,12abc,d,1" + QByteArray(600, ' ') + "x\r\n");
    // Here the cut falls within the blanks, so the final x is lost and the mode stays readable.
    // The size takes the leading digits of 12abc.
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->files[0].size, 12);
}

TEST(RelayFormat, ProofBindsNonceHeadAndFiles)
{
    const QByteArray secret(32, '\x11'), nonce(16, '\x22');
    // Nine head bytes, then five texts each ended by byte 1, two of them empty. The length is
    // explicit because the head contains zeros. Its last byte is also 1, so counting ends from the
    // very start would lose the fifth text.
    QByteArray verify = QByteArray("Q\0\0\4\2\0\0\xc7\1", 9);
    for (const char *f : {"user", "", "recv", "mac", ""})
        verify += QByteArray(f) + '\1';
    const QByteArray base = Relay_VerifyBase(verify);
    EXPECT_EQ(base, verify);
    const RelayHead head = Relay_HeadMake(1, 0);
    const QByteArray proof = Relay_Proof(secret, nonce, head, base, "packet", "manifest");
    ASSERT_EQ(proof.size(), 64);
    // The proof travels as a sixth text behind the five it covers. The base leaves it out, so both
    // sides compute over the same bytes.
    const QByteArray signedVerify = verify + proof + '\1';
    EXPECT_EQ(Relay_VerifyBase(signedVerify), base);
    EXPECT_EQ(Relay_VerifyProofField(signedVerify), proof);
    EXPECT_TRUE(Relay_VerifyProofField(verify).isEmpty());
    // Twenty bytes hold the head and three whole texts; with the last two missing there is no
    // base.
    EXPECT_TRUE(Relay_VerifyBase(verify.left(20)).isEmpty());

    struct Case {
        const char *what;
        QByteArray proof;
    };
    QByteArray otherBase = base;
    // Writing through the index detaches the shared copy, so base itself keeps its 4.
    otherBase[3] = 5;
    // Each case changes exactly one input, and any single change must give another proof.
    for (const Case &c : {Case{"other nonce", Relay_Proof(secret, QByteArray(16, 3), head, base, "packet", "manifest")},
                          Case{"other head", Relay_Proof(secret, nonce, Relay_HeadMake(1, 1), base, "packet", "manifest")},
                          Case{"other request", Relay_Proof(secret, nonce, head, otherBase, "packet", "manifest")},
                          Case{"other packet", Relay_Proof(secret, nonce, head, base, "packeT", "manifest")},
                          Case{"other manifest", Relay_Proof(secret, nonce, head, base, "packet", "")},
                          Case{"other secret", Relay_Proof(QByteArray(32, 1), nonce, head, base, "packet", "manifest")}})
        EXPECT_FALSE(Relay_SameBytes(proof, c.proof)) << c.what;
    // Without a secret there is no proof at all, not one made with an empty key.
    EXPECT_TRUE(Relay_Proof(QByteArray(), nonce, head, base, "", "").isEmpty());
    EXPECT_TRUE(Relay_SameBytes(proof, Relay_Proof(secret, nonce, head, base, "packet", "manifest")));

    EXPECT_EQ(Relay_FromHex(Relay_Hex(nonce), 16), nonce);
    // This has the right 32 characters but two are not hex digits; the next has valid digits but
    // only enough for 15 bytes.
    EXPECT_TRUE(Relay_FromHex("zz" + QByteArray(30, '0'), 16).isEmpty());
    EXPECT_TRUE(Relay_FromHex(QByteArray(30, '0'), 16).isEmpty());
    EXPECT_EQ(Relay_NewNonce().size(), 16);
    EXPECT_NE(Relay_NewNonce(), Relay_NewNonce());
}
