/*
 * Maps each script command word to its handler and a mode number that tells apart words sharing a
 * handler. CommandTable hands the array out as a span. The compile step walks it in order,
 * comparing a lower-cased written word against each entry. The entry's index then becomes
 * Statement::command. /line, /box and /boxf share CmdLine with modes 0, 1 and 2, and only entries
 * of mode 0 may be given a main-loop op of their own.
 */
#include "core/commands.h"
#include "core/run.h"

namespace quorel {

namespace {

// Words stay lower-case with their leading slash, because FindCommand lowers the written word
// before comparing. A word longer than kLongestCommandWord (16) could never match. Moving an entry
// changes the indices that compiled statements hold.
const CommandEntry kTable[] = {
    {u"/msg", CmdMsg, 0},         {u"/exit", CmdExit, 0},       {u"/go", CmdGo, 0},
    {u"/delay", CmdDelay, 0},     {u"/gosub", CmdGosub, 0},     {u"/ret", CmdRet, 0},
    {u"/array", CmdArray, 0},     {u"/if", CmdIf, 0},           {u"/color", CmdColor, 0},
    {u"/bcolor", CmdBcolor, 0},   {u"/cls", CmdCls, 0},         {u"/font", CmdFont, 0},
    {u"/locate", CmdLocate, 0},   {u"/line", CmdLine, 0},       {u"/box", CmdLine, 1},
    {u"/boxf", CmdLine, 2},       {u"/pset", CmdPset, 0},       {u"/circle", CmdCircle, 0},
    {u"/screen", CmdScreen, 0},   {u"/pload", CmdPload, 0},     {u"/copy", CmdCopy, 0},
    {u"/scopy", CmdScopy, 0},     {u"/mcopy", CmdMcopy, 0},     {u"/mscopy", CmdMscopy, 0},
    {u"/rnd", CmdRnd, 0},         {u"/repeat", CmdRepeat, 0},   {u"/loop", CmdLoop, 0},
    {u"/inkey", CmdInkey, 0},     {u"/keyst", CmdKeyst, 0},     {u"/mouse", CmdMouse, 0},
    {u"/point", CmdPoint, 0},     {u"/paint", CmdPaint, 0},     {u"/link", CmdLink, 0},
    {u"/retlnk", CmdRetlnk, 0},   {u"/dialog", CmdDialog, 0},   {u"/len", CmdLen, 0},
    {u"/mid", CmdMid, 0},         {u"/instr", CmdInstr, 0},     {u"/str", CmdStr, 0},
    {u"/val", CmdVal, 0},         {u"/music", CmdMusic, 0},     {u"/se", CmdSe, 0},
    {u"/input", CmdInput, 0},     {u"/title", CmdTitle, 0},     {u"/open", CmdOpen, 0},
    {u"/read", CmdRead, 0},       {u"/write", CmdWrite, 0},     {u"/close", CmdClose, 0},
    {u"/getms", CmdGetms, 0},     {u"/selfile", CmdSelfile, 0}, {u"/time", CmdTime, 0},
    {u"/date", CmdDate, 0},       {u"/asc", CmdAsc, 0},         {u"/chr", CmdChr, 0},
    {u"/ver", CmdVer, 0},         {u"/chkrect", CmdChkrect, 0}, {u"/picsave", CmdPicsave, 0},
    {u"/print", CmdPrint, 0},     {u"/ntrade", CmdNtrade, 0},   {u"/strade", CmdStrade, 0},
    {u"/hex", CmdHex, 0},         {u"/lcase", CmdLcase, 0},     {u"/ucase", CmdUcase, 0},
};

// Ties the table to the count of 63 that commands.h states, so adding or dropping a word fails the
// build until both agree.
static_assert(sizeof kTable / sizeof kTable[0] == 63);

}  // namespace

// kTable lives for the whole program, so the span never dangles wherever it is kept.
std::span<const CommandEntry> CommandTable() { return kTable; }

}  // namespace quorel
