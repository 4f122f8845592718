#pragma once
// FTP servers for the FTP client's tests and benchmark, started on
// 127.0.0.1 at a free port: pyftpdlib (the script beside this file) with one
// account, or vsftpd as the user running the test. vsftpd without root
// (run_as_launching_user) cannot check local users' passwords and cannot
// chroot, so it serves anonymous logins only, on the folder given.
#include "tests/support/ports.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace qm::net::ftptest {

// Starts the pyftpdlib server script; the port, or 0 with the reason in error.
inline int startPyftpdlib(QProcess &proc, const QString &script, const QString &folder, const QString &user,
                          const QString &password, const QString &certificate, QString &error)
{
    QStringList args{script, folder, user, password};
    if (!certificate.isEmpty())
        args << certificate;
    proc.setProgram(QStringLiteral("/usr/bin/python3"));
    proc.setArguments(args);
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start();
    if (!proc.waitForStarted(10000)) {
        error = QStringLiteral("python3 did not start");
        return 0;
    }
    QByteArray first;
    while (!first.contains('\n') && proc.state() == QProcess::Running) {
        proc.waitForReadyRead(20000);
        first += proc.readAllStandardOutput();
        if (first.isEmpty() && proc.state() != QProcess::Running)
            break;
    }
    const int port = first.trimmed().toInt();
    if (port <= 0)
        error = QStringLiteral("the FTP test server did not start (python3-pyftpdlib missing?): ") +
                QString::fromLocal8Bit(proc.readAllStandardError());
    return port > 0 ? port : 0;
}

// Starts vsftpd on folder (uploads, renames and deletes allowed) with a
// configuration written into confDir; the port, or 0 with the reason.
inline int startVsftpd(QProcess &proc, const QString &folder, const QString &confDir, QString &error)
{
    const QString binary = QStringLiteral("/usr/sbin/vsftpd");
    if (!QFileInfo(binary).isExecutable()) {
        error = QStringLiteral("vsftpd is not installed");
        return 0;
    }
    const QString empty = confDir + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const struct passwd *pw = ::getpwuid(::getuid());
    const QString name = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = qm::test::reservePort();
        if (port == 0) {
            error = QStringLiteral("no free port");
            return 0;
        }
        const QString conf = confDir + QStringLiteral("/vsftpd.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = conf + QStringLiteral(": ") + f.errorString();
            return 0;
        }
        f.write(QStringLiteral(
                    "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                    "run_as_launching_user=YES\nftp_username=%2\nanonymous_enable=YES\nlocal_enable=NO\n"
                    "no_anon_password=YES\nanon_root=%3\nwrite_enable=YES\nanon_upload_enable=YES\n"
                    "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_umask=022\n"
                    "pasv_enable=YES\nport_enable=NO\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                    "xferlog_enable=NO\nsecure_chroot_dir=%4\nmax_per_ip=0\nmax_clients=0\n")
                    .arg(port)
                    .arg(name, folder, empty)
                    .toUtf8());
        f.close();
        proc.setProgram(binary);
        proc.setArguments({conf});
        proc.setProcessChannelMode(QProcess::MergedChannels);
        proc.start();
        if (!proc.waitForStarted(10000)) {
            error = QStringLiteral("vsftpd did not start");
            return 0;
        }
        for (int i = 0; i < 200 && proc.state() == QProcess::Running; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (s.waitForConnected(200) && s.waitForReadyRead(2000) && s.readAll().startsWith("220"))
                return port;
            QThread::msleep(50);
        }
        error = QStringLiteral("vsftpd did not answer: ") + QString::fromLocal8Bit(proc.readAll());
        proc.kill();
        proc.waitForFinished(5000);
    }
    return 0;
}

} // namespace qm::net::ftptest
