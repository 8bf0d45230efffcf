#pragma once
// The folders the program works in, and finding files whose names the
// system gives in mixed case.
#include <optional>
#include <string>
#include <vector>

namespace basic {

// The folder of the running executable.
std::string ProgramFolder();

// The user's home folder: $HOME, else the account's folder, else the
// temporary folder (never the current folder).
std::string HomeFolder();

// The temporary folder: the environment's TEMP ("Temp" and "temp" count as
// TEMP), else TMP, else TMPDIR, else the system's temporary folder; never the
// program folder, which an ordinary user may not write. No separator at the
// end (unless the variable gives one).
std::string CarpetaTemporal();

// Where the program's own files go (BASES.TXT, the INI file, logs): the
// program folder when it can be written, else $XDG_DATA_HOME/utbovrix
// (~/.local/share/utbovrix by default), created when missing.
std::string DataFolder();
// Pins the data folder (tests); "" restores the rule above.
void SetDataFolder(std::string path);

// `name` in `folder`: the exact name when it exists, else an entry whose name
// matches it case-insensitively (the first in byte order when several do);
// nullopt when neither exists.
// The result is the full path.
std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name);
// The first of `names` that FindFileNoCase finds in `folder`, looking
// through the folder at most once.
std::optional<std::string> FindFirstFileNoCase(const std::string& folder,
                                               const std::vector<std::string>& names);

// `folder` and `name` joined with exactly one "/" between them; `name` alone
// when `folder` is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace basic
