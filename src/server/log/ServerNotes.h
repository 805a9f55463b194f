#pragma once
// Lines of the server's own about long work it does unasked (an account set
// brought up to date at its opening): to the server's log once the program
// names it, to standard error before that and in tools.

#include <functional>
#include <string>

namespace server {

void setServerNotes(std::function<void(const std::string&)> sink);
void serverNote(const std::string& text);

}  // namespace server
