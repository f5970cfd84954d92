// The editor files a command names, each reached through the store: loaded,
// and saved with its checks when its record changed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "report.h"
#include "store/store.h"

namespace vokconf {

// A file only read (shown, compared, copied from) is opened read-only: it may
// be one the user cannot write, or on a read-only disk. A dry run opens it
// read-only too (on an overlay filesystem an open for writing copies the
// file up), yet refuses as the change would.
enum class Use { Read, Change, DryRun };

// Loads the file, or reports why not: 4 when it cannot be opened or read, 2
// when it holds no record.
bool Load(const std::string& path, store::LoadedFile& file, Report& report, Use use, const char* nameKey = "file");

// Loads each file, changes its record and saves it when it changed. `changed`
// is set when any file changed (or would).
void ChangeFiles(const std::vector<std::string>& paths, bool dryRun, Report& report, bool& changed,
                 const std::function<void(config::ConfigRecord&)>& change);

// Loads each file only to read it and says, as ChangeFiles would, how the
// change would change it. `differ` is set when any file would change.
void CompareFiles(const std::vector<std::string>& paths, Report& report, bool& differ,
                  const std::function<void(config::ConfigRecord&)>& change);

// The name in the TOML's comment, the same bytes in every locale (a text
// kept under version control): a UTF-8 name as it is, as any TOML parser
// wants; a control character or a byte of no UTF-8 character as '?'.
std::string CommentName(const std::string& path);

}  // namespace vokconf
