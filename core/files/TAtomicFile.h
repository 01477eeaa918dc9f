#pragma once

#include "compat/AtomicFile.h"
#include "core/base/TString.h"

namespace HV50
{

// An atomic replacement (AtomicFile) of the file an engine path names: pictures the engine saves,
// responses written to a file.
class TAtomicFile : public AtomicFile
{
public:
    // Starts replacing the file an engine path names (it must resolve to a disk file), creating
    // the folders on the way.
    bool Open(const TString& name);
};

} // namespace HV50
