/*
 * Splits quoted-field bytes into lines of decoded strings, builds such lines from strings, and
 * loads the bytes from disk. The path in runs from readAll through parse, which cuts the raw ANSI
 * bytes first and decodes each field afterwards; line takes the opposite path. Nothing is kept
 * between calls.
 */
#include "mainwin/fieldfile.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "services/filemsg.h"
#include "services/textproc.h"

namespace qm::fieldfile {

namespace {

QString decode(const QByteArray &raw)
{
    // Runs on a field already cut out, so a quote restored here can't be taken for a delimiter.
    QString text = cp::fromAnsi(raw);
    QM_Program_Quote_Escape(text, 1);
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

Parsed parse(const QByteArray &bytes)
{
    Parsed out;
    const qsizetype n = bytes.size();
    qsizetype p = 0;
    while (p < n) {
        // Each pass builds one line. A blank line gives one empty field, and a comma as the last
        // byte adds an empty field after it.
        QStringList fields;
        bool lineDone = false;
        while (!lineDone) {
            while (p < n && isBlank(bytes.at(p)))
                ++p;
            QByteArray raw;
            if (p < n && bytes.at(p) == '"') {
                const qsizetype close = bytes.indexOf('"', p + 1);
                if (close < 0) {
                    // The fields already gathered for this line are dropped with the open one,
                    // because only finished lines reach out.lines.
                    out.truncated = true;
                    return out;
                }
                raw = bytes.mid(p + 1, close - p - 1);
                p = close + 1;
                while (p < n && bytes.at(p) != ',' && bytes.at(p) != '\r' && bytes.at(p) != '\n')
                    ++p;
            } else {
                const qsizetype start = p;
                while (p < n && bytes.at(p) != ',' && bytes.at(p) != '\r' && bytes.at(p) != '\n')
                    ++p;
                raw = bytes.mid(start, p - start);
                while (!raw.isEmpty() && isBlank(raw.back()))
                    raw.chop(1);
            }
            fields.append(decode(raw));
            if (p >= n) {
                lineDone = true;
            } else if (bytes.at(p) == ',') {
                ++p;
            } else {
                // CR LF, a lone CR and a lone LF each end one line.
                if (bytes.at(p) == '\r')
                    ++p;
                if (p < n && bytes.at(p) == '\n')
                    ++p;
                lineDone = true;
            }
        }
        out.lines.append(fields);
    }
    return out;
}

QByteArray line(const QStringList &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        QString text = fields.at(i);
        // Escaping comes before encoding and quoting, so the only quotes written are the
        // delimiters parse looks for.
        QM_Program_Quote_Escape(text, 0);
        out += '"';
        out += cp::toAnsi(text);
        out += '"';
    }
    out += "\r\n";
    return out;
}

ReadStatus readAll(const QString &path, QByteArray &bytes, QString &error)
{
    // On Ok the error text is left as the caller passed it.
    const file::Result r = file::readRegular(path, MaxFileBytes, bytes);
    switch (r.status) {
    case file::Status::Ok:
        return ReadStatus::Ok;
    case file::Status::Missing:
        error = QStringLiteral("File not found");
        return ReadStatus::Missing;
    case file::Status::TooLarge:
        error = QM_File_ErrorText(r, MaxFileBytes);
        return ReadStatus::TooLarge;
    case file::Status::NotRegular:
    case file::Status::Unreadable:
        break;
    }
    error = QM_File_ErrorText(r, MaxFileBytes);
    return ReadStatus::Unreadable;
}

} // namespace qm::fieldfile
