/*
 * Builds the server log: each line goes to standard error and, when a path was given, is appended
 * to a file that is rotated before the next line would pass maxBytes_. write() lets at most
 * linesPerSecond_ request failures through per one-second window and reports how many it held back
 * when a later write opens the next window; note() is never thinned. Both take mutex_ before
 * append(), so the counters, size_ and rotation change under that one lock. The static helpers
 * work on a request body alone, building the outline and the list of values scrub() hides.
 */
#include "ErrorLog.h"

#include "CrashLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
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
    // size_ starts from what the file already holds, so appends from earlier runs count toward the
    // rotation limit.
    size_ = std::size_t(QFile(QString::fromStdString(path_)).size());
}

std::string ErrorLog::maskLiterals(const std::string& sql, std::size_t maxChars) {
    std::string out;
    // A quoted or #-delimited literal becomes one "?" (a doubled quote stays inside it). A digit
    // starts a number only when the output does not end in a letter, digit or underscore, so names
    // like T12 keep their digits. The number runs through letters and dots, so 12.5 or 1e3 is one
    // "?". Example: "a='O''Brien' AND b=12.5" gives "a=? AND b=?".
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
            // An unclosed literal leaves end at sql.size(), so i passes the end and the loop
            // stops.
            i = end + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) &&
                   (out.empty() || !(std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_'))) {
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
            out += '?';
        } else {
            out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
            ++i;
        }
    }
    // Output that reaches maxChars gets "..." even when the statement ended exactly there.
    if (out.size() >= maxChars) out += "...";
    return out;
}

std::string ErrorLog::outline(const std::string& body) {
    // A body that is not a JSON object gives an empty object here, so the outline falls back to
    // the byte count.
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
    // pop_back drops the space left after the last field.
    if (out.empty())
        out = "(" + std::to_string(body.size()) + " bytes)";
    else
        out.pop_back();
    return out;
}

namespace {

// Once any enclosing key contains "password" in any case, every non-empty string below it is
// collected, array elements included; numbers and booleans never are.
void collectPasswords(const QJsonValue& value, bool named, std::vector<std::string>& out) {
    if (value.isString()) {
        if (named && !value.toString().isEmpty()) out.push_back(value.toString().toStdString());
    } else if (value.isArray()) {
        for (const QJsonValue& v : value.toArray()) collectPasswords(v, named, out);
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            collectPasswords(it.value(), named || it.key().contains(QLatin1String("password"), Qt::CaseInsensitive),
                             out);
    }
}

// The quoted text values of a statement, with and without their quotes.
void collectLiterals(const std::string& sql, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char q = sql[i];
        if (q != '\'' && q != '"') continue;
        std::size_t end = i + 1;
        // The scan stops at a quote not followed by another and steps over doubled ones. Example:
        // 'ab''c' yields the quoted text and the inner ab''c, which keeps its doubled quote.
        while (end < sql.size() && !(sql[end] == q && !(end + 1 < sql.size() && sql[end + 1] == q)))
            end += sql[end] == q ? 2 : 1;
        const std::string inner = sql.substr(i + 1, std::min(end, sql.size()) - i - 1);
        out.push_back(sql.substr(i, std::min(end + 1, sql.size()) - i));
        // A value of one or two letters says little, and replacing it would garble the message.
        if (inner.size() >= 3) out.push_back(inner);
        // The loop's ++i then moves past the closing quote.
        i = end;
    }
}

}  // namespace

std::vector<std::string> ErrorLog::secretsOf(const std::string& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    std::vector<std::string> secrets;
    // A top-level scalar or unparsable body is read as an empty object, which yields no secrets.
    collectPasswords(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), false, secrets);
    const QString sql = doc.object().value(QStringLiteral("sql")).toString();
    if (!sql.isEmpty()) collectLiterals(sql.toStdString(), secrets);
    // Longest first, so that a value inside another is not left half shown.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return secrets;
}

std::string ErrorLog::scrub(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        // The search resumes after the inserted "***", so the replacement text is not scanned
        // again; "abcabc" with secret "abc" becomes "******".
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

void ErrorLog::note(const std::string& text) {
    std::string shown = text;
    // Line breaks become spaces, so each entry stays on one log line.
    for (char& c : shown)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    std::lock_guard lock(mutex_);
    append(stamp + " " + shown + "\n");
}

void ErrorLog::write(int status, const std::string& path, const std::string& message, const std::string& outline) {
    // Only the message is cut (to kMaxMessage characters plus "..."); path and outline are written
    // whole.
    std::string shown = message.size() > kMaxMessage ? message.substr(0, kMaxMessage) + "..." : message;
    for (char& c : shown)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The default windowStart_ lies far in the past, so the first write opens a window. The
    // held-back count appears only when a later write opens a new window, and that line itself is
    // not counted.
    if (now - windowStart_ >= std::chrono::seconds(1)) {
        if (suppressed_ > 0)
            append(stamp + " (" + std::to_string(suppressed_) + " more failures in the last second not logged)\n");
        windowStart_ = now;
        linesInWindow_ = 0;
        suppressed_ = 0;
    }
    // With linesPerSecond_ 20, the 21st failure inside one window is only counted.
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
    // Rotation happens before the write, so a line is never split between two files.
    if (size_ + line.size() > maxBytes_) rotate();
    file_ << line;
    file_.flush();
    size_ += line.size();
}

// server.log -> server.log.1 -> ... -> server.log.<keep>, the oldest dropped.
void ErrorLog::rotate() {
    file_.close();
    const QString base = QString::fromStdString(path_);
    QFile::remove(base + QLatin1Char('.') + QString::number(keepFiles_));
    for (int i = keepFiles_ - 1; i >= 1; --i)
        QFile::rename(base + QLatin1Char('.') + QString::number(i), base + QLatin1Char('.') + QString::number(i + 1));
    QFile::rename(base, base + QStringLiteral(".1"));
    // trunc starts an empty live file, matching size_ 0.
    file_.open(path_, std::ios::trunc);
    size_ = 0;
    crashlog::follow(path_);  // a fatal signal's line goes to the new file too
}

}  // namespace server
