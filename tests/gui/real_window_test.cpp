// The program itself with its window on a real X server: `veldra -v -q
// PROJECT` shows the window, runs the verification, writes the report and
// ends by itself, and the report is the one a console run writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "gui/child_process_support.h"
#include "gui/main_window.h"
#include "gui/x_window_support.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

// The bound on each program's run; a window that does not close by itself
// fails the test instead of hanging it.
constexpr int kBoundSeconds = 300;

// The report without the moment it was made.
std::string WithoutCreationTime(const std::string& report) {
  static const std::regex created(R"(\d{2}-[A-Z][a-z]{2}-\d{4} \d{2}:\d{2}:\d{2})");
  return std::regex_replace(report, created, "(created)");
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_.File("out"));
    std::filesystem::create_directories(home_.File("config"));
    std::filesystem::create_directories(home_.File("state"));
    // A smaller shop than the demo's: the same kinds of wrong values.
    const ChildResult made = RunChild(
        Bin("veldra-demo-db"),
        {"--quiet", "--customers", "2000", "--orders", "7500", "--signups", "400",
         home_.File("out/demo.db")},
        {}, home_.File("demo.out"), home_.File("demo.err"), kBoundSeconds);
    ASSERT_TRUE(made.exited && made.status == 0) << made.err;
    std::filesystem::copy_file(testenv::SourceDir() + "/examples/verify-demo.vdp", Project());
    // A job started from the command line: no tip of the day waits for a
    // click at start-up.
    std::filesystem::create_directories(home_.File("config/veldra"));
    ASSERT_TRUE(WriteFile(home_.File("config/veldra/veldra.ini"), "[Settings]\nShowTips=0\n"));
  }

  static std::string Bin(const std::string& name) { return testenv::BinaryDir() + "/bin/" + name; }
  std::string Project() const { return home_.File("verify-demo.vdp"); }
  std::string Report() const { return home_.File("out/verification-report.html"); }

  // The program's environment: settings and log in the test's folder.
  std::map<std::string, std::optional<std::string>> Env() const {
    return {{"XDG_CONFIG_HOME", home_.File("config")}, {"XDG_STATE_HOME", home_.File("state")}};
  }

  TempDir home_;
};

TEST_F(RealWindowTest, VerificationRunFromTheCommandLineClosesTheWindowAndWritesTheConsoleReport) {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap installs it)";
  XServer x;
  std::string error;
  ASSERT_TRUE(x.Start(xvfb, 60, error)) << error;

  // Everything the program shows on the server, heard from before it starts.
  XWindowWatch watch;
  ASSERT_TRUE(watch.Open(x.Display(), error)) << error;

  auto env = Env();
  env["DISPLAY"] = x.Display();
  env["QT_QPA_PLATFORM"] = std::nullopt;  // the program's own choice: xcb on DISPLAY
  // In the sanitizer build: the D-Bus library's own leaks are not the program's.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  env["LSAN_OPTIONS"] = (lsan != nullptr && *lsan != '\0' ? std::string(lsan) + ":" : std::string()) +
                        "suppressions=" + testenv::SourceDir() + "/tests/gui/lsan_system_libs.supp";
  const ChildResult window = RunChild(Bin("veldra"), {"-v", "-q", Project()}, env,
                                      home_.File("window.out"), home_.File("window.err"),
                                      kBoundSeconds);
  ASSERT_TRUE(window.exited) << "the window did not close by itself within " << kBoundSeconds
                             << " s; its standard error:\n"
                             << window.err;
  EXPECT_EQ(window.status, 0) << window.err;
  // The window appeared: a top-level window at least the main window's
  // smallest size was shown.
  bool appeared = false;
  std::string shown;
  for (const XWindowWatch::Shown& w : watch.Mapped()) {
    shown += " " + std::to_string(w.width) + "x" + std::to_string(w.height);
    appeared = appeared || (w.width >= MainWindow::kMinWidth && w.height >= MainWindow::kMinHeight);
  }
  EXPECT_TRUE(appeared) << "windows shown:" << shown;
  const std::string window_report = ReadFile(Report());
  ASSERT_FALSE(window_report.empty()) << "no report at " << Report() << "; standard error:\n"
                                      << window.err;
  ASSERT_TRUE(std::filesystem::remove(Report()));

  const ChildResult console = RunChild(Bin("veldra"), {"-c", "-v", Project()}, Env(),
                                       home_.File("console.out"), home_.File("console.err"),
                                       kBoundSeconds);
  ASSERT_TRUE(console.exited && console.status == 0) << console.out << console.err;
  const std::string console_report = ReadFile(Report());
  ASSERT_FALSE(console_report.empty());
  EXPECT_NE(window_report.find("customers"), std::string::npos);
  EXPECT_EQ(WithoutCreationTime(window_report), WithoutCreationTime(console_report));
}

}  // namespace
