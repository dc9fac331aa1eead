// Games in folders the player cannot write: what a script writes inside its start
// script's folder tree goes to a folder of that game's own instead (the path
// resolver, paths.h, sends writes there and looks there first for reads).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace paths {

struct SaveFolder {
  std::string chosen;      // --save-dir: every write inside the game's tree goes there
  std::string gameFolder;  // the start script's folder, absolute and lexically normal
  std::string folder;      // where redirected files go
  // The game's folders under their former names that were not moved to `folder`,
  // in name order: read after it, never written.
  std::vector<std::string> former;
};

// The per-game folder's name for a game folder's absolute path: the path with a "/"
// at its end, each "/" but the first as "-" and every other byte outside [A-Za-z0-9._]
// and non-ASCII as %XX, so that two paths never share a name; a very long one is cut
// and ends in "~" and a hash. Every start script of the folder shares it.
std::string SaveFolderName(const std::string& gameFolder);
// The name the folder had when it was named after the start script's path (written
// the same way, without the "/" at its end, so it never ends in "-").
std::string FormerSaveFolderName(const std::string& startScript);

// $XDG_DATA_HOME/quorel (~/.local/share/quorel when unset or not absolute).
std::string SaveFolderRoot();

// Sets the folders up for a start script; an empty one redirects nothing. When the
// game's folder does not exist yet, a folder under a former name becomes it (the start
// script's own first, else the first in name order); the others are kept in `former`.
void PrepareSaveFolder(SaveFolder& save, const std::string& startScript);

// The path of the file `host` below the game's folder, lexically normal; empty when
// it lies elsewhere or names a folder.
std::string GameRelative(const SaveFolder& save, const std::string& host);

// Whether a write of `host`, a file in the game's tree, goes to the save folder: a
// folder was chosen, or the player cannot write the file or its folder (a file is
// replaced by a new one made in its folder).
bool WriteRedirected(const SaveFolder& save, const std::string& host);

// The place in the save folder for the game-relative path, with its folders made;
// nothing (and one line on standard error naming the folder) when they cannot be
// made or would lead out of the save folder.
std::optional<std::string> SavePlace(const SaveFolder& save, const std::string& relative);

// Whether the folder of `host` really lies in the save folder (no link leads out).
bool InSaveFolder(const SaveFolder& save, const std::string& host);
// The same for the folders under former names.
bool InFormerFolder(const SaveFolder& save, const std::string& host);

}  // namespace paths
