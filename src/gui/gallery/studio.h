#pragma once
// Studio: where the gallery's pictures are taken. Each picture is a widget
// rendered at a fixed size and saved as OUTDIR/NAME.png; with texts on, what
// the widget shows is recorded under NAME as well (widget_texts.h).

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

class QWidget;

namespace gallery {

class Studio {
 public:
  // `out_dir` must exist.
  Studio(QString out_dir, bool record_texts);

  // Renders `widget` at `width` x `height` (picture.h) and saves it as
  // NAME.png. A picture that shows one colour only, or that cannot be
  // written, is a failure, said on standard error. True when saved.
  bool Take(const std::string& name, QWidget& widget, int width, int height);

  // For a dialog that is modal in the program and has no other way in:
  // calls `open`, which opens it modally and returns when it closes. The
  // first modal widget (or new dialog window) that appears is taken as Take
  // does and then closed as its close box closes it. A dialog that does not appear within
  // kModalBoundMs is a failure. True when the picture was saved.
  bool TakeModal(const std::string& name, const std::function<void()>& open, int width,
                 int height);
  static constexpr int kModalBoundMs = 10000;

  // One line on standard error and a failure of the run.
  void Fail(const std::string& name, const std::string& why);

  int Failures() const { return failures_; }
  // {"pictures": [names taken, in order], "texts": {NAME: texts, ...}}.
  const nlohmann::json& Texts() const { return texts_; }

 private:
  QString outDir_;
  bool recordTexts_;
  int failures_ = 0;
  nlohmann::json texts_;
};

}  // namespace gallery
