/*
 * Checks that /link rejects a file name holding a NUL character. The name is the real path, then
 * $z set by /chr to character 0, then "x". The run ends with the file-not-found fault, and the
 * linked script never sets $ran.
 */
#include <gtest/gtest.h>

#include "core/commands.h"
#include "script_runner.h"

namespace quorel {
namespace {

using testing::Outcome;

TEST(Link, APathWithANulCharacterNamesNoFile) {
  testing::TempScript linked("$ran=1\r\n");
  static const CommandEntry kCommands[] = {{u"/chr", CmdChr, 0}, {u"/link", CmdLink, 0}};
  Interp in;
  in.commands = kCommands;
  Outcome o = testing::RunBytes(in, "/chr $z,0\r\n/link \"" + testing::Utf8(linked.Path()) + "\"+$z+\"x\"\r\n");
  EXPECT_EQ(o.kind, Outcome::kFault);
  EXPECT_EQ(o.fault, kFaultFileNotFound);
  // $ran reads as 0 because the linked file never ran.
  EXPECT_EQ(ValueNumber(testing::Value(in, u"$ran")), 0) << "the file named before the NUL ran";
}

}  // namespace
}  // namespace quorel
