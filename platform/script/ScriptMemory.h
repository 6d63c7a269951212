// The memory budget of the script engines. Qt's JavaScript engine does not check the
// allocations of its own heap and crashes when the address space or the machine's memory runs
// out, so a running script checks in now and then (every few thousand loop passes, every few
// hundred host calls) and ends with "Out of memory" once the process has gained more than the
// budget since the first script engine started. What the process gained is the larger growth
// of its address space (what an address-space limit counts) and of its resident memory (what
// the machine's memory holds).
#pragma once

#include <cstdint>

namespace script {

// The process's address space and resident memory, in bytes (zeros when they cannot be read).
struct ProcessMemory {
    std::int64_t addressSpace = 0;
    std::int64_t resident = 0;

    static ProcessMemory now();
    // What the process gained from `before` to this.
    std::int64_t gainedSince(const ProcessMemory &before) const;
};

class ScriptMemoryBudget {
public:
    // The environment variable that sets the budget, in mebibytes.
    static constexpr const char *kSetting = "KIVQUILLPAD_SCRIPT_MEMORY_MB";

    // The budget of this process, measured from its first call: the setting when it holds a
    // positive number, else the default for this machine and the process's address-space limit.
    static const ScriptMemoryBudget &process();
    // Half the machine's memory, and with an address-space limit at most three quarters of
    // what the limit leaves (`addressSpaceLeft`, negative without a limit), so that the
    // script's error and the engine's release still find memory.
    static std::int64_t defaultBytes(std::int64_t machineMemory, std::int64_t addressSpaceLeft);

    ScriptMemoryBudget(std::int64_t bytes, const ProcessMemory &start) : bytes_(bytes), start_(start) {}

    std::int64_t bytes() const { return bytes_; }
    bool passedBy(const ProcessMemory &now) const { return now.gainedSince(start_) > bytes_; }

private:
    std::int64_t bytes_;
    ProcessMemory start_;
};

} // namespace script
