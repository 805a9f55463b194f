/*
 * Produces an object's compact JSON text in small steps. Each call to step emits one group: the
 * opening brace, one key with its scalar value, one key with an array's opening bracket, one array
 * element, a closing bracket, or the closing brace. length and text run step over the whole text
 * and rewind before and after, so calling them resets any position that next has reached. next is
 * the streaming path and continues from where it last stopped.
 */
#include "JsonPieces.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace server {

namespace {

void append(std::string& out, const QByteArray& bytes, qsizetype from, qsizetype length) {
    out.append(bytes.constData() + from, std::size_t(length));
}

// A value's text as Qt writes it inside a document.
void appendValue(std::string& out, const QJsonValue& value) {
    // Wrapped in an array of one, then the brackets taken off.
    const QByteArray text = value.isObject()  ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Objects and arrays form documents of their own and are kept whole. A scalar, key strings
    // included, is written as "[v]" and the two brackets are cut off, so ["id"] gives "id" with
    // its quotes.
    if (value.isObject() || value.isArray())
        append(out, text, 0, text.size());
    else
        append(out, text, 1, text.size() - 2);
}

}  // namespace

JsonPieces::JsonPieces(QJsonObject object) : object_(std::move(object)), keys_(object_.keys()) {}

void JsonPieces::rewind() {
    key_ = -1;
    element_ = -1;
    done_ = false;
}

// After clear, step gives nothing; a later rewind starts over on the emptied object and yields
// "{}".
void JsonPieces::clear() {
    object_ = QJsonObject();
    keys_.clear();
    done_ = true;
}

bool JsonPieces::step(std::string& out) {
    if (done_) return false;
    if (key_ < 0) {
        out += '{';
        key_ = 0;
        return true;
    }
    if (key_ >= keys_.size()) {
        out += '}';
        done_ = true;
        return true;
    }
    const QJsonValue value = object_.value(keys_[key_]);
    if (element_ < 0) {
        if (key_ > 0) out += ',';
        appendValue(out, QJsonValue(keys_[key_]));
        out += ':';
        if (!value.isArray()) {
            appendValue(out, value);
            ++key_;
            return true;
        }
        out += '[';
        element_ = 0;
        return true;
    }
    const QJsonArray array = value.toArray();
    if (element_ >= array.size()) {
        out += ']';
        element_ = -1;
        ++key_;
        return true;
    }
    if (element_ > 0) out += ',';
    appendValue(out, array.at(element_));
    ++element_;
    return true;
}

// Stops once the count exceeds atMost, so with atMost 10 and pieces of 1, 8 and 5 bytes it returns
// 14.
std::uint64_t JsonPieces::length(std::uint64_t atMost) {
    rewind();
    std::uint64_t total = 0;
    std::string part;
    while (total <= atMost) {
        part.clear();
        if (!step(part)) break;
        total += part.size();
    }
    rewind();
    return total;
}

bool JsonPieces::text(std::string& out, std::uint64_t atMost) {
    rewind();
    out.clear();
    bool whole = true;
    while (whole && step(out)) whole = out.size() <= atMost;
    rewind();
    return whole;
}

// Only whole steps are taken, so a piece can exceed size by up to one step; with size 0 nothing is
// appended and the result is false.
bool JsonPieces::next(std::string& piece, std::size_t size) {
    const std::size_t start = piece.size();
    while (piece.size() - start < size && step(piece)) {}
    return piece.size() > start;
}

}  // namespace server
