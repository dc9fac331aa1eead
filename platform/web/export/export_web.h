// quorel --export-web GAME_FOLDER OUT_FOLDER: a static site that plays the game in
// a web browser: the player page, with the game's files (enciphered scripts as they
// are) in OUT_FOLDER/game/ and their list in game/files.json.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace webexport {

// The player's files: beside the installed program (PREFIX/share/quorel/web), else
// the web build this program was built with; empty when neither has them.
std::string PlayerFolder();

// Writes the site; prints the page to open on `out`, failures on `err`. Returns the
// exit status: 0 done, 1 a failure, 2 a usage error.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace webexport
