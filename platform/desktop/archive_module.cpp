// The entry of libquorel-archive.so: the commands that need libarchive.
#include <cstdio>
#include <string>
#include <vector>

#include "export_web.h"
#include "unpack/unpack.h"

// quorel --unpack ... or quorel --export-web ...
extern "C" int quorel_archive_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 2, argv + argc);
  if (std::string(argv[1]) == "--unpack") return unpack::Run(args, stdout, stderr);
  return webexport::Run(args, stdout, stderr);
}
