// quorel --unpack ARCHIVE [FOLDER]: a game archive made on Windows (zip, lzh and the
// other formats libarchive reads), its names decoded from code page 932, unpacked
// into FOLDER and nowhere else.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace unpack {

// The folder an archive unpacks into when none is given: beside it, named after it.
std::string DefaultFolder(const std::string& archive);

// Unpacks; prints the start script to run on `out`, refusals and failures on `err`.
// Returns the exit status: 0 done, 1 an entry refused or a failure, 2 a usage error.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace unpack
