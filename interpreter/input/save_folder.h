// Games in folders the player cannot write: what a script writes inside its start
// script's folder tree goes to a folder of that game's own instead, and reading the
// same name finds the written copy first.
#pragma once
#include <string>

namespace quorel {

struct SaveFolder {
  std::string chosen;      // --save-dir: every write inside the game's tree goes there
  std::string gameFolder;  // the start script's folder, absolute and lexically normal
  std::string folder;      // where redirected files go
};

// The per-game folder's name for a start script's absolute path: the path with each
// "/" as "-" and every other byte outside [A-Za-z0-9._] and non-ASCII as %XX, so that
// two paths never share a name; a very long one is cut and ends in "~" and a hash.
std::string SaveFolderName(const std::string& startScript);

// $XDG_DATA_HOME/quorel (~/.local/share/quorel when unset or not absolute).
std::string SaveFolderRoot();

// Sets the folders up for a (new) start script.
void PrepareSaveFolder(SaveFolder& save, const std::string& startScript);

// Where a write of the file `name` goes: `name` itself, or its place in the save
// folder when the file lies in the game's tree and the player cannot write it there
// (or a folder was chosen). A save folder that cannot be made is reported on
// standard error and `name` is returned, so that the write fails as it would have.
std::string WriteTarget(const SaveFolder& save, const std::string& name);

// Where a read of the file `name` looks: its copy in the save folder when there is
// one, else `name`.
std::string ReadSource(const SaveFolder& save, const std::string& name);

}  // namespace quorel
