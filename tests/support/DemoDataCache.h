#pragma once
// A generated shop kept on disk between benchmark runs: the first run
// generates into the account set and keeps a copy; later runs copy it back
// (SQLite's online backup, so a server holding the file open sees the new
// content). The copy is keyed by the scale and by the schema the account set
// had before generating, so a changed schema or scale generates afresh.
//
// Folder: $SHOPDESK_DEMO_CACHE, else the system's temporary folder.

#include "DemoData.h"

#include <string>

namespace demodata {

Counts generateCached(const std::string& databasePath, const Scale& scale);

}  // namespace demodata
