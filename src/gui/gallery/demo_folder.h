#pragma once
// DemoFolder: the private folder the gallery works in. It holds the demo
// database (made fresh by the demo generator), the two demo projects beside
// it as the repository has them (out/demo.db relative to the project files),
// the program's settings and its log, so that making the pictures never
// touches the user's own settings, log or databases. Removed with everything
// in it when the object goes.

#include <string>

class DemoFolder {
 public:
  DemoFolder() = default;
  ~DemoFolder();
  DemoFolder(const DemoFolder&) = delete;
  DemoFolder& operator=(const DemoFolder&) = delete;

  // Makes the folder, the database and the projects, and points
  // XDG_CONFIG_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR into it (call before
  // the settings and the log are made). False with `error` set when any of it fails.
  bool Make(std::string& error);

  const std::string& Path() const { return path_; }
  std::string VerifyProject() const { return path_ + "/verify-demo.vdp"; }
  std::string CleanProject() const { return path_ + "/clean-demo.vdp"; }
  std::string Database() const { return path_ + "/out/demo.db"; }
  // Where the program keeps its settings under this folder.
  std::string SettingsFile() const { return path_ + "/config/veldra/veldra.ini"; }

 private:
  std::string path_;
};

// The demo projects as the repository holds them (examples/*.vdp), built in.
extern const char* const kVerifyDemoProject;
extern const char* const kCleanDemoProject;
