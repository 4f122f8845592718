/*
 * Checks signature verification with in-process signatures from a test signer and with files
 * signed by the external minisign tool. One table passes good signatures and damaged or mismatched
 * inputs through key reading and then verification, and expects an exact verdict for each row. A
 * second table checks the plain text rule that ties a trusted comment to a file name and a pair of
 * marks, without any cryptography. The last test joins the two: the named check must report both a
 * bad signature and a valid signature made for another file.
 */
#include "admin/minisig.h"
#include "admin/tests/update_signer.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::admin;
using qm::admin::test::Signer;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

// Flips one bit of the base64 line `line` (0-based) of a signature file.
QByteArray flipInLine(const QByteArray &sigFile, int line, int byteIndex)
{
    QList<QByteArray> ls = sigFile.split('\n');
    QByteArray raw = QByteArray::fromBase64(ls[line]);
    // XOR with 1 changes the byte whatever it was and keeps the length, so the line still decodes
    // and the refusal comes from the signature check, not from parsing.
    raw[byteIndex] = char(raw[byteIndex] ^ 1);
    ls[line] = raw.toBase64();
    return ls.join('\n');
}

} // namespace

TEST(Minisig, CasesFromLibsodium)
{
    // Two signers built with the same letter share a key id but not a key. That separates
    // WrongKey, where the ids differ, from BadSignature, where the id fits but the check fails.
    const Signer good('A'), other('B'), sameIdOther('A');
    const QByteArray data = "archive bytes\x00\x01\xff" + QByteArray(70000, 'x');
    const QByteArray trusted = Minisign_TrustedFor("eqmplay.rar", 7, 12);
    const QByteArray sig = good.sign(data, trusted);
    QByteArray legacy = good.sign(data, trusted, false);
    QByteArray retrusted = sig;
    // Only the comment text changes. The signature over the data still holds, so the verdict must
    // be BadTrusted and not BadSignature.
    retrusted.replace("marks=7/12", "marks=8/12");
    QByteArray ed = sig;

    struct Case {
        const char *name;
        QByteArray data, sig, key;
        MinisignCheck want;
    } cases[] = {
        {"good prehashed", data, sig, good.publicKey(), MinisignCheck::Good},
        {"good legacy", data, legacy, good.publicKey(), MinisignCheck::Good},
        {"key line alone", data, sig, good.publicKey().split('\n')[1], MinisignCheck::Good},
        {"tampered data", data + "!", sig, good.publicKey(), MinisignCheck::BadSignature},
        {"empty data", QByteArray(), sig, good.publicKey(), MinisignCheck::BadSignature},
        {"signature bit", data, flipInLine(sig, 1, 20), good.publicKey(), MinisignCheck::BadSignature},
        {"key id differs", data, sig, other.publicKey(), MinisignCheck::WrongKey},
        {"same id other key", data, sig, sameIdOther.publicKey(), MinisignCheck::BadSignature},
        {"trusted comment changed", data, retrusted, good.publicKey(), MinisignCheck::BadTrusted},
        {"global bit", data, flipInLine(sig, 3, 5), good.publicKey(), MinisignCheck::BadTrusted},
        {"no signature", data, QByteArray(), good.publicKey(), MinisignCheck::BadSigFile},
        {"three lines", data, sig.left(sig.lastIndexOf('\n', sig.size() - 2)), good.publicKey(),
         MinisignCheck::BadSigFile},
        {"not base64", data, QByteArray(sig).replace(30, 1, "*"), good.publicKey(), MinisignCheck::BadSigFile},
        {"other algorithm", data, QByteArray(sig).replace(24, 1, "A"), good.publicKey(),
         MinisignCheck::BadSigFile},
        {"huge", data, sig + QByteArray(Minisign_MaxSigBytes, 'a'), good.publicKey(), MinisignCheck::BadSigFile},
        {"no key", data, sig, QByteArray(), MinisignCheck::BadKey},
        {"short key", data, sig, "RWQ=", MinisignCheck::BadKey},
    };
    for (const Case &c : cases) {
        QByteArray got;
        // The key text is not checked here: an unreadable or short key passes through
        // Minisign_ReadKey and must come out of the verification as BadKey.
        EXPECT_EQ(Minisign_Verify(c.data, c.sig, Minisign_ReadKey(c.key), &got), c.want) << c.name;
        if (c.want == MinisignCheck::Good) {
            EXPECT_EQ(got, trusted) << c.name;
        }
    }
}

// Marks of -1/-1 ask for a file without marks. With 7/12 asked, "marks=6/3" fails although the
// name fits, and a repeated file= or marks= entry fails even when its first value is right.
TEST(Minisig, TrustedCommentNamesFileAndMarks)
{
    struct Case {
        const char *name;
        QByteArray trusted;
        QString file;
        int mark, markUpdate;
        bool want;
    } cases[] = {
        {"text named", "file=qmplay_update.txt", "qmplay_update.txt", -1, -1, true},
        {"timestamp beside", "timestamp:1 file=qmplay_update.txt", "qmplay_update.txt", -1, -1, true},
        {"other file", "file=eqmplay.rar", "qmplay_update.txt", -1, -1, false},
        {"prefix of name", "file=qmplay_update.txt.bak", "qmplay_update.txt", -1, -1, false},
        {"two files", "file=qmplay_update.txt file=x", "qmplay_update.txt", -1, -1, false},
        {"archive marks", "file=eqmplay.rar marks=7/12", "eqmplay.rar", 7, 12, true},
        {"old archive replayed", "file=eqmplay.rar marks=6/3", "eqmplay.rar", 7, 12, false},
        {"archive without marks", "file=eqmplay.rar", "eqmplay.rar", 7, 12, false},
        {"two marks", "file=eqmplay.rar marks=7/12 marks=6/3", "eqmplay.rar", 7, 12, false},
        {"empty", "", "eqmplay.rar", -1, -1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Minisign_TrustedNames(c.trusted, c.file, c.mark, c.markUpdate), c.want) << c.name;
}

// Files signed by the minisign tool itself read and check the same way.
TEST(Minisig, FilesSignedByMinisignTool)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // The working directory is the temporary folder, so the bare file names below resolve there. A
    // failed expectation does not end the test; the ASSERTs on the keys that were read do.
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(d);
        p.start(QStringLiteral("minisign"), args);
        EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // -W makes the key pair without a password, so the tool does not stop to ask for one.
    run({"-G", "-W", "-p", "a.pub", "-s", "a.key"});
    run({"-G", "-W", "-p", "b.pub", "-s", "b.key"});
    const QByteArray data = QByteArray(100000, 'z') + "end";
    writeFile(d + "/eqmplay.rar", data);
    run({"-S", "-s", "a.key", "-m", "eqmplay.rar", "-t", "file=eqmplay.rar marks=3/4"});
    const QByteArray sig = readFile(d + "/eqmplay.rar.minisig");
    const MinisignKey a = Minisign_ReadKey(readFile(d + "/a.pub"));
    const MinisignKey b = Minisign_ReadKey(readFile(d + "/b.pub"));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(Minisign_VerifyNamed(data, sig, a, "eqmplay.rar", 3, 4), MinisignCheck::Good);
    // The comment was signed with marks 3/4, so 3/5 is refused as WrongFile although the signature
    // itself is good. Changed data and a foreign key keep their own verdicts even with the right
    // name and marks.
    EXPECT_EQ(Minisign_VerifyNamed(data, sig, a, "eqmplay.rar", 3, 5), MinisignCheck::WrongFile);
    EXPECT_EQ(Minisign_VerifyNamed(data, sig, a, "qmplay.rar", 3, 4), MinisignCheck::WrongFile);
    EXPECT_EQ(Minisign_VerifyNamed(data + "x", sig, a, "eqmplay.rar", 3, 4), MinisignCheck::BadSignature);
    EXPECT_EQ(Minisign_VerifyNamed(data, sig, b, "eqmplay.rar", 3, 4), MinisignCheck::WrongKey);
}
