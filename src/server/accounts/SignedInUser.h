#pragma once
// The user a sign-in token stands for.

#include <string>

namespace server {

struct SignedInUser {
    std::string account;  // the account set the token is good for
    int userId = 0;
    std::string userCode;
    std::string userName;
    std::string group;        // AppUser.gName: the key of the group's rights
    bool sys = false;         // the built-in administrator
    std::string workstation;  // the computer name given at sign-in
    // Tells the password of the sign-in from a later one (SignIns::passwordMark);
    // kept only by a store that outlives the process.
    std::string passwordMark;
};

}  // namespace server
