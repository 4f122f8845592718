#pragma once
// The FTP client of the relay mode: one login to the relay server shared by
// the whole program, and whole-file transfers on it. It runs libcurl's multi
// interface on the Qt event loop: every wait lets other events run, and a
// cleared Busy on link slot 0 or 1 ends the running operation at once.
//
// Only passive mode is used; data connections go to the control
// connection's peer, whatever address the server's PASV reply names. The
// login stays up between operations (one easy handle, its connection kept).
// FTPS (AUTH TLS, certificate and host checked) when section "Linux" of
// qmplay.ini has FtpTls=1 (FtpCaFile there names a PEM file of authorities
// to trust in place of the system's); plain FTP sends the password in the clear.
//
// Results of the command operations: 1 done, 2 the server refused a SIZE or
// DELE (no such file), 0 anything else (no answer, refusal, abort).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace qm::net {

// Largest retrieve into memory (packet and state files).
inline constexpr int64_t Ftp_BufferMax = 65547;

struct FtpAccount {
    QString host;
    int32_t port = 0;
    QString user;
    QString password;
    QString folder;
};

class FtpSession;

struct FtpState {
    QString Ftp_Host;
    int32_t Ftp_Port = 21;
    QString Ftp_User;
    QString Ftp_Password;
    QString Ftp_Folder;        // remote folder the operations work in (empty: the login's own)
    QString Ftp_HomeFolder;    // the folder the server names after the login
    int16_t Ftp_Ready = 0;     // 1 while a login stands
    QString Ftp_Command;       // the last command run ("SIZE", "RETR", "STOR", "DELE", "RNFR", "CONN")
    int16_t Ftp_Transfer = 0;  // 2 during a retrieve, 1 during a store, else 0
    int64_t Ftp_Size = 0;      // size of the current file (SIZE answer, or the local file uploaded)
    QByteArray Ftp_Buffer;     // the last retrieve into memory
    int64_t Ftp_Received = 0;  // bytes of the current retrieve so far
    QString Ftp_FileName;      // local path shown in the retrieve progress
    int32_t Ftp_LastCode = 0;  // the server's last reply code
    QString Ftp_LastReply;     // the server's last reply line
    bool Ftp_Tls = false;      // FTPS in force for the current login
    QString Ftp_CaFile;        // authorities trusted in place of the system's (FtpCaFile of "Linux")
    QString Ftp_ProgramName;   // names the relay password in the credential store; empty: by work mode
    std::unique_ptr<FtpSession> session;

    FtpState();
    ~FtpState();
};

FtpState &ftp();

// The default relay account: section "FtpDefault" of qmplay.ini (keys Host,
// Port, User, Password, Folder); empty unless configured.
FtpAccount Ftp_DefaultAccount();
// The program name the relay password is stored under: Ftp_ProgramName, or
// Net_PasswordProgram() (the running program's own).
QString Ftp_ProgramName();
// FtpTls of section "Linux" of qmplay.ini: true only for 1.
bool Ftp_TlsWanted();

// Logs in with the relay account of the network settings (in the receiver,
// the entry's own relay folder when its columns hold one; a blank password
// column takes the password of the credential store). True when the
// login stands; Net_Result and Net_Message hold the outcome.
bool QM_Net_FtpConnect(int entry);
// Drops the login (the next connect logs in anew).
void QM_Net_FtpClose();

// SIZE of a server file: 1 and Ftp_Size, 2 no such file, 0 otherwise.
int16_t QM_Net_FtpSize(const QString &name);
// DELE: 1 removed, 2 refused, 0 otherwise.
int16_t QM_Net_FtpDelete(const QString &name);
// RNFR/RNTO, over an existing file of the target name: 1 done, else 0.
int16_t QM_Net_FtpRename(const QString &from, const QString &to);

// Uploads folder + name as the server file name (or as `remote` when given:
// the progress still shows name); check 1 skips when the server copy has the
// same size.
bool QM_Net_FtpUpload(int16_t check, const QString &name, const QString &folder, const QString &remote = QString());
// Stores the first count bytes of the buffer (count 0: an empty file).
bool QM_NetZTimeClock_FtpPut(int32_t count, const QString &name, const QByteArray &bytes);
// Retrieves the server file into folder + name through a temporary file that
// replaces the local one only when all bytes came; check 1 skips when the
// local copy has the server's size.
bool QM_NetZTimeClock_FtpGet(int16_t check, const QString &name, const QString &folder);
// Retrieves a small server file into Ftp_Buffer (at most Ftp_BufferMax bytes;
// a larger file is refused).
bool QM_Net_FtpGetBuffer(const QString &name);

// The progress texts.
QString Ftp_ProgressText(const QString &name, int64_t done, int64_t size);

} // namespace qm::net
