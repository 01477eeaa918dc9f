/*
 * Lets callers name the target of an atomic replacement by engine path: the name is resolved, its
 * folders are created, and the base class then works on the resulting system path.
 */
#include "core/files/TAtomicFile.h"

#include "core/base/Log.h"
#include "core/files/VirtualPaths.h"

#include <filesystem>
#include <system_error>

namespace HV50
{

bool TAtomicFile::Open(const TString& name)
{
    Discard();
    // The same second argument that TFile::Open passes for its writing modes.
    const TFileLocation location = ResolveLocation(name, false);
    if (location.kind != TFileLocation::TKind::Disk || location.path.IsEmpty())
    {
        Log(TString::Printf("TAtomicFile: %s is not a file on disk: not written", name.c_str()));
        return false;
    }
    const std::filesystem::path target(location.path.c_str());
    std::error_code ignored; // the open reports a folder that could not be made
    // A bare file name has no parent path, so there is no folder to create.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ignored);
    return AtomicFile::Open(target.string());
}

} // namespace HV50
