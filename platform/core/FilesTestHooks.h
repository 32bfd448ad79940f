// Internal to the platform layer, for tests: faults injected into WriteFileAtomic (and the
// copies of CopyFile, which write the same way) to show what a failure or a power cut between
// writing the new content and putting it in place leaves behind. A fault applies to the next
// write only. Any thread.
#pragma once

namespace plat::detail {

enum class AtomicWriteFault {
    None,
    FailReplace,         // the rename fails: the call cleans up and reports failure
    CrashBeforeReplace,  // stops after the data reached storage, leaving the temporary file
};

void SetAtomicWriteFault(AtomicWriteFault fault);
// For the backends' writes, just before the replace: false when the fault set for this write
// stops it there (clearing it for the next one); a power cut also keeps the temporary file.
bool ReplaceMayProceed(bool& keepTemporary);

}  // namespace plat::detail
