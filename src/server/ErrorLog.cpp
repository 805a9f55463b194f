/*
 * Writes one line per failed request to stderr and, when a path is given, to a size-bounded file
 * that is rotated into numbered copies. write() clips the message, limits the lines per second and
 * stamps each line in UTC. outline() and maskLiterals() reduce a request body to a few keys and a
 * statement whose literal values are replaced by '?'. A mutex guards the rate counters and the
 * file.
 */
#include "ErrorLog.h"

#include "CrashLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstdio>

namespace server {

namespace {
constexpr std::size_t kMaxMessage = 300;
constexpr std::size_t kMaxStatement = 120;
}  // namespace

ErrorLog::ErrorLog(std::string path, std::size_t maxBytes, int keepFiles, int linesPerSecond)
    : path_(std::move(path)), maxBytes_(maxBytes), keepFiles_(keepFiles), linesPerSecond_(linesPerSecond) {
    if (path_.empty()) return;
    file_.open(path_, std::ios::app);
    // The size starts from what the file already holds, so rotation also counts lines written
    // before this run.
    size_ = std::size_t(QFile(QString::fromStdString(path_)).size());
}

// Example: "WHERE BH='A''B' AND N=12.5" becomes "WHERE BH=? AND N=?". The doubled quote stays
// inside the literal, and 12.5 is one number because dots are taken along with the digits.
std::string ErrorLog::maskLiterals(const std::string& sql, std::size_t maxChars) {
    std::string out;
    for (std::size_t i = 0; i < sql.size() && out.size() < maxChars;) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '#') {
            std::size_t end = i + 1;
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (c != '#' && end + 1 < sql.size() && sql[end + 1] == c) {
                        end += 2;  // a doubled quote inside the literal
                        continue;
                    }
                    break;
                }
                ++end;
            }
            out += '?';
            // An unclosed literal runs to the end of the text, which leaves i past the end and
            // stops the loop.
            i = end + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) &&
                   (out.empty() || !(std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_'))) {
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
            // Only a digit that starts a token is masked; a digit right after a letter, digit or
            // underscore belongs to a name such as HP2 and is copied as is.
            out += '?';
        } else {
            out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
            ++i;
        }
    }
    if (out.size() >= maxChars) out += "...";
    return out;
}

// Shows only the listed keys (each cut to 40 characters), the masked statement and the sizes of
// items and changes. A body with none of these shows its byte count instead.
std::string ErrorLog::outline(const std::string& body) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    std::string out;
    for (const char* key : {"provider", "name", "account", "cursor", "key", "AccountNo"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty())
            out += std::string(key) + "=" + v.toString().left(40).toStdString() + " ";
    }
    const QString sql = o.value(QStringLiteral("sql")).toString();
    if (!sql.isEmpty()) out += "sql=" + maskLiterals(sql.toStdString(), kMaxStatement) + " ";
    if (o.contains(QStringLiteral("items")))
        out += "items=" + std::to_string(o.value(QStringLiteral("items")).toArray().size()) + " ";
    if (o.contains(QStringLiteral("changes")))
        out += "changes=" + std::to_string(o.value(QStringLiteral("changes")).toArray().size()) + " ";
    if (out.empty()) out = "(" + std::to_string(body.size()) + " bytes)";
    else out.pop_back();
    return out;
}

void ErrorLog::write(int status, const std::string& path, const std::string& message, const std::string& outline) {
    std::string shown = message.size() > kMaxMessage ? message.substr(0, kMaxMessage) + "..." : message;
    for (char& c : shown)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Counts are kept per one-second window. The note on suppressed lines is written by the first
    // call after the window ends: with a limit of 20 and 25 failures in one second, 20 lines are
    // written and then "(5 more failures ...)".
    if (now - windowStart_ >= std::chrono::seconds(1)) {
        if (suppressed_ > 0)
            append(stamp + " (" + std::to_string(suppressed_) + " more failures in the last second not logged)\n");
        windowStart_ = now;
        linesInWindow_ = 0;
        suppressed_ = 0;
    }
    if (linesInWindow_ >= linesPerSecond_) {
        ++suppressed_;
        return;
    }
    ++linesInWindow_;
    append(stamp + " " + std::to_string(status) + " " + path + ": " + shown + " | " + outline + "\n");
}

void ErrorLog::append(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    if (path_.empty()) return;
    // Rotation happens before a line would push the file past maxBytes_, so each file stays within
    // that size unless a single line is larger.
    if (size_ + line.size() > maxBytes_) rotate();
    file_ << line;
    file_.flush();
    size_ += line.size();
}

// server.log -> server.log.1 -> ... -> server.log.<keep>, the oldest dropped.
void ErrorLog::rotate() {
    // With keepFiles_ 3, .3 is removed, .2 becomes .3, .1 becomes .2, and the live file becomes .1
    // before a new empty one is opened.
    file_.close();
    const QString base = QString::fromStdString(path_);
    QFile::remove(base + QLatin1Char('.') + QString::number(keepFiles_));
    for (int i = keepFiles_ - 1; i >= 1; --i)
        QFile::rename(base + QLatin1Char('.') + QString::number(i), base + QLatin1Char('.') + QString::number(i + 1));
    QFile::rename(base, base + QStringLiteral(".1"));
    file_.open(path_, std::ios::trunc);
    size_ = 0;
    crashlog::follow(path_);  // a fatal signal's line goes to the new file too
}

}  // namespace server
