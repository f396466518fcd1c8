#pragma once
// Where the program finds its value library file, lib_vld.db.
//
// A build tree keeps the file beside the executable (build/bin/); an
// installed program keeps it in share/veldra/ beside its bin/ folder
// (/usr/local/bin/veldra and /usr/local/share/veldra/lib_vld.db).

#include <string>

// The library file's name.
inline constexpr char kLibraryFileName[] = "lib_vld.db";

// The library file for a program in `program_dir`: program_dir/lib_vld.db
// when that file exists, else program_dir/../share/veldra/lib_vld.db when
// that one exists, else program_dir/lib_vld.db (opening it then fails, and
// the error names the place the file was expected first).
std::string FindLibraryFile(const std::string& program_dir);

// The folder of the licence texts of the library's sources, which lie
// beside the library file: the "licences" folder beside
// FindLibraryFile(program_dir) (build/bin/licences, share/veldra/licences).
std::string LicenceFolder(const std::string& program_dir);

// The folder of the running executable, from /proc/self/exe; "." when it
// cannot be read.
std::string ExecutableDir();
