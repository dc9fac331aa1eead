/*
 * Fixed per-command tables over command words. FurtherArguments gives how many pieces follow a
 * command's own argument, ResultArguments gives a bit mask of the argument positions that name a
 * variable stored into, and TakesNoArgument picks out the argument-less commands. Lookups match
 * the word exactly, so callers pass it lower-cased, and a word missing from a table gets 0.
 */
#include "core/arity.h"

#include <unordered_map>

namespace quorel {

// For example, /line maps to 4, so it reads its own argument plus four more pieces, five in all.
int FurtherArguments(TextView word) {
  static const std::unordered_map<TextView, int> counts = {
      {u"/array", 1},   {u"/color", 2},  {u"/bcolor", 2},  {u"/font", 2},    {u"/locate", 1},
      {u"/line", 4},    {u"/box", 4},    {u"/boxf", 4},    {u"/pset", 2},    {u"/circle", 3},
      {u"/screen", 2},  {u"/pload", 3},  {u"/copy", 7},    {u"/scopy", 9},   {u"/mcopy", 8},
      {u"/mscopy", 10}, {u"/rnd", 2},    {u"/repeat", 2},  {u"/keyst", 1},   {u"/mouse", 1},
      {u"/point", 2},   {u"/paint", 2},  {u"/dialog", 2},  {u"/len", 1},     {u"/mid", 3},
      {u"/instr", 2},   {u"/str", 1},    {u"/val", 1},     {u"/music", 1},   {u"/input", 2},
      {u"/open", 1},    {u"/selfile", 2}, {u"/asc", 1},    {u"/chr", 1},     {u"/chkrect", 4},
      {u"/picsave", 1}, {u"/print", 3},  {u"/ntrade", 1},  {u"/strade", 1},  {u"/hex", 2},
      {u"/lcase", 1},   {u"/ucase", 1},
  };
  auto found = counts.find(word);
  return found == counts.end() ? 0 : found->second;
}

// For example, /mouse maps to 3, which is bits 0 and 1: both its own argument and its single
// further piece are stored into. /ntrade's 3 means the same for its own argument and one further
// piece.
unsigned ResultArguments(TextView word) {
  static const std::unordered_map<TextView, unsigned> results = {
      {u"/getms", 1},  {u"/inkey", 1},  {u"/keyst", 1}, {u"/mouse", 3},  {u"/chkrect", 1},
      {u"/input", 1},  {u"/selfile", 1}, {u"/read", 1}, {u"/len", 1},    {u"/mid", 1},
      {u"/instr", 1},  {u"/str", 1},    {u"/val", 1},   {u"/asc", 1},    {u"/chr", 1},
      {u"/hex", 1},    {u"/lcase", 1},  {u"/ucase", 1}, {u"/rnd", 1},    {u"/ntrade", 3},
      {u"/strade", 3}, {u"/time", 1},   {u"/date", 1},  {u"/ver", 1},    {u"/repeat", 1},
      {u"/array", 1},
  };
  auto found = results.find(word);
  return found == results.end() ? 0 : found->second;
}

// The comparison is exact, so only lower-case words match.
bool TakesNoArgument(TextView word) {
  return word == u"/exit" || word == u"/ret" || word == u"/cls" || word == u"/loop" || word == u"/retlnk" ||
         word == u"/close";
}

}  // namespace quorel
