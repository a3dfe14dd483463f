#pragma once

#include <QString>

// The application's own folders, the plain XDG ones named after it: ~/.config/zelvano (the
// preferences), ~/.local/share/zelvano (the offline copies) and ~/.cache/zelvano (the pictures),
// or wherever XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME say.
namespace AppFolders {

[[nodiscard]] QString config();
[[nodiscard]] QString data();
[[nodiscard]] QString cache();

// Earlier versions kept each folder one level deeper, in a "zelvano" folder inside it
// (~/.config/zelvano/zelvano/preferences.json). Moves what such a folder holds up into the plain
// one, as long as the plain one holds nothing else yet: run once at start, before anything reads
// or writes the folders. What cannot be moved stays where it is, reported with one line.
void moveFormerLayout();

} // namespace AppFolders
