// Each picture is made where its widget is: a maker is compiled only when
// the widget's header is part of the tree.
#include "gui/gallery/pictures.h"

#include "gui/gallery/scene.h"
#include "gui/gallery/studio.h"

namespace gallery {
namespace {

}  // namespace

std::vector<PictureMaker> Pictures() {
  return {
      {"main-verification-execution", "the main window", nullptr},
      {"connection-dialog", "the connection dialog", nullptr},
      {"statement-review", "the statement review dialog", nullptr},
      {"settings", "the settings page", nullptr},
      {"sql-console", "the SQL console", nullptr},
      {"log", "the log page", nullptr},
      {"help", "the help window", nullptr},
      {"about", "the About box", nullptr},
      {"tip", "the tip of the day", nullptr},
  };
}

}  // namespace gallery
