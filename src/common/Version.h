#pragma once
// The program's version, as the build names it (the project's version).

namespace shopdesk {

const char* version();

}  // namespace shopdesk
