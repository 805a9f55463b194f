#pragma once
// A JSON answer's compact text made piece by piece, so that a large answer
// never stands in memory as one whole text beside its object: the arrays
// directly under the object (the rows of a query) are written an element at
// a time. The text is exactly QJsonDocument(object).toJson(Compact).

#include <QJsonObject>
#include <QStringList>
#include <cstdint>
#include <string>

namespace server {

class JsonPieces {
public:
    explicit JsonPieces(QJsonObject object);

    // The text's length in bytes. Counted by writing it out once, without
    // keeping it; stops counting past `atMost` (the result is then > atMost).
    std::uint64_t length(std::uint64_t atMost = ~std::uint64_t(0));
    // The whole text into `out` when it is at most `atMost` bytes; false
    // when it is longer (`out` then holds a part of it).
    bool text(std::string& out, std::uint64_t atMost);
    // Appends the next part of the text to `piece`, about `size` bytes
    // (more when one element is larger); false once all was given.
    bool next(std::string& piece, std::size_t size);
    // From the start again.
    void rewind();
    // Lets the object go (once the text was sent).
    void clear();

private:
    // Appends the text of the next element or key; false at the end.
    bool step(std::string& out);

    QJsonObject object_;
    QStringList keys_;
    int key_ = -1;      // -1: the opening brace not yet given
    int element_ = -1;  // within an array value: -1 before its opening bracket
    bool done_ = false;
};

}  // namespace server
