// One kxsearch run: the query and its refinements over the chosen folders,
// through the registered plug-in, as an engine drives it.
#pragma once
#include "CommandLine.h"

enum ExitStatus : int
{
    ExitFound = 0,
    ExitNothingFound = 1,
    ExitError = 2,
    ExitInterrupted = 130,
};

// Runs in the caller's multithreaded apartment with the host's class objects
// registered; reports errors on standard error.
ExitStatus RunSearch(const CommandLineOptions& options);
