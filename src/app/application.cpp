/*
 * Takes the program from start to exit status. RunApplication loads the settings, begins the log
 * and reads the command line, which picks one path: print help or version, check a project, or
 * build an AppModel and hand it to the console run or the window host. A null window is replaced
 * by a host that only reports that there is none. Exceptions thrown on that path are logged, and
 * control still reaches the clean-up below, which drops both global sessions.
 */
#include "app/application.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app_model.h"
#include "app/command_line.h"
#include "app/console_output.h"
#include "app/global_sessions.h"
#include "app/program_settings.h"
#include "app/project_check_run.h"
#include "common/console_mode.h"
#include "common/console_ui.h"
#include "common/log.h"
#include "common/sessions.h"
#include "library/library_file.h"

namespace {

constexpr int kProductCode = 8;
constexpr char kSource[] = "veldra";

std::string ProgramFile() {
  std::error_code ec;
  // The error_code form does not throw on a failed read, which matters because RunApplication
  // calls this before its try block.
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("veldra") : p.string();
}

// What the program does without a window layer.
class NoWindow : public WindowHost {
 public:
  UiServices& Ui() override { return ui_; }
  int Run(AppModel&, const CommandLine&) override {
    std::fputs("veldra: this build has no window; use -c for a console run (see --help)\n", stderr);
    return 2;
  }

 private:
  ConsoleUi ui_;
};

}  // namespace

// With the fallback name "veldra" there is no parent part, so the result is an empty string.
std::string ProgramFolder() {
  return std::filesystem::path(ProgramFile()).parent_path().string();
}

int RunApplication(const std::vector<std::string>& args, WindowHost* window,
                   const ConsoleRuns& runs) {
  theLog.InstallCrashHandlers();
  NoWindow no_window;
  WindowHost& host = window != nullptr ? *window : no_window;

  const std::string program = ProgramFile();
  auto settings = std::make_unique<ProgramSettings>();
  settings->SetProfileName(kProductCode, program, &theLog);
  settings->LoadData();
  theLog.Begin(kProductCode, nullptr, settings.get(), program);

  // The console run's result code; an exception that escapes it is a
  // failure too (2). The window's host says what it ended with.
  int status = 0;
  try {
    ConsoleOutput console;
    const CommandLine cmd = ReadCommandLine(args, console, host.Ui());
    // Kept in the global because `cmd` is out of scope in the catch blocks, which need the mode to
    // choose the status.
    consoleMode = cmd.consoleMode;
    if (cmd.help || cmd.version || cmd.check || cmd.consoleMode != 0) host.EndWithoutWindow();
    if (cmd.help || cmd.version) {
      console.Write(cmd.help ? UsageText() : VersionText());
    } else if (cmd.check) {
      // A path that named no file wins over one that did, so the check is run on the missing
      // project and not on another one.
      const std::string& project =
          cmd.missingProject.empty() ? cmd.startProject : cmd.missingProject;
      status = RunProjectCheck(project, FindLibraryFile(ProgramFolder()), stdout, stderr);
    } else {
      // Declared before the model, which borrows both the sessions and the UI, so they are
      // destroyed after it.
      GlobalSessions sessions;
      ConsoleUi console_ui;
      UiServices& ui = cmd.consoleMode != 0 ? static_cast<UiServices&>(console_ui) : host.Ui();
      AppModel model(*settings, ui, sessions, cmd.consoleMode != 0);
      model.libraryPath = FindLibraryFile(ProgramFolder());
      if (cmd.consoleMode != 0) {
        status = ConsoleRun(model, cmd, console, runs);
      } else {
        status = host.Run(model, cmd);
      }
    }
  } catch (const char* text) {
    theLog.Bug("Mode0", text, kSource, 199);
    // Only a console run turns the exception into status 2; with a window the status keeps its
    // value.
    if (consoleMode != 0) status = 2;
  } catch (const std::string& text) {
    theLog.Bug("Mode1", text.c_str(), kSource, 207);
    if (consoleMode != 0) status = 2;
  } catch (const std::exception& e) {
    theLog.Bug("Mode2", e.what(), kSource, __LINE__);
    if (consoleMode != 0) status = 2;
  } catch (...) {
    theLog.Bug("Mode3", "an exception of unknown type", kSource, __LINE__);
    if (consoleMode != 0) status = 2;
  }

  settings.reset();
  theLog.RemoveCrashHandlers();
  // The end of the main window object: both sessions go with it.
  DisconnectSessions();
  MainSession.reset();
  LookupSession.reset();
  return status;
}
