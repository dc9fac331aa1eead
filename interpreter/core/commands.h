// Every command handler. The dispatcher's table is in command_table.cpp.
#pragma once
#include "core/interp.h"

namespace quorel {

#define QUOREL_HANDLER(name) void name(Interp& in, Arg arg, int mode)

// Flow, waiting and exit.
QUOREL_HANDLER(CmdExit); QUOREL_HANDLER(CmdGo); QUOREL_HANDLER(CmdDelay);
QUOREL_HANDLER(CmdGosub); QUOREL_HANDLER(CmdRet); QUOREL_HANDLER(CmdIf);
QUOREL_HANDLER(CmdRepeat); QUOREL_HANDLER(CmdLoop); QUOREL_HANDLER(CmdLink);
QUOREL_HANDLER(CmdRetlnk); QUOREL_HANDLER(CmdGetms);
// Variables.
QUOREL_HANDLER(CmdArray);
// Screen, colours, fonts, drawing, pictures, text.
QUOREL_HANDLER(CmdMsg); QUOREL_HANDLER(CmdLocate); QUOREL_HANDLER(CmdPrint);
QUOREL_HANDLER(CmdTitle); QUOREL_HANDLER(CmdScreen); QUOREL_HANDLER(CmdCls);
QUOREL_HANDLER(CmdColor); QUOREL_HANDLER(CmdBcolor); QUOREL_HANDLER(CmdFont);
QUOREL_HANDLER(CmdLine); QUOREL_HANDLER(CmdPset); QUOREL_HANDLER(CmdCircle);
QUOREL_HANDLER(CmdPaint); QUOREL_HANDLER(CmdPoint); QUOREL_HANDLER(CmdPload);
QUOREL_HANDLER(CmdCopy); QUOREL_HANDLER(CmdScopy); QUOREL_HANDLER(CmdMcopy);
QUOREL_HANDLER(CmdMscopy); QUOREL_HANDLER(CmdPicsave);
// Keyboard, mouse and dialogs.
QUOREL_HANDLER(CmdInkey); QUOREL_HANDLER(CmdKeyst); QUOREL_HANDLER(CmdMouse);
QUOREL_HANDLER(CmdChkrect); QUOREL_HANDLER(CmdDialog); QUOREL_HANDLER(CmdInput);
QUOREL_HANDLER(CmdSelfile);
// The data file.
QUOREL_HANDLER(CmdOpen); QUOREL_HANDLER(CmdRead); QUOREL_HANDLER(CmdWrite);
QUOREL_HANDLER(CmdClose);
// Strings, numbers, clock texts.
QUOREL_HANDLER(CmdLen); QUOREL_HANDLER(CmdMid); QUOREL_HANDLER(CmdInstr);
QUOREL_HANDLER(CmdStr); QUOREL_HANDLER(CmdVal); QUOREL_HANDLER(CmdAsc);
QUOREL_HANDLER(CmdChr); QUOREL_HANDLER(CmdLcase); QUOREL_HANDLER(CmdUcase);
QUOREL_HANDLER(CmdHex); QUOREL_HANDLER(CmdRnd); QUOREL_HANDLER(CmdNtrade);
QUOREL_HANDLER(CmdStrade); QUOREL_HANDLER(CmdTime); QUOREL_HANDLER(CmdDate);
QUOREL_HANDLER(CmdVer);
// Sound.
QUOREL_HANDLER(CmdMusic); QUOREL_HANDLER(CmdSe);

// The table of all 63 command words, in the order of comparison.
std::span<const CommandEntry> CommandTable();

}  // namespace quorel
