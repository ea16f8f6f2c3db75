#include "engine/frontend/Source.h"

namespace tarvelin::engine {

SourceFile::SourceFile(std::string name, std::string_view text) : name_(std::move(name)) {
  // A byte order mark, as some Windows editors write it, is not part of the model.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Copied a run at a time, the CR of each CR LF left out: data lists make long files.
  text_.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string_view::npos;
       cr = text.find('\r', cr + 1)) {
    if (cr + 1 < text.size() && text[cr + 1] == '\n') {
      text_.append(text, from, cr - from);
      from = cr + 1;
    }
  }
  text_.append(text, from, std::string_view::npos);
  lineStarts_.push_back(0);
  for (std::size_t nl = text_.find('\n'); nl != std::string::npos && nl + 1 < text_.size();
       nl = text_.find('\n', nl + 1)) {
    lineStarts_.push_back(nl + 1);
  }
}

std::string_view SourceFile::line(int number) const {
  if (number < 1 || number > lineCount()) return {};
  std::size_t start = lineStarts_[static_cast<std::size_t>(number - 1)];
  std::size_t end = text_.find('\n', start);
  if (end == std::string::npos) end = text_.size();
  return std::string_view(text_).substr(start, end - start);
}

LineOrigin SourceFile::origin(int number) const {
  if (number >= 1 && static_cast<std::size_t>(number) <= origins_.size()) {
    return origins_[static_cast<std::size_t>(number - 1)];
  }
  return {name_, number};
}

std::string formatDiagnostic(const SourceFile& source, SourcePos pos, std::string_view message) {
  LineOrigin origin = source.origin(pos.line);
  std::string out = origin.file + ":" + std::to_string(origin.line) + ": ";
  out += message;
  std::string_view text = source.line(pos.line);
  if (pos.line >= 1 && pos.line <= source.lineCount()) {
    out += "\n";
    out += text;
    out += "\n";
    // Keep tabs so that the caret lines up with the source line as a terminal shows it.
    for (int i = 0; i < pos.column && static_cast<std::size_t>(i) < text.size(); ++i) {
      out += text[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ';
    }
    out += "^ near here";
  }
  return out;
}

}  // namespace tarvelin::engine
