// The small text forms the written reports share: numbers by a printf pattern, padded
// columns, and the pieces of JSON the batch program's documents are written from.
#pragma once

#include <optional>
#include <string>

namespace tarvelin {

// `value` written by a printf pattern that takes one double, such as "%.4E".
std::string formatNumber(const char* pattern, double value);
// `text` with blanks appended up to `width` characters.
std::string padded(std::string text, std::size_t width);

// A number JSON can hold, to the last bit (%.17g); null for what is missing or not finite.
std::string jsonNumber(const std::optional<double>& value);
// A string with quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& text);

}  // namespace tarvelin
