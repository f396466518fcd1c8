// veldra-gallery, run as a user runs it: every picture of the widgets this
// build has is written and shows something, and --texts gives what they show.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gui/child_process_support.h"
#include "gui/gallery/picture.h"
#include "gui/gallery/pictures.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

namespace {

using nlohmann::json;

constexpr int kBoundSeconds = 600;

// Every picture the gallery knows, with whether this build makes it.
struct ExpectedPicture {
  std::string name;
  bool built;
};

std::vector<ExpectedPicture> Expected() {
  std::vector<ExpectedPicture> out;
  for (const gallery::PictureMaker& p : gallery::Pictures())
    out.push_back({p.name, p.make != nullptr});
  return out;
}

// One run of the tool for all the tests of this file: it makes a demo
// database and runs the demo project, which takes a while.
class GalleryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // No display and no platform choice: the tool picks the offscreen
    // platform itself.
    result_ = new ChildResult(RunChild(
        testenv::BinaryDir() + "/bin/veldra-gallery",
        {"--texts", dir_->File("texts.json"), dir_->File("pictures")},
        {{"QT_QPA_PLATFORM", std::nullopt}, {"DISPLAY", std::nullopt}}, dir_->File("out"),
        dir_->File("err"), kBoundSeconds));
    std::ifstream in(dir_->File("texts.json"));
    texts_ = new json(json::parse(in, nullptr, false));
  }
  static void TearDownTestSuite() {
    delete texts_;
    delete result_;
    delete dir_;
  }

  static std::string Picture(const std::string& name) {
    return dir_->File("pictures/" + name + ".png");
  }

  static TempDir* dir_;
  static ChildResult* result_;
  static json* texts_;
};

TempDir* GalleryTest::dir_ = nullptr;
ChildResult* GalleryTest::result_ = nullptr;
json* GalleryTest::texts_ = nullptr;

TEST_F(GalleryTest, EndsWithSuccessAndNamesEveryPictureItSkips) {
  ASSERT_TRUE(result_->exited) << "veldra-gallery did not end within " << kBoundSeconds << " s";
  EXPECT_EQ(result_->status, 0) << result_->err;
  for (const ExpectedPicture& p : Expected()) {
    const bool said = result_->err.find(p.name + ".png skipped") != std::string::npos;
    EXPECT_EQ(said, !p.built) << p.name << "\n" << result_->err;
  }
}

TEST_F(GalleryTest, WritesEveryPictureOfTheBuildAndEachShowsSomething) {
  ASSERT_TRUE(texts_->is_object()) << "texts.json is no JSON object\n" << result_->err;
  const json& taken = (*texts_)["pictures"];
  for (const ExpectedPicture& p : Expected()) {
    const std::string path = Picture(p.name);
    if (!p.built) {
      EXPECT_FALSE(std::filesystem::exists(path)) << path;
      continue;
    }
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull()) << "no PNG at " << path << "\n" << result_->err;
    EXPECT_GE(image.width(), 200) << p.name;
    EXPECT_GE(image.height(), 100) << p.name;
    EXPECT_FALSE(gallery::IsOneColour(image)) << p.name << " shows one colour only";
    EXPECT_NE(std::find(taken.begin(), taken.end(), p.name), taken.end()) << p.name;
    EXPECT_TRUE((*texts_)["texts"].contains(p.name)) << p.name;
  }
}

TEST_F(GalleryTest, AWrongCommandLineIsRefusedWithItsUsage) {
  const ChildResult none = RunChild(testenv::BinaryDir() + "/bin/veldra-gallery", {}, {},
                                    dir_->File("o1"), dir_->File("e1"), 60);
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("usage: veldra-gallery [--texts FILE.json] OUTDIR"), std::string::npos);
  const ChildResult unknown = RunChild(testenv::BinaryDir() + "/bin/veldra-gallery",
                                       {"--colour", dir_->File("x")}, {}, dir_->File("o2"),
                                       dir_->File("e2"), 60);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option --colour"), std::string::npos);
}

}  // namespace
