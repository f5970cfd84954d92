// Renders a screen dump (as the golden tests keep them) to an SVG picture.
//   voksetup-screen2svg DUMP [SVG]     (without SVG: to standard output)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "screen_svg.h"

int main(int argc, char** argv) {
  const std::string self = argv[0];
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << "usage: " << self << " DUMP [SVG]\n"
              << "Renders a screen dump (text rows, then attribute rows in hex) to SVG.\n"
              << "A dump named --help or --version is read as ./--help or ./--version.\n";
    return std::cout.flush() ? 0 : 1;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "voksetup-screen2svg " VOK_VERSION "\n";
    return std::cout.flush() ? 0 : 1;
  }
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: " << self << " DUMP [SVG]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // An empty file gets past this test, since inserting nothing marks text as failed and not in;
  // ParseDump then turns it down.
  if (!in) {
    std::cerr << self << ": " << argv[1] << ": cannot be read\n";
    return 1;
  }
  // The temporary string is gone after this line; the Dump keeps its own copies of characters and
  // attributes.
  const auto dump = screensvg::ParseDump(text.str());
  if (!dump) {
    std::cerr << self << ": " << argv[1] << ": not a screen dump\n";
    return 1;
  }
  // The picture is complete before the output is opened, so a bad dump leaves an existing SVG file
  // as it was.
  const std::string svg = screensvg::RenderSvg(*dump);
  if (argc == 3) {
    std::ofstream out(argv[2], std::ios::binary);
    out << svg;
    // A failed open or write shows here too; left to the destructor, a flush error would go
    // unseen.
    if (!out.flush()) {
      std::cerr << self << ": " << argv[2] << ": cannot be written\n";
      return 1;
    }
  } else if (!(std::cout << svg << std::flush)) {
    return 1;
  }
  return 0;
}
