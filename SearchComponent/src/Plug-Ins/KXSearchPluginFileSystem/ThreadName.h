// Names the calling thread for an attached debugger.
#pragma once

void NameThreadForDebuggers(const char* name) noexcept;
