#pragma once
// What a provider runs when the client opens it without command text.

#include <string>

namespace server {

// The provider's own Jet query: the rows of its table plus the joined columns
// it adds (the parent's name of tree tables, the group's department name).
// Empty when the name does not follow the p<Table> pattern.
std::string ownQuery(const std::string& provider);

// The account list provider answers from the server's registry.
bool isAccountListProvider(const std::string& provider);

}  // namespace server
