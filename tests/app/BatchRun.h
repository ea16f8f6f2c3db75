// tarvelin-batch run in this process, with what it wrote to each stream.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/batch/BatchCommand.h"

namespace tarvelin::batch {

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

inline Outcome runBatchWith(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = runBatch(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace tarvelin::batch
