// The data file: tavik.dat in the working directory, holding what was
// appended during this run.
#pragma once

namespace tavik {

inline constexpr const char* kDataFileName = "tavik.dat";
// The start of the name of the new file a save writes before it takes the
// data file's place (six random characters follow).
inline constexpr const char* kDataFileTemporaryName = ".tavik.dat.";

// Removes the data file left by an earlier run, silently whatever happens.
// A link of that name is removed itself, never followed.
void DeleteDataFile() noexcept;

}  // namespace tavik
