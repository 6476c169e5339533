#pragma once
// A failure said in the user's language, in one line: what could not be done, to which file,
// and the cause (the system's reason, the JPEG library's own words).
#include "BatchJobs.h"

#include <exception>
#include <string>

// The failure of the job's conversion, naming its output or input as the failure concerns it.
std::string FailureText(const std::exception& failure, const BatchJob& job);

// The failure of reading the file `input` (--match's reference).
std::string ReadFailureText(const std::exception& failure, const std::string& input);
