// The pieces of JSON the batch program's documents are written from.
#pragma once

#include <optional>
#include <string>

namespace tarvelin {

// A number JSON can hold, to the last bit (%.17g); null for what is missing or not finite.
std::string jsonNumber(const std::optional<double>& value);
// A string with quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& text);

}  // namespace tarvelin
