#pragma once

#include <string>

// Which files of "hiscore.dat" a file descends from. Every save joins the saving copy's changes
// with the file as it is, so the files written one after another form a lineage: a file holds
// everything of an earlier file of its lineage except what some copy removed. A file made after
// the file was removed or set aside begins a lineage of its own, and a row it lacks was removed by
// nobody. The lineage is named in a note in the file's lock file, beside a digest of the file it
// belongs to; a file that the note does not describe (written by another program, or before notes
// were kept) is a lineage of its own, named after its digest. The file's format stays as it is.

namespace HV50
{

// The lineage of a file's bytes, given the note of its lock file.
std::string HiscoreLineage(const std::string& fileBytes, const std::string& note);

// A lineage for a file that descends from no other.
std::string NewHiscoreLineage();

// The note that tells later readers that the file's bytes belong to the lineage.
std::string HiscoreLineageNote(const std::string& lineage, const std::string& fileBytes);

} // namespace HV50
