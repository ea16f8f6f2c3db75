/*
 * Builds report and JSON text pieces, formatting numbers with snprintf into fixed buffers and
 * escaping strings character by character.
 */
#include "model/TextForms.h"

#include <cmath>
#include <cstdio>

namespace tarvelin {

std::string formatNumber(const char* pattern, double value) {
  char text[64];
  // snprintf cuts the output off after 63 characters, and the pattern must take exactly one
  // double.
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string jsonNumber(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return "null";
  return formatNumber("%.17g", *value);
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace tarvelin
