#include "run/ResultsReader.h"

#include "model/RheologyModel.h"
#include "model/TextFile.h"

namespace tarvelin {

std::vector<Coefficient> resultCoefficients(VariantId variant) {
  return fittedCoefficients(variant);
}

void readResults(VariantId variant, ActivityLog& log, ResultLabels& labels,
                 const std::string& fileName) {
  TextFile results(fileName);
  results.openRead();
  log.append("= RESULTS =");
  for (const Coefficient c : resultCoefficients(variant)) {
    const std::string text = results.readLine();
    const CoefficientInfo& info = coefficientInfo(c);
    log.append(std::string(info.name) + " = " + text);
    labels.setResultLabel(c, text + std::string(info.unit));
  }
  results.close();
}

}  // namespace tarvelin
