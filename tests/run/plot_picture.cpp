/*
 * Inspects the PNG file the plotting script saves. pngSize reads the width and height from the
 * fixed header bytes without decoding anything. The other helpers decode the file with QImage,
 * convert it to RGB32 so each scanline can be read as an array of QRgb, and count pixels: the
 * distinct colours and the ink in each half, the ink or red share in a band of rows, and the long
 * dark vertical runs of the panel frames. expectPlotPicture turns the size and ink results into
 * gtest checks.
 */
#include "tests/run/plot_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <fstream>
#include <unordered_set>

namespace tarvelin::testsupport {

namespace {

// PNG stores its integers big-endian, so the bytes 00 00 03 E8 give 1000.
unsigned bigEndian32(const unsigned char* bytes) {
  return (unsigned{bytes[0]} << 24) | (unsigned{bytes[1]} << 16) | (unsigned{bytes[2]} << 8) |
         unsigned{bytes[3]};
}

}  // namespace

std::optional<PngSize> pngSize(const std::filesystem::path& file) {
  // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
  std::array<unsigned char, 24> head{};
  std::ifstream in(file, std::ios::binary);
  // A file shorter than 24 bytes, or one that cannot be opened, returns nullopt.
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1a, '\n'};
  for (size_t i = 0; i < kSignature.size(); ++i) {
    if (head[i] != kSignature[i]) return std::nullopt;
  }
  // The length bytes 8..11 are not checked. Only the chunk type is, and IHDR has to be the first
  // chunk after the signature.
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  return PngSize{bigEndian32(&head[16]), bigEndian32(&head[20])};
}

std::optional<PictureInk> pictureInk(const std::filesystem::path& file) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string()), "PNG")) return std::nullopt;
  // After the conversion every pixel is a 32-bit QRgb, which makes the reinterpret_cast of each
  // scanline below valid.
  image = image.convertToFormat(QImage::Format_RGB32);
  std::unordered_set<QRgb> colours;
  long topInk = 0;
  long bottomInk = 0;
  const int half = image.height() / 2;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      colours.insert(row[x]);
      // A pixel counts as ink when any channel is below 250, so near-white anti-aliasing counts as
      // white.
      if (qRed(row[x]) < 250 || qGreen(row[x]) < 250 || qBlue(row[x]) < 250) {
        // The top half holds rows below height/2. With an odd height the bottom half gets the
        // extra row, while at 750 rows each half has 375.
        ++(y < half ? topInk : bottomInk);
      }
    }
  }
  const double halfArea = static_cast<double>(image.width()) * half;
  return PictureInk{static_cast<int>(colours.size()), topInk / halfArea,
                    bottomInk / (static_cast<double>(image.width()) * image.height() - halfArea)};
}

namespace {

// The share of pixels in the rows from `top` to `bottom` that `counts` takes.
template <typename Counts>
std::optional<double> bandShare(const std::filesystem::path& file, double top, double bottom,
                                Counts counts) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string()), "PNG")) return std::nullopt;
  image = image.convertToFormat(QImage::Format_RGB32);
  // The fractions are truncated to row indices: 0.75 and 0.93 of 750 rows give rows 562 up to (but
  // not including) 697.
  const int first = static_cast<int>(top * image.height());
  const int last = static_cast<int>(bottom * image.height());
  long counted = 0;
  for (int y = first; y < last; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (counts(row[x])) ++counted;
    }
  }
  // max(..., 1) keeps the divisor nonzero when the band is empty or reversed, and the share is
  // then 0.
  const double area = static_cast<double>(image.width()) * std::max(last - first, 1);
  return counted / area;
}

}  // namespace

std::optional<double> bandInkShare(const std::filesystem::path& file, double top, double bottom) {
  return bandShare(file, top, bottom, [](QRgb pixel) {
    return qRed(pixel) < 250 || qGreen(pixel) < 250 || qBlue(pixel) < 250;
  });
}

std::optional<double> bandRedShare(const std::filesystem::path& file, double top, double bottom) {
  return bandShare(file, top, bottom, [](QRgb pixel) {
    // Red means strong red with almost no green or blue, so dark text and grey axes do not count.
    return qRed(pixel) > 220 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
  });
}

std::optional<int> stackedPanels(const std::filesystem::path& file) {
  QImage image;
  if (!image.load(QString::fromStdString(file.string()), "PNG")) return std::nullopt;
  image = image.convertToFormat(QImage::Format_RGB32);
  // A run has to reach a tenth of the height, 75 rows at 750, to count as a frame edge rather than
  // text or tick marks.
  const int longEnough = image.height() / 10;
  int most = 0;
  // Only the left fifth of the columns is scanned, 200 of the 1000.
  for (int x = 0; x < image.width() / 5; ++x) {
    int runs = 0;
    int run = 0;
    // y runs one past the last row and reads a white pixel there, so a run that reaches the bottom
    // edge is still closed and counted.
    for (int y = 0; y <= image.height(); ++y) {
      const QRgb pixel = y < image.height() ? image.pixel(x, y) : qRgb(255, 255, 255);
      // Dark means all three channels are below 100.
      if (qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100) {
        ++run;
        continue;
      }
      if (run >= longEnough) ++runs;
      run = 0;
    }
    // The largest count over all scanned columns wins, so a single column crossing three frame
    // edges gives 3.
    most = std::max(most, runs);
  }
  return most;
}

void expectPlotPicture(const std::filesystem::path& file) {
  const auto size = pngSize(file);
  // A failed ASSERT returns only from this helper, so the calling test goes on.
  ASSERT_TRUE(size.has_value()) << file << " is missing or no PNG file";
  EXPECT_EQ(size->width, kPlotWidth);
  EXPECT_EQ(size->height, kPlotHeight);
  const auto ink = pictureInk(file);
  ASSERT_TRUE(ink.has_value()) << file << " cannot be decoded";
  // Axes, text, markers and a model line in colour: far more than one or two colours.
  EXPECT_GT(ink->colours, 8);
  // Both plots drawn: each half carries axes, labels and curves.
  EXPECT_GT(ink->topInkShare, 0.01);
  EXPECT_GT(ink->bottomInkShare, 0.01);
}

}  // namespace tarvelin::testsupport
