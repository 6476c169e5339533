#pragma once
// The machine's processors as a decoder that splits its work across threads sees them.
#include <string>

// The processors this process may run on (its affinity), at least 1.
int ProcessorsAvailable();

// Whether more threads of the whole machine are running or waiting for a processor at this
// moment than it has processors, from the kernel's count in /proc/loadavg ("running/total").
// False where it cannot be read.
bool MachineOvercommitted();

// The text of a small file of /proc (a line of figures); empty where it cannot be read.
std::string ProcText(const char* path);
