// Every picture we draw as SVG must come out of the game's own decoder as something visible: nanosvg
// quietly skips what it does not understand, so a picture can "load" and still be blank or lose a part.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kResourceDir = fs::path(BUBBLEQUIZ_ASSET_DIR) / "resources";
// The desktop icon is drawn by the same decoder when its bitmaps are made.
const fs::path kPackagingDir = fs::path(BUBBLEQUIZ_SOURCE_DIR) / "packaging";

std::vector<fs::path> svgFiles() {
  std::vector<fs::path> files;
  for (const fs::path& dir : {kResourceDir, kPackagingDir}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface decodeRgba(const fs::path& file) {
  Surface decoded(IMG_Load(file.string().c_str()), &SDL_FreeSurface);
  if (!decoded) return Surface(nullptr, &SDL_FreeSurface);
  return Surface(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
}

int visiblePixels(const SDL_Surface& surface) {
  int count = 0;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch;
    for (int x = 0; x < surface.w; ++x)
      if (row[x * 4 + 3] != 0) ++count;
  }
  return count;
}

class SvgPicture : public testing::TestWithParam<fs::path> {};

TEST(SvgPictures, ThereAreSome) { EXPECT_FALSE(svgFiles().empty()) << "no SVG under " << kResourceDir; }

TEST_P(SvgPicture, DecodesToVisiblePixels) {
  Surface surface = decodeRgba(GetParam());
  ASSERT_TRUE(surface) << IMG_GetError();
  ASSERT_GT(surface->w, 0);
  ASSERT_GT(surface->h, 0);
  EXPECT_GT(visiblePixels(*surface), 0) << "the picture decodes fully transparent";
}

// Things nanosvg ignores without a word; a picture using them would look different in the game than in
// an editor.
TEST_P(SvgPicture, UsesOnlyWhatTheDecoderDraws) {
  const std::string text = readText(GetParam());
  for (const char* unsupported : {"<text", "<style", "<filter", "filter=", "<image", "href=", "<use", "<mask",
                                  "<pattern", "<clipPath", "<foreignObject"})
    EXPECT_EQ(text.find(unsupported), std::string::npos) << "contains " << unsupported;
}

// The size the picture is drawn at on the canvas comes from its width and height; without them nanosvg
// falls back to a size of its own.
TEST_P(SvgPicture, HasViewBoxAndPixelSize) {
  const std::string text = readText(GetParam());
  const auto root = text.find("<svg");
  ASSERT_NE(root, std::string::npos);
  const std::string tag = text.substr(root, text.find('>', root) - root);
  for (const char* attribute : {" viewBox=\"", " width=\"", " height=\""})
    EXPECT_NE(tag.find(attribute), std::string::npos) << "the root element has no" << attribute;
}

std::string testName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = fs::relative(info.param, BUBBLEQUIZ_SOURCE_DIR).replace_extension().generic_string();
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Resources, SvgPicture, testing::ValuesIn(svgFiles()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SvgPicture);

}  // namespace
