#pragma once
// The toolkit's run-time functions: text and number conversion, file names and file tests, the
// program's command line.
#include <string>
#include <vector>

#include "Format.h"

// Converts a text to an integer. Leading blanks and control characters (every byte up to ' ')
// are skipped; then an optional '+' or '-' and either decimal digits or
// hexadecimal digits introduced by "$", "x", "X", "0x" or "0X". Nothing may follow the digits.
// A decimal value must fit a signed 32-bit integer. A hexadecimal value may use all 32 bits and
// is taken as their two's-complement reading, so "$FFFFFFFF" is -1 and "-$1" is -1 as well.
// Any other text raises EConvertError ("'%s' は数値ではありません").
int StrToInt(const std::string& s);

// The integer in decimal: a leading '-' when negative, no '+', no leading zeros.
std::string IntToStr(int value);

// The folder part of a file name: everything up to and including the last '/', or the empty
// text when there is none.
std::string ExtractFilePath(const std::string& fileName);

// True when the name denotes an existing file (after following links) that is not a folder.
bool FileExists(const std::string& fileName);

// The name as a full path: a relative name is taken from the current folder, and "." and ".."
// steps are resolved in the text (links are not followed).
std::string ExpandFileName(const std::string& fileName);

// The program's command line, kept by the application object when it starts: ParamStr(0) is the
// program's name and ParamStr(1) to ParamStr(ParamCount()) its arguments; the empty text beyond.
void SetCommandLine(std::vector<std::string> arguments);
int ParamCount();
std::string ParamStr(int index);
