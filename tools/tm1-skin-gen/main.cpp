// tm1-skin-gen: paints the shipped skins with the toolkit and writes each into FOLDER/<skin>/
// (skin.xml and its BMP files). The repository keeps the result in skins/; the build checks that
// painting them again gives the same bytes.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/tm1-skin-gen/skins.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: tm1-skin-gen FOLDER\n"
                         "  writes every shipped skin into FOLDER/<skin>/\n");
    return argc == 2 ? 0 : 2;
  }
  const std::string folder = argv[1];
  for (const skingen::ShippedSkin& skin : skingen::shippedSkins()) {
    const std::string target = folder + "/" + skin.folder;
    if (!skin.make().write(target)) {
      std::fprintf(stderr, "tm1-skin-gen: cannot write %s\n", target.c_str());
      return 1;
    }
    std::printf("tm1-skin-gen: wrote %s\n", target.c_str());
  }
  return 0;
}
