/*
 * Maps a Windows font name to an installed face. Normalized folds full-width Latin characters to
 * ASCII, drops blanks and lowercases A to Z. The result must exactly match an entry in a fixed
 * table. Names starting with "hg" go to HgFace, which picks gothic or mincho and fixed or
 * proportional from the name. Anything else comes back as the caller's original, unnormalized
 * text.
 */
#include "graphics/font_names.h"

#include <utility>

namespace quorel {

namespace {

constexpr const char16_t* kGothic = u"IPAGothic";
constexpr const char16_t* kPGothic = u"IPAPGothic";
constexpr const char16_t* kMincho = u"IPAMincho";
constexpr const char16_t* kPMincho = u"IPAPMincho";

// Full-width and half-width Latin letters alike, lower case, without blanks.
Text Normalized(TextView face) {
  Text out;
  for (char16_t c : face) {
    // U+FF01 to U+FF5E fold to ASCII: 'Ｍ' (U+FF2D) becomes 'M' and is lowered to 'm' below, so "ＭＳ
    // 明朝" becomes "ms明朝". Half-width katakana lie outside this range and stay as they are.
    if (c >= u'！' && c <= u'～') c = static_cast<char16_t>(c - 0xFEE0);
    if (c == u' ' || c == u'　') continue;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    out.push_back(c);
  }
  return out;
}

bool Holds(const Text& text, const char16_t* part) { return text.find(part) != Text::npos; }

// HG faces: "HG" alone is fixed-width, "HGP" and "HGS" proportional; the
// calligraphic ones go with mincho, the rounded and pop ones with gothic.
const char16_t* HgFace(const Text& name) {
  // Reads the lowercased name, so "HGP" and "HGS" both count; "hgp創英角ﾎﾟｯﾌﾟ体" is pop, and so maps
  // to the proportional gothic.
  bool proportional = name.size() > 2 && (name[2] == u'p' || name[2] == u's');
  bool gothic = Holds(name, u"ゴシック") || Holds(name, u"ｺﾞｼｯｸ") || Holds(name, u"gothic") ||
                Holds(name, u"丸") || Holds(name, u"ポップ") || Holds(name, u"ﾎﾟｯﾌﾟ");
  if (gothic) return proportional ? kPGothic : kGothic;
  return proportional ? kPMincho : kMincho;
}

}  // namespace

Text InstalledFace(TextView face) {
  static const std::pair<const char16_t*, const char16_t*> kFaces[] = {
      {u"msゴシック", kGothic},     {u"msgothic", kGothic},
      {u"mspゴシック", kPGothic},   {u"mspgothic", kPGothic},
      {u"ms明朝", kMincho},         {u"msmincho", kMincho},
      {u"msp明朝", kPMincho},       {u"mspmincho", kPMincho},
      {u"msuiゴシック", kPGothic},  {u"msuigothic", kPGothic},
      {u"メイリオ", kPGothic},      {u"meiryo", kPGothic},       {u"meiryoui", kPGothic},
      {u"游ゴシック", kPGothic},    {u"yugothic", kPGothic},     {u"yugothicui", kPGothic},
      {u"游明朝", kPMincho},        {u"yumincho", kPMincho},
  };
  Text name = Normalized(face);
  for (const auto& [windows, installed] : kFaces)
    if (name == windows) return installed;
  // Requires more than two characters, so a bare "hg" comes back unchanged.
  if (name.size() > 2 && name[0] == u'h' && name[1] == u'g') return HgFace(name);
  return Text(face);
}

}  // namespace quorel
