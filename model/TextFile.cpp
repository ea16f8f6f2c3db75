/*
 * Wraps a named file in one fixed buffer that serves reading or writing, with mode_ choosing
 * which. Each open first closes whatever is open, and mode_ is set only after the platform call
 * returns, so a failed open leaves the handle closed. Reads refill the buffer on demand and stop
 * at LF or Ctrl-Z. Writes fill the buffer and flush it when it is full, on close, or quietly on
 * destruction.
 */
#include "model/TextFile.h"

#include "model/Errors.h"
#include "model/Numbers.h"
#include "model/PlatformFile.h"

namespace tarvelin {

namespace {
constexpr char kCtrlZ = 26;
// Code carried by each FileError thrown for a call the current mode does not allow.
constexpr int kFileNotOpen = 103;
}  // namespace

TextFile::~TextFile() {
  closeQuietly();
}

void TextFile::assign(std::string name) {
  closeQuietly();
  name_ = std::move(name);
}

void TextFile::openRead() {
  closeQuietly();
  fd_ = platform::openForReading(name_);
  mode_ = Mode::Reading;
  pos_ = end_ = 0;
}

void TextFile::createWrite() {
  closeQuietly();
  fd_ = platform::createForWriting(name_);
  mode_ = Mode::Writing;
  pos_ = end_ = 0;
}

bool TextFile::fillBuffer() {
  pos_ = 0;
  // pos_ is reset first, so at the end of the file pos_ == end_ == 0 and the next call tries to
  // read again.
  end_ = platform::readSome(fd_, buffer_, kBufferSize);
  return end_ > 0;
}

std::string TextFile::readLine() {
  if (mode_ != Mode::Reading) throw FileError(kFileNotOpen);
  std::string line;
  for (;;) {
    if (pos_ == end_ && !fillBuffer()) break;
    const char c = buffer_[pos_];
    // Ctrl-Z is not consumed, so eof stays true and every later readLine returns the empty text.
    if (c == kCtrlZ) break;  // left unread: the file ends here
    ++pos_;
    if (c == '\n') break;
    if (c == '\r') continue;  // before a line feed or on its own, never part of the text
    line.push_back(c);
  }
  return line;
}

bool TextFile::eof() {
  if (mode_ != Mode::Reading) throw FileError(kFileNotOpen);
  if (pos_ == end_ && !fillBuffer()) return true;
  return buffer_[pos_] == kCtrlZ;
}

void TextFile::write(std::string_view text) {
  if (mode_ != Mode::Writing) throw FileError(kFileNotOpen);
  for (const char c : text) {
    buffer_[pos_++] = c;
    // Flushes as soon as the buffer is full, so pos_ never passes kBufferSize.
    if (pos_ == kBufferSize) flushBuffer();
  }
}

void TextFile::writeInteger(std::int32_t value) {
  write(decimalIntegerText(value));
}
void TextFile::writeValue(long double value) {
  write(scientificText(value));
}
void TextFile::writeLineEnd() {
  write("\r\n");
}

void TextFile::flushBuffer() {
  const std::size_t count = pos_;
  pos_ = 0;  // a failed write discards what the buffer held
  platform::writeAll(fd_, buffer_, count);
}

void TextFile::close() {
  if (mode_ == Mode::Closed) throw FileError(kFileNotOpen);
  // The flush comes before the mode changes, so if it throws the handle is still open for writing.
  if (mode_ == Mode::Writing) flushBuffer();  // on failure the file stays open
  const int fd = fd_;
  mode_ = Mode::Closed;
  fd_ = -1;
  platform::closeFile(fd);
}

void TextFile::closeQuietly() noexcept {
  if (mode_ == Mode::Closed) return;
  if (mode_ == Mode::Writing) {
    try {
      flushBuffer();
    } catch (const FileError&) {
      // Nothing to report to: the bytes are lost as a failed write loses them.
    }
  }
  platform::closeQuietly(fd_);
  mode_ = Mode::Closed;
  fd_ = -1;
}

void writeTextLines(const std::string& fileName, std::string_view text) {
  TextFile file(fileName);
  file.createWrite();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    file.write(text.substr(start, end - start));
    file.writeLineEnd();
    // A final line feed ends the loop without adding an empty line. "a\nb\n" and "a\nb" both write
    // two lines, and empty text gives an empty file.
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  file.close();
}

}  // namespace tarvelin
