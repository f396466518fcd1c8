#include "gui/gallery/scene.h"

#include <filesystem>
#include <system_error>

#include "app/application.h"
#include "common/log.h"
#include "library/library_file.h"

namespace gallery {

bool Scene::Make(std::string& error) {
  if (!demo.Make(error)) return false;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  programPath = ec ? std::string("veldra-gallery") : self.string();
  // The settings of a program that has never run: every key at its default.
  settings.SetProfileName(8, programPath, &theLog);
  // The settings object chose its file when it was made, before the demo
  // folder became the program's home.
  settings.SetFilePath(demo.SettingsFile());
  settings.LoadData();
  theLog.Begin(8, nullptr, &settings, programPath);
  libraryPath = FindLibraryFile(ProgramFolder());
  return true;
}

}  // namespace gallery
