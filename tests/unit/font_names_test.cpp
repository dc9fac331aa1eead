/*
 * Checks that InstalledFace maps Windows face names to the installed IPA family of the matching
 * style. Full-width and half-width spellings, Latin and Japanese names, and lower-case Latin all
 * map alike. Proportional, UI, Meiryo and Yu faces go to the proportional families, and each HG
 * face lands on a gothic or mincho family. A name without a mapping, and the empty name, come back
 * unchanged.
 */
#include <gtest/gtest.h>

#include "cp932.h"
#include "graphics/font_names.h"

namespace quorel {
namespace {

TEST(FontNames, WindowsFacesMapToTheClosestInstalledFace) {
  const struct {
    const char16_t* windows;
    const char16_t* installed;
  } cases[] = {
      {u"ＭＳ Ｐゴシック", u"IPAPGothic"}, {u"ＭＳ ゴシック", u"IPAGothic"},
      {u"ＭＳ Ｐ明朝", u"IPAPMincho"},     {u"ＭＳ 明朝", u"IPAMincho"},
      {u"MS Gothic", u"IPAGothic"},        {u"MS PGothic", u"IPAPGothic"},
      {u"ms mincho", u"IPAMincho"},        {u"MS PMincho", u"IPAPMincho"},
      {u"MS UI Gothic", u"IPAPGothic"},    {u"ＭＳ ＵＩ ゴシック", u"IPAPGothic"},
      {u"Meiryo", u"IPAPGothic"},          {u"メイリオ", u"IPAPGothic"},
      {u"Yu Gothic", u"IPAPGothic"},       {u"游ゴシック", u"IPAPGothic"},
      {u"Yu Mincho", u"IPAPMincho"},       {u"游明朝", u"IPAPMincho"},
      {u"HGゴシックE", u"IPAGothic"},      {u"HGPゴシックE", u"IPAPGothic"},
      {u"HGSｺﾞｼｯｸM", u"IPAPGothic"},       {u"HG丸ｺﾞｼｯｸM-PRO", u"IPAGothic"},
      {u"HG明朝B", u"IPAMincho"},          {u"HGP明朝E", u"IPAPMincho"},
      {u"HG行書体", u"IPAMincho"},         {u"HGP創英角ﾎﾟｯﾌﾟ体", u"IPAPGothic"},
      {u"DejaVu Sans", u"DejaVu Sans"},    {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InstalledFace(c.windows), c.installed) << cp932::toUtf8(c.windows);
}

}  // namespace
}  // namespace quorel
