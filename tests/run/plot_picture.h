// Reading back the picture the plotting script saves.
#pragma once

#include <filesystem>
#include <optional>

namespace tarvelin::testsupport {

struct PngSize {
  unsigned width = 0;
  unsigned height = 0;
};

// Width and height from the PNG signature and IHDR chunk; nullopt when the file is no PNG.
std::optional<PngSize> pngSize(const std::filesystem::path& file);

struct PictureInk {
  int colours = 0;            // distinct colours in the whole picture
  double topInkShare = 0;     // share of non-white pixels in the upper half
  double bottomInkShare = 0;  // ... and in the lower half
};

// Decodes the picture; nullopt when it cannot be decoded.
std::optional<PictureInk> pictureInk(const std::filesystem::path& file);

// The share of non-white pixels in the rows from `top` to `bottom`, as fractions of the
// picture's height; nullopt when it cannot be decoded.
std::optional<double> bandInkShare(const std::filesystem::path& file, double top, double bottom);

// The share of pure red pixels (the colour of a warning line) in the rows from `top` to
// `bottom`; nullopt when the picture cannot be decoded.
std::optional<double> bandRedShare(const std::filesystem::path& file, double top, double bottom);

// How many plot panels are stacked: the most runs of dark pixels, each at least a tenth of the
// picture's height, down one column in the left fifth (the panels' left frame edges);
// nullopt when the picture cannot be decoded.
std::optional<int> stackedPanels(const std::filesystem::path& file);

// The plotting script's picture: 10 x 7.5 inches at 100 dpi, both plots drawn.
constexpr unsigned kPlotWidth = 1000;
constexpr unsigned kPlotHeight = 750;
void expectPlotPicture(const std::filesystem::path& file);

}  // namespace tarvelin::testsupport
