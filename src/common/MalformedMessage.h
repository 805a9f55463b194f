#pragma once
// A request or answer body without the form the protocol gives it: a key
// missing, or a value of the wrong kind. The server answers such a request
// with 400; the client takes such an answer as a failed call.

#include <stdexcept>
#include <string>

namespace shopdesk::protocol {

class MalformedMessage : public std::invalid_argument {
public:
    explicit MalformedMessage(const std::string& message, int item = -1)
        : std::invalid_argument(message), m_item(item) {}
    // The batch item the fault is in, -1 otherwise.
    int item() const { return m_item; }

private:
    int m_item;
};

}  // namespace shopdesk::protocol
