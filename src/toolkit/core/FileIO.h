#pragma once
// Being replaced by InputFile.h (reading) and FileWriters.h (writing whole); kept until the last
// includer moves.
#include "FileWriters.h"
#include "InputFile.h"
