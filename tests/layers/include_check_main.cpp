// The include check's program: include_check MANIFEST prints every forbidden
// include of the libraries the manifest describes and fails when there is
// one (or when it found no source to read).
#include <fstream>
#include <iostream>
#include <string>

#include "include_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: include_check MANIFEST\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "include_check: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::string error;
  const std::optional<include_check::manifest_t> manifest = include_check::read_manifest(in, error);
  if (!manifest) {
    std::cerr << "include_check: " << argv[1] << ": " << error << "\n";
    return 2;
  }
  const include_check::report_t report = include_check::check(*manifest);
  for (const std::string& finding : report.findings) std::cout << finding << "\n";
  if (report.files == 0) {
    std::cout << "include_check: no source found under " << manifest->root.string() << "/src\n";
    return 1;
  }
  std::cout << "include_check: " << manifest->libraries.size() << " libraries, " << report.files << " files, "
            << report.includes << " includes of the program's files, " << report.findings.size()
            << " forbidden\n";
  return report.findings.empty() ? 0 : 1;
}
