// Each picture is made where its widget is: a maker is compiled only when
// the widget's header is part of the tree.
#include "gui/gallery/pictures.h"

#include <QString>

#include "app/application.h"
#include "app/help_files.h"
#include "common/log.h"
#include "gui/about_box.h"
#include "gui/gallery/scene.h"
#include "gui/gallery/studio.h"
#include "gui/help_window.h"
#include "gui/settings_page_view.h"
#include "gui/tip_dialog.h"

namespace gallery {
namespace {

// A page alone, at the size it has in the main window at its usual size.
constexpr int kPageWidth = 780;
constexpr int kPageHeight = 600;

void MakeSettings(Scene& scene, Studio& studio) {
  SettingsPageView page(scene.settings, theLog, scene.programPath);
  page.Activate();
  studio.Take("settings", page, kPageWidth, kPageHeight);
}

void MakeHelp(Scene&, Studio& studio) {
  HelpWindow help(QString::fromStdString(HelpFolder(ProgramFolder())));
  help.Open(QString::fromStdString(help::kIndexTopic));
  studio.Take("help", help, 720, 560);
}

void MakeAbout(Scene&, Studio& studio) {
  AboutBox about;
  studio.Take("about", about, 620, 480);
}

void MakeTip(Scene& scene, Studio& studio) {
  TipDialog tip(scene.settings);
  studio.Take("tip", tip, 0, 0);
}

}  // namespace

std::vector<PictureMaker> Pictures() {
  return {
      {"main-verification-execution", "the main window", nullptr},
      {"connection-dialog", "the connection dialog", nullptr},
      {"statement-review", "the statement review dialog", nullptr},
      {"settings", "the settings page", &MakeSettings},
      {"sql-console", "the SQL console", nullptr},
      {"log", "the log page", nullptr},
      {"help", "the help window", &MakeHelp},
      {"about", "the About box", &MakeAbout},
      {"tip", "the tip of the day", &MakeTip},
  };
}

}  // namespace gallery
