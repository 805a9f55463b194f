#include "Version.h"

namespace shopdesk {

const char* version() { return SHOPDESK_VERSION; }

}  // namespace shopdesk
