#pragma once
// Scene: what every picture is taken in — the private demo folder (demo
// database, demo projects, settings and log inside it), the program
// settings loaded from there and the program log started on them, as the
// program's start-up makes them.

#include <string>

#include "app/program_settings.h"
#include "gui/gallery/demo_folder.h"

namespace gallery {

class Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Makes the demo folder and loads the settings from it. False with `error`.
  bool Make(std::string& error);

  DemoFolder demo;
  ProgramSettings settings;
  // The program's file (this tool's), for the log and the help files.
  std::string programPath;
  // The value library beside the program.
  std::string libraryPath;
};

}  // namespace gallery
