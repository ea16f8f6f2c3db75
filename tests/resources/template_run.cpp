/*
 * Helpers that name variants and coefficients, find the shipped resources, and drive a
 * TemplateRun. useTemplate writes the variant's template into the working folder, useData or
 * useSampleData writes data.txt and sets the dialogs' data file to it, and useTypedStart or
 * useTypedSettings fill the settings. buildAndRun then builds MaxwellOut.gms from the template,
 * settings and dialogs held in the members and runs the engine on it, so the template and data
 * steps must come first.
 */
#include "tests/resources/template_run.h"

#include <stdexcept>

#include "tests/support/Environment.h"

namespace tarvelin::testsupport {

VariantId variantId(const std::string& variant) {
  if (const auto id = variantNamed(variant)) return *id;
  throw std::invalid_argument("unknown variant " + variant);
}

std::vector<std::string> variantShortNameList() {
  std::vector<std::string> names;
  for (const auto& variant : kVariants) names.emplace_back(variant.shortName);
  return names;
}

Coefficient coefficientNamed(const std::string& name) {
  for (const auto& info : kCoefficients) {
    if (info.name == name) return info.id;
  }
  throw std::invalid_argument("unknown coefficient " + name);
}

std::filesystem::path resourcesFolder() {
  return requiredEnvPath("TARVELIN_RESOURCES_DIR");
}

// The table is read once per process, on the first call, and every later call returns the same
// vector.
const std::vector<Sample>& shippedSamples() {
  static const std::vector<Sample> samples =
      readSamples(resourcesFolder() / "samples" / "samples.tsv");
  return samples;
}

void TemplateRun::useTemplate(const std::string& name, const std::string& from,
                              const std::string& to) {
  variant = name;
  settings.variant = variantId(name);
  const std::string file(variantInfo(settings.variant).templateFile);
  std::string text = readBytes(resourcesFolder() / file);
  // An empty from leaves the template as shipped. Only the first occurrence of from is replaced,
  // and a from that is absent throws rather than running the unchanged template.
  if (!from.empty()) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error(file + " has no " + from);
    text.replace(at, from.size(), to);
  }
  // The copy goes to the current folder under the template's own file name, which modelTemplate
  // then refers to.
  writeBytes(file, text);
  modelTemplate.assign(file);
}

void TemplateRun::useData(const std::vector<std::vector<std::string>>& blocks) {
  std::string text;
  // Blocks are separated by one empty line and each value ends with a newline, so
  // {{"1","2"},{"3"}} becomes "1\n2\n\n3\n".
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (b > 0) text += "\n";
    for (const auto& value : blocks[b]) text += value + "\n";
  }
  writeBytes("data.txt", text);
  dialogs.dataFile = (folder.path() / "data.txt").string();
}

std::vector<std::vector<std::string>> TemplateRun::dataBlocks(const Sample& sample) {
  // It starts with one block so lines before the first empty line have somewhere to go. Each empty
  // line opens a new block, so two empty lines in a row give an empty block.
  std::vector<std::vector<std::string>> blocks(1);
  for (const auto& line : readLines(resourcesFolder() / "samples" / sample.file)) {
    if (line.empty()) {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

void TemplateRun::useSampleData(const Sample& sample) {
  useData(dataBlocks(sample));
}

void TemplateRun::useTypedStart(const Sample& sample) {
  for (const auto& c : sample.coefficients) {
    settings.setText(coefficientNamed(c.name), ValueKind::Initial, c.start);
  }
}

void TemplateRun::useTypedSettings(const Sample& sample) {
  useTypedStart(sample);
  for (const auto& c : sample.coefficients) {
    const Coefficient id = coefficientNamed(c.name);
    settings.setText(id, ValueKind::Lower, c.lower);
    settings.setText(id, ValueKind::Upper, c.upper);
  }
}

ProcessResult TemplateRun::buildAndRun() {
  bool consistent = false;
  // Only the first callback given to BuildReports sets consistent; the second does nothing.
  ModelFileWriter(modelTemplate, settings, dialogs, log,
                  BuildReports{[&consistent] { consistent = true; }, [] {}});
  EXPECT_TRUE(consistent) << "the data file's three blocks do not agree";
  return runEngine("MaxwellOut.gms");
}

}  // namespace tarvelin::testsupport
