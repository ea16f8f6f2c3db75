/*
 * Builds JSON pieces: a number with 17 significant digits, or null, and a quoted string with its
 * special characters escaped.
 */
#include "model/JsonText.h"

#include <cmath>
#include <cstdio>

namespace tarvelin {

std::string jsonNumber(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", *value);
  return text;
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
