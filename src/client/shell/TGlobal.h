#pragma once
// The rights object now lives in rights/; this name stays for code not yet moved.
#include "rights/TGlobal.h"
