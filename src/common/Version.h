#pragma once
// The program's version, as the build names it (the project's version).

namespace shopdesk {

const char* version();

// The oldest client version the server signs in ("1.3"): older clients
// do not send what the server now relies on.
const char* minimumClientVersion();

// Whether the dotted version `version` ("1.2", "1.10.1") is older than
// `than`; a text that is no version counts as older than any.
bool versionOlder(const char* version, const char* than);

}  // namespace shopdesk
