#pragma once
// The pictures the gallery knows, in the order it takes them. A picture
// whose widget is not part of this build is listed without a maker: the
// gallery says so on standard error and goes on.

#include <vector>

namespace gallery {

class Scene;
class Studio;

struct PictureMaker {
  const char* name;    // the file is NAME.png
  const char* widget;  // what it shows, for the messages
  // Takes the picture (or several) in `studio`; null when the widget is not
  // built.
  void (*make)(Scene& scene, Studio& studio);
};

std::vector<PictureMaker> Pictures();

}  // namespace gallery
